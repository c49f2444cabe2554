#include "project/mtreewalks.h"

#include <array>

#include "foundation/archive/fintidattributelist.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/meditsolotasks.h"
#include "project/melementcommands.h"
#include "project/mmacrocommand.h"
#include "project/mprojectplayer.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"
#include "studio/devices/pdevicenode.h"

namespace {

// Track attributes, by their identifiers (the bytes in memory spell the names).
constexpr uint32_t kHiddenFromMixerKey = 0x64694854;  // "THid"
constexpr uint32_t kTrackListKey = 0x44494C54;        // "TLID"
constexpr int32_t kTrackLists = 10;
// Track flag: the track takes no mixer number.
constexpr uint32_t kTrackFlagNoMixerNumber = 0x1;
// The walk up from a track to its folders is bounded: a broken tree must not loop.
constexpr int32_t kMaxFolderDepth = 256;

bool trackAttribute(const MTrackEvent* track, uint32_t key, int64_t& value)
{
    const FIntIDAttributeList* attributes = track->getAttributes();
    return attributes && attributes->getInt64(key, value);
}

MTrackEvent* enclosingTrack(const MTrackEvent* track)
{
    MDataNode* container = track->getParentNode();
    CmObject* owner = container ? container->getFirstOwner() : nullptr;
    auto* event = castTo<MEvent>(owner);
    return event && event->isTrack() ? static_cast<MTrackEvent*>(event) : nullptr;
}

// The track's list, else that of the nearest enclosing folder that has one; 0 without.
int32_t trackListOf(const MTrackEvent* track)
{
    const MTrackEvent* at = track;
    for (int32_t depth = 0; at && depth < kMaxFolderDepth; ++depth) {
        int64_t list = -1;
        if ((at == track || at->isFolderTrack()) && trackAttribute(at, kTrackListKey, list) && list >= 0 &&
            list < kTrackLists)
            return static_cast<int32_t>(list);
        at = enclosingTrack(at);
    }
    return 0;
}

bool takesMixerNumber(const MTrackEvent* track)
{
    if (track->isAutomationTrack() || (track->getTrackFlags() & kTrackFlagNoMixerNumber) != 0 ||
        !track->getChannelLink())
        return false;
    int64_t hidden = 0;
    return !trackAttribute(track, kHiddenFromMixerKey, hidden) || hidden <= 0;
}

// The mixer channel behind a link: its connected channel, else the device a device track stands for.
PDeviceNode* mixerChannelOf(const MTrack* link)
{
    return link->getChannel() ? link->getChannel() : link->getDevice();
}

} // namespace

// ---- tasks ----

int32_t MResetEditSolo::visit(MEvent* event, MContext& context)
{
    (void)context;
    MDataNode* node = event->getNode();
    if (!node)
        return kSkip;
    node->clearStateBits(MPlayer::kNodeEditSoloed);
    return kDescend;
}

int32_t MGlobalTrackCollector::visit(MEvent* event, MContext& context)
{
    if (!event->isTrack())
        return kSkip;
    auto* track = static_cast<MTrackEvent*>(event);
    if (track->isFolderTrack() || track->isAutomationTrack())
        return kDescend;
    contexts.push_back(Orvantide::IPtr<MContext>::adopt(new MContext(context, event)));
    return kDescend;
}

int32_t MFolderTrackAndPPQTrackCollector::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event->isTrack())
        return kSkip;
    auto* track = static_cast<MTrackEvent*>(event);
    if (track->isFolderTrack())
        folders.push_back(track);
    if (MDataNode* node = track->getNode(); node && node->getDomain().getFormat() == TTimeDomain::kMusical)
        musicalTracks.push_back(track);
    return kDescend;
}

// ---- the root's walks ----

bool MRoot::walkTree(MTraversalTask& task, bool withContext, bool withGlobalTracks)
{
    const MContext rootContext(this);
    const MContext* context = withContext ? &rootContext : nullptr;
    if (!traverseNode(getNode(), context, task))
        return false;
    if (!withGlobalTracks)
        return true;
    std::vector<CmObject*> globals;
    collectGlobalTracks(globals);
    for (CmObject* object : globals)
        if (!traverseEvent(castTo<MEvent>(object), context, task))
            return false;
    return true;
}

