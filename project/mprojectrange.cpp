#include "project/mprojectrange.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/meditmethods.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/mtrackclasses.h"
#include "project/mtrackevent.h"
#include "project/mtransfermatrix.h"
#include "project/mtransfertrack.h"
#include "project/mtreewalks.h"

using Orvantide::IPtr;

namespace {

bool sameClass(const char* a, const char* b)
{
    return a && b && (a == b || std::strcmp(a, b) == 0);
}

// The global tracks, then the root's own tracks in their order.
std::vector<MTrackEvent*> participatingTracks(MRoot* root)
{
    std::vector<MTrackEvent*> tracks;
    std::vector<CmObject*> globals;
    root->collectGlobalTracks(globals);
    for (CmObject* object : globals)
        if (auto* track = dynamic_cast<MTrackEvent*>(object))
            tracks.push_back(track);
    if (MDataNode* content = root->getNode())
        for (int32_t i = 0; i < content->getCount(); ++i)
            if (auto* track = dynamic_cast<MTrackEvent*>(content->getAt(i)))
                tracks.push_back(track);
    return tracks;
}

std::vector<MTrackEvent*> childTracksOf(MTrackEvent* folder)
{
    std::vector<MTrackEvent*> tracks;
    if (MDataNode* content = folder ? folder->getNode() : nullptr)
        for (int32_t i = 0; i < content->getCount(); ++i)
            if (auto* track = dynamic_cast<MTrackEvent*>(content->getAt(i)))
                tracks.push_back(track);
    return tracks;
}

struct Pair {
    MTransferTrack* row;
    MTrackEvent* target;
    IPtr<MContext> context;
};

// Rows and tracks by position, each track exactly of its row's class, folders with as many children
// as their rows have sub-rows. False, pairs left incomplete, when any of it does not hold.
bool pairOneToOne(const std::vector<MTransferTrack*>& rows, const std::vector<MTrackEvent*>& tracks,
                  const MContext& parent, std::vector<Pair>& pairs)
{
    if (rows.size() != tracks.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        MTrackEvent* track = tracks[i];
        if (!track || !sameClass(track->getClassName(), rows[i]->getTrackClassName()))
            return false;
        auto context = IPtr<MContext>::adopt(new MContext(parent, track));
        if (auto* folder = dynamic_cast<MTransferFolder*>(rows[i])) {
            std::vector<MTransferTrack*> subRows;
            for (const auto& sub : folder->getSubTracks())
                subRows.push_back(sub.get());
            if (!pairOneToOne(subRows, childTracksOf(track), *context, pairs))
                return false;
        } else {
            pairs.push_back({rows[i], track, std::move(context)});
        }
    }
    return true;
}

bool targetTakes(MTrackEvent* target, int32_t flags)
{
    return !(flags & MProjectRange::kSelectedOnly) || target->hasFlag(MEvent::kSelected);
}

// The matrix is the copy state the rows share: the virtual groups of the copied events.
bool pasteInto(MCommandPreparer& preparer, MContext& context, MTransferTrack* row, const MRangePair& span,
               int32_t flags, int32_t option, MTransferMatrix* matrix)
{
    MEditMethods* methods = context.getEditMethods();
    return methods && methods->pasteTransfer(preparer, context, row, span, flags, option, matrix);
}

// A track for a row that found none: a copy of the row's track, else one of its class made through
// the track-class registry; named after the row and inserted through the preparer.
IPtr<MTrackEvent> makeTrackFor(MRoot* root, MCommandPreparer& preparer, MTransferTrack* row)
{
    IPtr<MTrackEvent> track = MTransferTrack::copyOfTrack(row->getTrackCopy());
    if (!track || !track->getNode())
        track = MTrackClasses::createTrack(FComponentRegistry::global(), row->getTrackClassName(), root);
    if (!track)
        return {};
    track->setName(row->getName().c_str());
    if (MDataNode* content = track->getNode())
        content->setRoot(root);
    preparer.insertTrack(track.get(), root->getNode(), -1, false);
    return track;
}

} // namespace

IPtr<MTransferMatrix> MProjectRange::copyProjectRange(MRoot* root, double from, double to, int32_t flags,
                                                      int32_t option)
{
    if (!root || !std::isfinite(from) || !std::isfinite(to) || to < from)
        return {};
    const std::vector<MTrackEvent*> tracks = participatingTracks(root);
    MContext rootContext(root);
    auto matrix = IPtr<MTransferMatrix>::adopt(new MTransferMatrix);
    matrix->setRange(from, to, &rootContext);
    matrix->setFlags(matrix->getFlags() | MTransferMatrix::kWholeProject);
    int32_t index = 0;
    for (MTrackEvent* track : tracks) {
        MContext context(rootContext, track);
        IPtr<MTransferTrack> row;
        if (MEditMethods* methods = context.getEditMethods())
            row = methods->copyRange(context, from, to - from, flags, option, matrix.get());
        if (!row) {
            row = IPtr<MTransferTrack>::adopt(new MTransferTrack(context, index, false));
            row->setFlags((((static_cast<uint32_t>(flags) >> 11) << 8) & 0x1FFFFFFFu) +
                          ((flags & 0x8) ? 0u : 1u));
        }
        row->setSourceIndex(index);
        row->setDestinationIndex(index);
        matrix->addTrack(row.get());
        ++index;
    }
    if (matrix->countTracks() == 0)
        return {};
    return matrix;
}

