#include "project/mlistnode.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/marchivemodes.h"
#include "project/mevent.h"
#include "project/mnodelock.h"

CM_REGISTER_CLASS(MListNode, 0)
CM_REGISTER_PERSISTENT(MListNode)
CM_REGISTER_CLASS(MListAccessor, 0)
CM_REGISTER_CLASS(MPartNode, 0)
CM_REGISTER_PERSISTENT(MPartNode)

namespace {

constexpr int64_t kMinimumStoredEvent = 4;

MEvent* nextEvent(const MEvent* event)
{
    return static_cast<MEvent*>(event->getNext());
}

MEvent* previousEvent(const MEvent* event)
{
    return static_cast<MEvent*>(event->getPrevious());
}

} // namespace

MListNode::MListNode(const char* name, bool option) : MDataNode(name)
{
    if (option)
        setStateBits(kStateListOption);
}

MListNode::MListNode(const MListNode& other)
    : MDataNode(other), m_topPriority(other.m_topPriority), m_highestId(other.m_highestId)
{
    if (other.isIndexed())
        setStateBits(kStateListOption);
    for (auto* link = static_cast<MEvent*>(other.m_events.getFirst()); link; link = nextEvent(link)) {
        CmObject* copy = link->clone();
        MEvent* event = castTo<MEvent>(copy);
        if (!event || !m_events.appendLink(event)) {
            if (copy)
                copy->releaseReference();
            continue;
        }
        event->setParentNode(this);
    }
}

MListNode::~MListNode()
{
    for (auto* link = static_cast<MEvent*>(m_events.getFirst()); link; link = nextEvent(link))
        if (link->getParentNode() == this)
            link->setParentNode(nullptr);
    (void)m_events.setOwnership(CmContainer::kOwned);
    m_events.removeAll();
}

MEvent* MListNode::getAt(int32_t index) const
{
    MNodeLock lock(getLock(), MLockMode::kRead);
    return static_cast<MEvent*>(m_events.linkAt(index));
}

int32_t MListNode::indexOf(const MEvent* event) const
{
    int32_t index = 0;
    for (auto* link = static_cast<MEvent*>(m_events.getFirst()); link; link = nextEvent(link), ++index)
        if (link == event)
            return index;
    return -1;
}

Orvantide::IPtr<MAccessor> MListNode::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MListAccessor(this, mode));
}

bool MListNode::insertUnlocked(MEvent* event, MEvent* before)
{
    if (!event || event->getList())
        return false;
    const bool linked = before && m_events.isMember(before) ? m_events.insertBefore(before, event)
                                                            : m_events.appendLink(event);
    if (!linked)
        return false;
    event->setParentNode(this);
    if (MRoot* root = getRoot())
        event->setRoot(root);
    if (event->getPriority() > m_topPriority)
        m_topPriority = event->getPriority();
    addFlags(kChangeMembership);
    m_indexStale.store(true, std::memory_order_relaxed);
    return true;
}

bool MListNode::insertSortedUnlocked(MEvent* event)
{
    if (!event)
        return false;
    // From the end: recorded and appended children arrive in order, so the walk is short.
    const double start = event->getStart();
    MEvent* before = nullptr;
    for (auto* link = static_cast<MEvent*>(m_events.getLast()); link && link->getStart() > start;
         link = previousEvent(link))
        before = link;
    return insertUnlocked(event, before);
}

std::vector<MEvent*> MListNode::index()
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    if (m_indexStale.load(std::memory_order_relaxed))
        rebuildIndex();
    return m_index;
}

MEvent* MListNode::indexedChildBefore(double time)
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    if (m_indexStale.load(std::memory_order_relaxed))
        rebuildIndex();
    if (m_index.size() < 2)
        return nullptr;
    auto after = std::lower_bound(m_index.begin(), m_index.end(), time,
                                  [](const MEvent* child, double t) { return child->getStart() < t; });
    return after == m_index.begin() ? m_index.front() : *(after - 1);
}