void MRoot::setEditSolo(bool on, const std::vector<MContext*>& contexts)
{
    const bool was = (getState() & kStateEditSolo) != 0;
    {
        MResetEditSoloForAudio resetAudio;
        (void)walkTree(resetAudio, false, false);
        MResetEditSolo reset;
        (void)walkTree(reset, false, false);
    }
    setState(on ? (getState() | kStateEditSolo) : (getState() & ~kStateEditSolo));
    if (on) {
        for (MContext* context : contexts) {
            MEvent* event = context ? context->getEvent() : nullptr;
            if (MDataNode* node = event ? event->getNode() : nullptr)
                node->setStateBits(MPlayer::kNodeEditSoloed);
        }
        MSetEditSoloForAudio setAudio;
        (void)walkTree(setAudio, false, false);
    }
    if (was != on || on)
        MTrack::refreshAll("MAudioTrack");
}

int32_t MRoot::renumberMixerChannels()
{
    std::vector<MTrackEvent*> tracks;
    collectTracks(tracks, true, true);
    // With every track in list 0 this is plain tree order.
    std::array<std::vector<MTrack*>, kTrackLists> lists;
    for (MTrackEvent* track : tracks)
        if (takesMixerNumber(track))
            lists[static_cast<size_t>(trackListOf(track))].push_back(track->getChannelLink());
    std::vector<MTrack*> numbered;
    int32_t next = 1;
    for (int32_t list = kTrackLists - 1; list >= 0; --list)
        for (MTrack* link : lists[static_cast<size_t>(list)]) {
            link->setMixerIndex(next++);
            numbered.push_back(link);
        }
    int32_t position = 1;
    for (MTrack* link : numbered) {
        PDeviceNode* channel = mixerChannelOf(link);
        if (UValue* value = channel ? channel->findValue("mixerIndex") : nullptr)
            value->setValue(position++);
    }
    return next;
}

// ---- removing tracks ----

bool PNodesRemoveIdentifier::matches(GAction* action)
{
    auto* command = action ? castTo<MCommand>(action->getObjectAttribute("Command")) : nullptr;
    if (!command)
        return false;
    auto* macro = castTo<MMacroCommand>(command);
    if (macro && macro->count() > 1) {
        // The commands taken out are dropped with the macro's references.
        for (MDataNode* node : nodes) {
            (void)macro->extractCommandsTouching(node, nullptr, nullptr);
            if (macro->count() == 0)
                return true;
        }
        for (MTrackEvent* track : tracks) {
            (void)macro->extractCommandsTouching(nullptr, track, nullptr);
            if (macro->count() == 0)
                return true;
        }
        return false;
    }
    CmLinkedList containers;
    CmLinkedList objects;
    command->collectTargets(&containers, &objects);
    for (MDataNode* node : nodes)
        if (containers.contains(node) || objects.contains(node))
            return true;
    for (MTrackEvent* track : tracks)
        if (containers.contains(track) || objects.contains(track))
            return true;
    return false;
}

bool MRoot::removeTracks(const std::vector<MTrackEvent*>& tracks)
{
    PNodesRemoveIdentifier identifier;
    for (MTrackEvent* track : tracks) {
        if (!track)
            continue;
        if (MDataNode* content = track->getNode())
            identifier.nodes.push_back(content);
        identifier.tracks.push_back(track);
    }
    // The entries leave the history before the tracks go, and are released only after them.
    std::vector<Orvantide::IPtr<GAction>> dropped;
    GActionProcessor& history = getActionProcessor();
    history.setEditing(true);
    for (const bool undoStack : {true, false}) {
        for (int32_t i = (undoStack ? history.countUndo() : history.countRedo()) - 1; i >= 0; --i) {
            GAction* action = undoStack ? history.undoAt(i) : history.redoAt(i);
            if (action && identifier.matches(action) && history.takeFromStack(action, undoStack))
                dropped.push_back(Orvantide::IPtr<GAction>::adopt(action));
        }
    }
    history.setEditing(false);

    bool all = true;
    std::vector<Orvantide::IPtr<MTrackEvent>> held;
    for (MTrackEvent* track : tracks)
        if (track)
            held.push_back(Orvantide::IPtr<MTrackEvent>::share(track));
    for (const auto& track : held) {
        MDataNode* parent = track->getParentNode();
        auto command = Orvantide::IPtr<MRemoveTrackCommand>::adopt(new MRemoveTrackCommand(track.get(), parent));
        command->execute();
        if (!parent || command->getIndex() < 0) {
            all = false;
            continue;
        }
        track->deactivate();
    }
    m_state |= kStateRemovingTracks;
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        for (int32_t round = 0; round < 5 && messenger->getPendingCount() > 0; ++round)
            messenger->dispatchPosted();
    m_state &= ~kStateRemovingTracks;
    return all;
}
