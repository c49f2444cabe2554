#include "project/marraynode.h"

#include <cstdlib>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/marrayaccessor.h"
#include "project/mevent.h"
#include "project/mnodelock.h"

CM_REGISTER_CLASS(MArrayNode, 0)
CM_REGISTER_PERSISTENT(MArrayNode)

namespace {

// The smallest stored event: one object tag.
constexpr int64_t kMinimumStoredEvent = 4;

} // namespace

MArrayNode::MArrayNode(const char* name) : MDataNode(name) {}

MArrayNode::MArrayNode(const MArrayNode& other) : MDataNode(other), m_topPriority(other.m_topPriority)
{
    for (int32_t i = 0; i < other.m_events.count(); ++i) {
        CmObject* copy = other.m_events.eventAt(i)->clone();
        MEvent* event = castTo<MEvent>(copy);
        if (!event || !m_events.append(event)) {
            if (copy)
                copy->releaseReference();
            continue;
        }
        event->setParentNode(this);
    }
}

MArrayNode::MArrayNode(const MArrayNode& other, Copier copier) : MDataNode(other), m_topPriority(other.m_topPriority)
{
    if (copier)
        copier(other.getRoot(), other.m_events, m_events);
    for (int32_t i = 0; i < m_events.count(); ++i)
        m_events.eventAt(i)->setParentNode(this);
}

MArrayNode::~MArrayNode()
{
    // The node holds its events' references while they are plain pointers in the array.
    for (int32_t i = 0; i < m_events.count(); ++i)
        if (m_events.eventAt(i)->getParentNode() == this)
            m_events.eventAt(i)->setParentNode(nullptr);
    (void)m_events.setOwnership(CmContainer::kOwned);
    m_events.removeAll();
}

MEvent* MArrayNode::getAt(int32_t index) const
{
    MNodeLock lock(getLock(), MLockMode::kRead);
    return m_events.eventAt(index);
}

Orvantide::IPtr<MAccessor> MArrayNode::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MArrayAccessor(this, mode));
}

bool MArrayNode::insertUnlocked(MEvent* event)
{
    if (!event || !m_events.add(event))
        return false;
    event->setParentNode(this);
    if (MRoot* root = getRoot())
        event->setRoot(root);
    if (event->getPriority() > m_topPriority)
        m_topPriority = event->getPriority();
    addFlags(kChangeMembership);
    return true;
}

bool MArrayNode::removeAtUnlocked(int32_t index)
{
    MEvent* event = m_events.eventAt(index);
    if (!event)
        return false;
    // The array holds plain pointers: the event's reference passes back to the caller.
    if (!m_events.removeAt(index))
        return false;
    event->setParentNode(nullptr);
    addFlags(kChangeMembership);
    return true;
}

bool MArrayNode::insert(MEvent* event)
{
    MNodeLock lock(getLock(), MLockMode::kWrite);
    return insertUnlocked(event);
}

bool MArrayNode::remove(MEvent* event)
{
    MNodeLock lock(getLock(), MLockMode::kWrite);
    return removeAtUnlocked(indexOf(event));
}

int32_t MArrayNode::indexOf(const MEvent* event) const
{
    const int32_t n = m_events.count();
    if (!event)
        return -1;
    if (n <= 3) {
        for (int32_t i = 0; i < n; ++i)
            if (m_events.eventAt(i) == event)
                return i;
        return -1;
    }
    const double start = event->getStart();
    int32_t low = 0;
    int32_t high = n - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        MEvent* probe = m_events.eventAt(mid);
        if (probe == event)
            return mid;
        const double probeStart = probe->getStart();
        if (start < probeStart) {
            high = mid - 1;
        } else if (start > probeStart) {
            low = mid + 1;
        } else {
            // A run of equal starts: the event is in it or nowhere.
            for (int32_t i = mid + 1; i < n && m_events.eventAt(i)->getStart() == start; ++i)
                if (m_events.eventAt(i) == event)
                    return i;
            for (int32_t i = mid - 1; i >= 0 && m_events.eventAt(i)->getStart() == start; --i)
                if (m_events.eventAt(i) == event)
                    return i;
            return -1;
        }
    }
    return -1;
}

void MArrayNode::adoptReadEvents()
{
    m_topPriority = 0;
    for (int32_t i = 0; i < m_events.count(); ++i) {
        MEvent* event = m_events.eventAt(i);
        event->setParentNode(this);
        const int32_t priority = std::abs(event->getPriority());
        if (priority > m_topPriority)
            m_topPriority = priority;
    }
}

bool MArrayNode::writeObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_events.count()))
        return false;
    for (int32_t i = 0; i < m_events.count(); ++i)
        if (!archive.writeObject(m_events.eventAt(i)))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MArrayNode::readObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count))
        return false;
    // A count the remaining bytes cannot hold is refused before anything is read or made.
    if (count < 0 || count > archive.getBytesLeft() / kMinimumStoredEvent) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Room for all at once: growing by the array's small step would copy the array per step.
    if (m_events.count() + count > m_events.capacity())
        (void)m_events.setCapacity(m_events.count() + count);
    bool complete = true;
    for (int32_t i = 0; i < count; ++i) {
        auto object = archive.readObject(MEvent::kClassName);
        if (archive.getError() != FObjectArchiveBase::kNoError) {
            complete = false;
            break;
        }
        // The array keeps the reference the archive handed out.
        if (MEvent* event = castTo<MEvent>(object.get()); event && m_events.append(event))
            (void)object.take();
    }
    adoptReadEvents();
    return complete;
}

bool MArrayNode::storeAttributes(FAttributes& attributes)
{
    if (!MDataNode::storeAttributes(attributes))
        return false;
    for (int32_t i = 0; i < m_events.count(); ++i)
        attributes.addPlainListObject("Events", m_events.eventAt(i));
    return true;
}

bool MArrayNode::restoreAttributes(FAttributes& attributes)
{
    const bool domainRead = MDataNode::restoreAttributes(attributes);
    const int32_t count = attributes.getListCount("Events");
    for (int32_t i = 0; i < count; ++i) {
        // Entries of other classes are skipped.
        auto object = attributes.getNextListObject("Events", MEvent::kClassName);
        if (MEvent* event = castTo<MEvent>(object.get()); event && m_events.append(event))
            (void)object.take();
    }
    adoptReadEvents();
    return domainRead;
}