bool MProjectRange::pasteProjectRange(MRoot* root, MMacroCommand* command, MTransferMatrix* matrix,
                                      double position, int32_t flags, int32_t option)
{
    if (!root || !command || !matrix || !std::isfinite(position))
        return false;
    MCommandPreparer preparer(root, command);
    MContext rootContext(root);
    matrix->clearPasteState();
    MRangePair span = matrix->getRange();
    span.moveToSeconds(position, &rootContext);
    const std::vector<MTrackEvent*> tracks = participatingTracks(root);
    std::vector<MTransferTrack*> rows;
    for (int32_t i = 0; i < matrix->countTracks(); ++i)
        rows.push_back(matrix->getTrack(i));

    std::vector<Pair> pairs;
    if (pairOneToOne(rows, tracks, rootContext, pairs)) {
        for (Pair& pair : pairs)
            if (targetTakes(pair.target, flags))
                (void)pasteInto(preparer, *pair.context, pair.row, span, flags, option, matrix);
        return true;
    }

    const bool selectedOnly = (flags & kSelectedOnly) != 0;
    MDataNode* content = root->getNode();
    if (content && content->getCount() > 0) {
        MGlobalTrackCollector collector;
        (void)root->walkTree(collector, true, true);
        // Gathered tracks by class, in tree order; a target serves one row.
        std::map<std::string, std::vector<IPtr<MContext>>> byClass;
        for (IPtr<MContext>& context : collector.contexts)
            if (MTrackEvent* track = context->getTrack(); track && context->getEvent() == track)
                byClass[track->getClassName()].push_back(context);
        for (MTransferTrack* row : rows) {
            const char* className = row->getTrackClassName();
            IPtr<MContext> target;
            if (className) {
                auto& group = byClass[className];
                auto found = std::find_if(group.begin(), group.end(), [&](const IPtr<MContext>& context) {
                    const char* name = context->getTrack()->getName();
                    return name && row->getName() == name;
                });
                if (found == group.end() && !group.empty())
                    found = group.begin();
                if (found != group.end()) {
                    target = *found;
                    group.erase(found);
                }
            }
            if (!target) {
                if (selectedOnly || row->isFolder())
                    continue;
                IPtr<MTrackEvent> made = makeTrackFor(root, preparer, row);
                if (!made)
                    continue;
                target = IPtr<MContext>::adopt(new MContext(rootContext, made.get()));
            }
            if (targetTakes(target->getTrack(), flags))
                (void)pasteInto(preparer, *target, row, span, flags, option, matrix);
        }
        return true;
    }

    // Only the global tracks: each row takes the next track of its class, else one named like it,
    // else any of its class; the rest get new tracks.
    std::vector<MTrackEvent*> free = tracks;
    for (MTransferTrack* row : rows) {
        const char* className = row->getTrackClassName();
        MTrackEvent* target = nullptr;
        if (!free.empty() && sameClass(free.front()->getClassName(), className)) {
            target = free.front();
        } else {
            for (MTrackEvent* track : free)
                if (sameClass(track->getClassName(), className) && track->getName() &&
                    row->getName() == track->getName()) {
                    target = track;
                    break;
                }
            if (!target)
                for (MTrackEvent* track : free)
                    if (sameClass(track->getClassName(), className)) {
                        target = track;
                        break;
                    }
        }
        int32_t pasteFlags = flags;
        IPtr<MTrackEvent> made;
        if (target) {
            free.erase(std::find(free.begin(), free.end(), target));
        } else {
            if (selectedOnly)
                continue;
            made = makeTrackFor(root, preparer, row);
            if (!made)
                continue;
            target = made.get();
            pasteFlags |= kIntoNewTrack;
        }
        if (!targetTakes(target, pasteFlags) && !made)
            continue;
        MContext context(rootContext, target);
        (void)pasteInto(preparer, context, row, span, pasteFlags, option, matrix);
    }
    return true;
}

IPtr<MEditContext> MProjectRange::makeContextPath(MRoot* root, MEvent* event)
{
    if (!root || !event || !event->getNode())
        return {};
    for (MEditContext* live : MEditContext::registered())
        if (live->getEvent() == event && live->getRoot() == root)
            return IPtr<MEditContext>::share(live);
    if (event == root || event->getParentNode()) {
        std::vector<MEvent*> chain;
        MEvent* at = event;
        while (at && at != root) {
            chain.push_back(at);
            MDataNode* parent = at->getParentNode();
            at = parent ? parent->getFirstOwner() : nullptr;
        }
        if (at != root)
            return {};
        auto context = IPtr<MEditContext>::adopt(new MEditContext(root));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            context = IPtr<MEditContext>::adopt(new MEditContext(context.get(), *it));
        return context;
    }
    std::vector<CmObject*> globals;
    root->collectGlobalTracks(globals);
    if (std::find(globals.begin(), globals.end(), static_cast<CmObject*>(event)) != globals.end())
        return IPtr<MEditContext>::adopt(
            new MEditContext(IPtr<MEditContext>::adopt(new MEditContext(root)).get(), event));
    return {};
}
