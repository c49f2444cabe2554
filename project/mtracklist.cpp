#include "project/mtracklist.h"
#include "project/mtracklistaccessor.h"

#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mtrackevent.h"
#include "project/marchivemodes.h"
#include "project/mevent.h"
#include "project/mnodelock.h"

CM_REGISTER_CLASS(MTrackList, 0)
CM_REGISTER_PERSISTENT(MTrackList)

namespace {

// The smallest record a stored track can take: a null object.
constexpr int64_t kMinimumStoredTrack = 4;

MEvent* nextTrack(const MEvent* track)
{
    return static_cast<MEvent*>(track->getNext());
}

} // namespace

bool MTrackList::insert(MEvent* event)
{
    MNodeLock lock(getLock(), MLockMode::kWrite);
    return insertUnlocked(event, nullptr);
}

Orvantide::IPtr<MAccessor> MTrackList::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MTrackListAccessor(this, mode));
}

bool MTrackList::activateContent()
{
    Orvantide::IPtr<MAccessor> tracks = newAccessor(MLockMode::kNone);
    tracks->first();
    while (MEvent* track = tracks->next())
        track->activate();
    return true;
}

bool MTrackList::deactivateContent()
{
    Orvantide::IPtr<MAccessor> tracks = newAccessor(MLockMode::kNone);
    tracks->last();
    while (MEvent* track = tracks->previous())
        track->deactivate();
    return true;
}

bool MTrackList::writeObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt16(0) || !stream->writeInt32(events().count())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (auto* track = static_cast<MEvent*>(events().getFirst()); track; track = nextTrack(track))
        if (!archive.writeObject(track))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTrackList::readObject(FObjectArchiveBase& archive)
{
    if (!MDataNode::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int16_t unused = 0;
    int32_t count = 0;
    if (!stream || !stream->readInt16(unused) || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (count < 0 || count > archive.getBytesLeft() / kMinimumStoredTrack) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto object = archive.readObject(MEvent::kClassName);
        const int32_t error = archive.getError();
        if (error == FObjectArchiveBase::kRecordError || error == FObjectArchiveBase::kObjectRefused) {
            // That track alone is lost; the others keep their order.
            archive.clearError();
            continue;
        }
        if (error != FObjectArchiveBase::kNoError)
            return false;
        if (MEvent* track = castTo<MEvent>(object.get()); track && insertUnlocked(track, nullptr))
            (void)object.take();
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MTrackList::storeAttributes(FAttributes& attributes)
{
    if (MArchiveModes::hasFlag(MArchiveModes::kWithoutMedia))
        return true;
    if (!MDataNode::storeAttributes(attributes))
        return false;
    for (auto* track = static_cast<MEvent*>(events().getFirst()); track; track = nextTrack(track))
        attributes.addPlainListObject("Tracks", track);
    return true;
}

bool MTrackList::restoreAttributes(FAttributes& attributes)
{
    const bool nodeRead = MDataNode::restoreAttributes(attributes);
    const int32_t count = attributes.getListCount("Tracks");
    for (int32_t i = 0; i < count; ++i) {
        auto object = attributes.getNextListObject("Tracks", MEvent::kClassName);
        if (MEvent* track = castTo<MEvent>(object.get()); track && insertUnlocked(track, nullptr))
            (void)object.take();
    }
    return nodeRead;
}

// ---- tree walks

namespace {

bool walkEvent(MEvent* event, const MContext* derived, MContext& plain, MTraversalTask& task);

bool walkNode(MDataNode* node, const MContext* derived, MContext& plain, MTraversalTask& task)
{
    if (!node)
        return true;
    Orvantide::IPtr<MAccessor> events = node->newAccessor(MLockMode::kRead);
    for (events->first(); !events->isDone();)
        if (MEvent* event = events->next(); event && !walkEvent(event, derived, plain, task))
            return false;
    return true;
}

bool walkEvent(MEvent* event, const MContext* derived, MContext& plain, MTraversalTask& task)
{
    if (!event)
        return true;
    MContext visited = derived ? MContext(*derived) : MContext(plain);
    const int32_t answer = task.visit(event, derived ? visited : plain);
    if (answer == MTraversalTask::kStop)
        return false;
    if (answer == MTraversalTask::kSkip)
        return true;
    std::unique_ptr<MContext> inner;
    if (derived)
        inner = std::make_unique<MContext>(*derived, event);
    if (answer != MTraversalTask::kAutomationOnly && !walkNode(event->getNode(), inner.get(), plain, task))
        return false;
    if (event->isTrack())
        if (!walkNode(static_cast<MTrackEvent*>(event)->getAutomationNode(), inner.get(), plain, task))
            return false;
    return true;
}

} // namespace

bool traverseEvent(MEvent* event, const MContext* context, MTraversalTask& task)
{
    MContext plain(event ? event->getProjectRoot() : nullptr);
    return walkEvent(event, context, plain, task);
}

bool traverseNode(MDataNode* node, const MContext* context, MTraversalTask& task)
{
    MContext plain(node ? node->getRoot() : nullptr);
    return walkNode(node, context, plain, task);
}

bool traverseNodeWithoutContext(MTraversalTask& task, MDataNode* node)
{
    return traverseNode(node, nullptr, task);
}

int32_t MTrackEventCollector::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event->isTrack())
        return kSkip;
    tracks.push_back(static_cast<MTrackEvent*>(event));
    return kDescend;
}

int32_t MFolderTrackCollector::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event->isTrack() || !static_cast<MTrackEvent*>(event)->isFolderTrack())
        return kSkip;
    folders.push_back(static_cast<MTrackEvent*>(event));
    return kDescend;
}