void MListNode::rebuildIndex()
{
    m_index.clear();
    // A recording owner changes the list at every step: try again at the next seek.
    if (MEvent* owner = getFirstOwner(); owner && owner->hasFlag(MEvent::kRecord))
        return;
    m_indexStale.store(false, std::memory_order_relaxed);
    if (!isIndexed() || m_events.count() <= kIndexStep)
        return;
    m_index.reserve(static_cast<size_t>(m_events.count() / kIndexStep + 1));
    int32_t position = 0;
    for (auto* link = static_cast<MEvent*>(m_events.getFirst()); link; link = nextEvent(link), ++position)
        if (position % kIndexStep == 0)
            m_index.push_back(link);
}

bool MListNode::removeUnlocked(MEvent* event)
{
    if (!event || !m_events.isMember(event))
        return false;
    // Plain list: the reference passes back to the caller.
    m_events.removeLink(event);
    event->setParentNode(nullptr);
    addFlags(kChangeMembership);
    m_indexStale.store(true, std::memory_order_relaxed);
    return true;
}

bool MListNode::insert(MEvent* event)
{
    MNodeLock lock(getLock(), MLockMode::kWrite);
    return insertSortedUnlocked(event);
}

bool MListNode::insertAt(MEvent* event, int32_t index)
{
    MNodeLock lock(getLock(), MLockMode::kWrite);
    MEvent* before = index < 0 ? nullptr : static_cast<MEvent*>(m_events.linkAt(index));
    if (index > m_events.count())
        return false;
    return insertUnlocked(event, before);
}

bool MListNode::remove(MEvent* event)
{
    MNodeLock lock(getLock(), MLockMode::kWrite);
    return removeUnlocked(event);
}

bool MListNode::writeObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_events.count()))
        return false;
    for (auto* link = static_cast<MEvent*>(m_events.getFirst()); link; link = nextEvent(link))
        if (!archive.writeObject(link))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MListNode::readObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count))
        return false;
    if (count < 0 || count > archive.getBytesLeft() / kMinimumStoredEvent) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto object = archive.readObject(MEvent::kClassName);
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        // The list keeps the reference the archive handed out.
        if (MEvent* event = castTo<MEvent>(object.get()); event && insertUnlocked(event, nullptr))
            (void)object.take();
    }
    return true;
}

bool MListNode::storeAttributes(FAttributes& attributes)
{
    if (!MDataNode::storeAttributes(attributes))
        return false;
    if (MArchiveModes::hasFlag(MArchiveModes::kWithoutChildren))
        return true;
    for (auto* link = static_cast<MEvent*>(m_events.getFirst()); link; link = nextEvent(link))
        attributes.addPlainListObject("Events", link);
    return true;
}

bool MListNode::restoreAttributes(FAttributes& attributes)
{
    const bool domainRead = MDataNode::restoreAttributes(attributes);
    const int32_t count = attributes.getListCount("Events");
    for (int32_t i = 0; i < count; ++i) {
        auto object = attributes.getNextListObject("Events", MEvent::kClassName);
        if (MEvent* event = castTo<MEvent>(object.get()); event && insertUnlocked(event, nullptr))
            (void)object.take();
    }
    return domainRead;
}

// ---- MListAccessor

MListAccessor::MListAccessor(MListNode* node, MLockMode mode) : MAccessor(mode), m_node(node)
{
    if (m_node) {
        m_node->addReference();
        m_lock = m_node->getLock();
        m_current = static_cast<MEvent*>(m_node->events().getFirst());
    }
    MNodeLock::take(m_lock, m_mode);
}

MListAccessor::MListAccessor(const MListAccessor& other)
    : MAccessor(other), m_node(other.m_node), m_current(other.m_current)
{
    if (m_node) {
        m_node->addReference();
        m_lock = m_node->getLock();
    }
    MNodeLock::take(m_lock, m_mode);
}

MListAccessor::~MListAccessor()
{
    MNodeLock::give(m_lock, m_mode);
    if (m_node) {
        if (m_mode == MLockMode::kWrite)
            m_node->commitChanges();
        m_node->releaseReference();
    }
}

MEvent* MListAccessor::next()
{
    MEvent* answer = m_current;
    if (m_current)
        m_current = nextEvent(m_current);
    while (m_current && !accepts(m_current))
        m_current = nextEvent(m_current);
    return answer;
}

