#include "project/mpartevent.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(MPartEvent, 1)
CM_REGISTER_PERSISTENT(MPartEvent)

MPartEvent::MPartEvent(MDataNode* node)
{
    attach(node);
}

MPartEvent::MPartEvent(const MPartEvent& other)
    : MEvent(other), m_start(other.m_start), m_length(other.m_length), m_offset(other.m_offset),
      m_priority(other.m_priority), m_verticalPosition(other.m_verticalPosition)
{
}

MPartEvent::~MPartEvent()
{
    attach(nullptr);
}

bool MPartEvent::attach(MDataNode* node)
{
    MDataNode::rebindOwner(this, m_node, node);
    return true;
}

bool MPartEvent::split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                       Orvantide::IPtr<MEvent>& right)
{
    return splitWithContent(context, position, true, nullptr, left, right);
}

bool MPartEvent::writeObject(FObjectArchiveBase& archive)
{
    attributes().setInt64(kVerticalKey, m_verticalPosition);
    const bool written = MEvent::writeObject(archive);
    attributes().remove(kVerticalKey);
    return written && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MPartEvent::readObject(FObjectArchiveBase& archive)
{
    const bool read = MEvent::readObject(archive);
    int64_t vertical = 0;
    if (getAttributes() && attributes().getInt64(kVerticalKey, vertical)) {
        attributes().remove(kVerticalKey);
        if (vertical < INT32_MIN || vertical > INT32_MAX) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    m_verticalPosition = static_cast<int32_t>(vertical);
    return read && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MPartEvent::storeAttributes(FAttributes& attributes)
{
    if (!MEvent::storeAttributes(attributes))
        return false;
    if (m_verticalPosition != 0)
        attributes.setInt64("Vertical", m_verticalPosition);
    return true;
}

bool MPartEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MEvent::restoreAttributes(attributes))
        return false;
    int32_t vertical = 0;
    m_verticalPosition = attributes.getInt32("Vertical", vertical) ? vertical : 0;
    return true;
}
