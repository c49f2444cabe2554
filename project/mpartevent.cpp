#include "project/mpartevent.h"

#include <algorithm>
#include <utility>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"

CM_REGISTER_CLASS(MPartEvent, 1)
CM_REGISTER_PERSISTENT(MPartEvent)

namespace {

// A child starting within this of the first part's end counts as starting at it.
constexpr double kGlueEndTolerance = 1e-6;
// A child of the second part starting within this of its start counts as starting there.
constexpr double kGlueStartTolerance = 1e-5;
constexpr uint16_t kStrictGlueFlag = 0x1;

// An empty node of the same class and domain as source.
Orvantide::IPtr<MDataNode> makeGlueNode(const MDataNode& source)
{
    auto node = source.getClassInfo() ? castTo<MDataNode>(source.getClassInfo()->createInstance())
                                      : Orvantide::IPtr<MDataNode>();
    if (node) {
        node->setDomain(source.getDomain());
        node->GModel::setName(source.getName().isEmpty() ? "" : source.getName().getText());
    }
    return node;
}

// Places a copy at an absolute span in seconds of the glued part; the node adopts it. A copy whose
// start was cut by cut seconds plays on from where it was cut.
bool placeGlued(const MContext& glued, MDataNode& node, Orvantide::IPtr<MEvent> copy, double start, double end,
                double cut, bool point)
{
    if (!copy)
        return false;
    const double offset = glued.getEventOffsetSeconds(copy.get());
    glued.setEventStartSeconds(copy.get(), start, false);
    if (!point) {
        glued.setEventLengthSeconds(copy.get(), end - start);
        if (cut > 0.0)
            glued.setEventOffsetSeconds(copy.get(), offset + cut);
    }
    if (!node.insert(copy.get()))
        return false;
    copy.take();
    return true;
}

} // namespace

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

Orvantide::IPtr<MEvent> MPartEvent::glue(MContext& context, MEvent* other)
{
    if (!other || other == this || !getNode() || !other->getNode() || other->getClassInfo() != getClassInfo())
        return {};
    MEvent* first = this;
    MEvent* second = other;
    if (context.getEventStartSeconds(other) < context.getEventStartSeconds(this))
        std::swap(first, second);
    const double start = context.getEventStartSeconds(first);
    const double firstEnd = context.getEventEndSeconds(first);
    const double secondStart = context.getEventStartSeconds(second);
    const double end = std::max(firstEnd, context.getEventEndSeconds(second));
    const bool strict = context.getEvent() && (context.getEvent()->getFlags() & kStrictGlueFlag) != 0;

    auto result = castTo<MEvent>(first->getClassInfo()->createInstance());
    Orvantide::IPtr<MDataNode> node = makeGlueNode(*first->getNode());
    if (!result || !node)
        return {};
    result->attach(node.get());
    result->setPriority(first->getPriority());
    result->setVerticalPosition(first->getVerticalPosition());
    result->setOffset(first->getOffset());
    if (first->getAttributes())
        result->attributes() = *first->getAttributes();
    context.setEventStartSeconds(result.get(), start, false);
    context.setEventLengthSeconds(result.get(), end - start);
    node->setRoot(nullptr);

    const MContext glued(context, result.get());
    for (MEvent* part : {first, second}) {
        const MContext inner(context, part);
        Orvantide::IPtr<MAccessor> children = part->getNode()->newAccessor(MLockMode::kRead);
        for (children->first(); !children->isDone();) {
            MEvent* child = children->next();
            if (!child)
                continue;
            const bool point = child->isPointEvent();
            const double originalStart = inner.getEventStartSeconds(child);
            double childStart = originalStart;
            double childEnd = point ? childStart : inner.getEventEndSeconds(child);
            if (part == first) {
                if (childStart > firstEnd + kGlueEndTolerance)
                    continue;
                if (!strict && !point && childEnd > firstEnd)
                    childEnd = firstEnd;
            } else {
                const bool fromSeam = childStart >= secondStart - kGlueStartTolerance;
                const bool acrossSeam = !strict && !point && childEnd > secondStart;
                if (!fromSeam && !acrossSeam)
                    continue;
                if (!strict && !point && childStart < secondStart)
                    childStart = secondStart;
            }
            if (!placeGlued(glued, *node, child->clone(2), childStart, childEnd, childStart - originalStart, point))
                return {};
        }
    }
    return result;
}