MEvent* MListAccessor::previous()
{
    MEvent* answer = m_current;
    if (m_current)
        m_current = previousEvent(m_current);
    while (m_current && !accepts(m_current))
        m_current = previousEvent(m_current);
    return answer;
}

void MListAccessor::first()
{
    m_current = m_node ? static_cast<MEvent*>(m_node->events().getFirst()) : nullptr;
    while (m_current && !accepts(m_current))
        m_current = nextEvent(m_current);
}

void MListAccessor::last()
{
    m_current = m_node ? static_cast<MEvent*>(m_node->events().getLast()) : nullptr;
    while (m_current && !accepts(m_current))
        m_current = previousEvent(m_current);
}

int32_t MListAccessor::count()
{
    if (!m_node)
        return 0;
    if (!m_filter)
        return m_node->events().count();
    int32_t accepted = 0;
    for (auto* link = static_cast<MEvent*>(m_node->events().getFirst()); link; link = nextEvent(link))
        accepted += accepts(link) ? 1 : 0;
    return accepted;
}

MEvent* MListAccessor::getAt(int32_t index)
{
    if (!m_node)
        return nullptr;
    int32_t counter = -1;
    for (auto* link = static_cast<MEvent*>(m_node->events().getFirst()); link; link = nextEvent(link))
        if (accepts(link) && ++counter == index)
            return link;
    return nullptr;
}

int32_t MListAccessor::indexOf(MEvent* event)
{
    if (!m_node)
        return -1;
    int32_t counter = -1;
    for (auto* link = static_cast<MEvent*>(m_node->events().getFirst()); link; link = nextEvent(link)) {
        if (accepts(link))
            ++counter;
        if (link == event)
            return counter;
    }
    return -1;
}

void MListAccessor::seek(MEvent* event)
{
    m_current = m_node && event && m_node->events().isMember(event) ? event : nullptr;
}

void MListAccessor::seekTime(double time)
{
    // From the last indexed child that starts before time: every child before it starts no later, so
    // the linear walk from there meets what it would meet from the first child.
    if (MEvent* from = m_node && time > 0.0 ? m_node->indexedChildBefore(time) : nullptr) {
        if (from->getStart() < time) {
            m_current = from;
            while (m_current && !accepts(m_current))
                m_current = nextEvent(m_current);
        } else {
            first();
        }
    }
    MAccessor::seekTime(time);
}

bool MListAccessor::removeEvent(MEvent* event)
{
    if (!m_node || !event || !m_node->events().isMember(event))
        return false;
    if (event == m_current)
        m_current = nextEvent(event);
    m_node->includeEvent(event, true);
    return m_node->removeUnlocked(event);
}

bool MListAccessor::removeCurrent()
{
    return removeEvent(m_current);
}

bool MListAccessor::remove(MEvent* event)
{
    return removeEvent(event);
}

bool MListAccessor::insert(MEvent* event)
{
    if (!m_node || !m_node->insertSortedUnlocked(event))
        return false;
    if (!event->hasFlag(MEvent::kRecord))
        m_node->includeEvent(event, true);
    return true;
}

bool MListAccessor::contains(MEvent* event)
{
    return m_node && event && m_node->events().isMember(event);
}

bool MListAccessor::removeAll()
{
    if (!m_node)
        return false;
    auto* link = static_cast<MEvent*>(m_node->events().getFirst());
    while (link) {
        MEvent* following = nextEvent(link);
        if (accepts(link) && removeEvent(link))
            link->releaseReference();
        link = following;
    }
    return true;
}

// ---- MPartNode

Orvantide::IPtr<MAccessor> MPartNode::newAccessor(MLockMode mode)
{
    if (mode == MLockMode::kWrite) {
        for (int32_t i = 0; i < countOwners(); ++i) {
            MEvent* part = getOwner(i);
            if (!part || !part->isPart() || !part->hasFlag(MEvent::kRecord))
                continue;
            MDataNode* parent = part->getParentNode();
            MEvent* track = parent ? parent->getFirstOwner() : nullptr;
            if (track && track->isTrack()) {
                FMessage message("WriteAccessInRecord");
                (void)track->notify(message);
            }
        }
    }
    return MListNode::newAccessor(mode);
}
