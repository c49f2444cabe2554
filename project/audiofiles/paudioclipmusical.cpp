// The clip's switch between linear and musical time, the warp of its events from one warp scale to
// another, and what the clip does on entering a project.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/text/ftranslationtable.h"
#include "project/audio/aiffrexdata.h"
#include "project/audio/pgriddefinition.h"
#include "project/audiofiles/maudioclipaccessor.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/msnappointcommand.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/paudiostretchcommand.h"
#include "project/audiofiles/pwarpscalesetcommand.h"
#include "project/mcontext.h"
#include "project/minsertcommand.h"
#include "project/mmarkerevent.h"
#include "project/mmovecommand.h"
#include "project/mmacrocommand.h"
#include "project/mnodedomaincommand.h"
#include "project/mroot.h"
#include "project/msizecommand.h"
#include "transport/time/tsingletempotrack.h"

namespace {

constexpr int32_t kClipNoQuantizeGrid = 8;

// The events that use the clip and lie in a project, each with the context of its container; the
// context holds its event.
struct ClipUserInContext {
    MAudioEvent* event;
    Orvantide::IPtr<MContext> context;
};

std::vector<ClipUserInContext> clipUsersInContext(PAudioClip& clip)
{
    std::vector<ClipUserInContext> users;
    for (int32_t i = 0, n = clip.countOwners(); i < n; ++i) {
        auto* event = castTo<MAudioEvent>(clip.getOwner(i));
        if (!event || !event->isInProject())
            continue;
        if (auto context = MContext::createForNode(event->getParentNode()))
            users.push_back({event, std::move(context)});
    }
    return users;
}

// A clip position through the old scale to the audio and back through the new one; a stretched
// event's positions count its stretch, so the scales see the unstretched audio.
double clipRewarp(const PAudioWarpScale* from, const PAudioWarpScale* to, double position, double stretch)
{
    double frames = position / stretch;
    if (from)
        frames = from->mapFromWarped(frames);
    return (to ? to->mapToWarped(frames) : frames) * stretch;
}

} // namespace

bool PAudioClip::setMusicalMode(MMacroCommand& macro, bool on)
{
    MRoot* root = getRoot();
    if (!root || isMusicalTime() == on)
        return false;
    PGridDefinition* grid = getGridDefinition(true);
    if (!grid)
        return false;
    if (on) {
        const AiffRexData* rex = getRexData();
        if (rex && rex->countSlices() > 0) {
            runWarningAlert(translateText("Sliced audio cannot be switched to Tempo Sync mode."));
            return false;
        }
    }

    // Conversions count the audio's own tempo, so that each event keeps the audio it plays; the
    // project's tempo takes over only in the domain the macro finally sets.
    const auto gridTempo = grid->makeTempoMap();
    Orvantide::ISignatureTrack* signature = root->getSignatureTrack();
    const TTimeDomain current = getDomain();
    if (current.isMusical())
        setDomain(TTimeDomain(gridTempo.get(), signature));
    const TTimeDomain target =
        on ? TTimeDomain(gridTempo.get(), signature) : TTimeDomain(TTimeDomain::kSamples, getProjectRate());

    int32_t quantize = kClipNoQuantizeGrid;
    float swing = 0.0f;
    getQuantize(quantize, swing);
    if (quantize == kClipNoQuantizeGrid)
        setQuantize(0, swing);
    Orvantide::IPtr<PAudioWarpScale> scale;
    if (on)
        scale = buildWarpScaleFromQuantize();

    std::vector<MDataNode*> visited;
    for (ClipUserInContext& user : clipUsersInContext(*this)) {
        MAudioEvent* event = user.event;
        const double length = event->getLength();
        const double stretch = event->getStretchFactor();
        if (stretch != 1.0) {
            const double unstretched = length / stretch;
            macro.addCommand(new MLengthCommand(event, event->getParentNode(), unstretched));
            macro.addCommand(new PAudioStretchCommand(event, this, 1.0));
            event->setLength(unstretched);
        }
        (void)event->changeContentDomain(*user.context, macro, target, visited);
        event->setLength(length);
    }

    macro.addCommand(new PWarpScaleSetCommand(this, scale.get()));
    TTimeDomain settled = target;
    if (on)
        (void)settled.setMusical(root->getTempoTrack(), signature);
    if (current.isMusical())
        setDomain(current);
    macro.addCommand(new MNodeDomainCommand(this, settled));
    return true;
}

void PAudioClip::warpEventsToScale(const PAudioWarpScale* oldScale, const PAudioWarpScale* newScale)
{
    if (!isMusicalTime())
        return;
    std::vector<MDataNode*> announce;
    for (ClipUserInContext& user : clipUsersInContext(*this)) {
        MAudioEvent* event = user.event;
        MDataNode* container = event->getParentNode();
        const double stretch = event->getStretchFactor();
        const double oldLength = event->getLength();
        const double offset = clipRewarp(oldScale, newScale, event->getOffset(), stretch);
        const double end = clipRewarp(oldScale, newScale, event->getOffset() + oldLength, stretch);
        const double length = end - offset;
        // The changed range covers the larger of the two extents.
        const bool shrinks = oldLength > length;
        if (container && shrinks)
            container->includeEvent(event, true);
        event->setLength(length);
        event->setOffset(offset);
        if (container && !shrinks)
            container->includeEvent(event, true);
        if (container && std::find(announce.begin(), announce.end(), container) == announce.end())
            announce.push_back(container);
    }
    for (MDataNode* container : announce)
        container->deferChanged(1);
}

PGridDefinition* PAudioClip::applyWarpScale(const PAudioWarpScale* oldScale, MMacroCommand& macro)
{
    PGridDefinition* grid = getGridDefinition(true);
    const bool musical = isMusicalTime();
    Orvantide::IPtr<PAudioWarpScale> scale;
    if (musical) {
        scale = buildWarpScaleFromQuantize();
        macro.addCommand(new PWarpScaleSetCommand(this, scale.get()));
    }
    const bool gridMoved = macro.containsCommandOf("MGridOffsetCommand");
    const double offset = grid ? grid->getFirstBeatOffset() : 0.0;
    const double firstBeat = grid ? (musical ? grid->secondsToTicks(offset) : offset * getProjectRate()) : 0.0;
    for (ClipUserInContext& user : clipUsersInContext(*this)) {
        MAudioEvent* event = user.event;
        MDataNode* container = event->getParentNode();
        if (musical) {
            const double stretch = event->getStretchFactor();
            const double start = clipRewarp(oldScale, scale.get(), event->getOffset(), stretch);
            const double end = clipRewarp(oldScale, scale.get(), event->getOffset() + event->getLength(), stretch);
            macro.addCommand(new MSizeCommand(event, container, event->getStart(), end - start, start,
                                              MSizeCommand::kLength | MSizeCommand::kOffset));
        }
        if (gridMoved && grid)
            macro.addCommand(new MSnapPointCommand(event, container, firstBeat));
    }
    if (gridMoved && grid) {
        MAudioClipAccessor accessor(this, MLockMode::kRead, nullptr);
        if (MMarkerEvent* marker = findMarker(accessor, kSyncPointMarker)) {
            macro.addCommand(new MSimpleMoveCommand(marker, this, firstBeat));
        } else {
            auto made = Orvantide::IPtr<MMarkerEvent>::adopt(new MMarkerEvent(firstBeat, 0));
            made->setMarkerType(kSyncPointMarker);
            macro.addCommand(new MInsertCommand(made.get(), this));
        }
    }
    return grid;
}

void PAudioClip::setRoot(MRoot* root)
{
    if (root == getRoot())
        return;
    const uint32_t changes = getChangeFlags();
    const bool requested = isMusicalModeRequested();
    setMusicalModeRequested(false);
    PMediaDescriptor::setRoot(root);
    if (changes & kChangeAdjustDomain) {
        for (int32_t i = 0; i < countOwners(); ++i) {
            FMessage message("AdjustTimeDomain");
            if (MEvent* user = getOwner(i))
                user->notify(message);
        }
    }
    if (!root || !requested || !(getTempo() > 0.0))
        return;
    const AiffRexData* rex = getRexData();
    if (rex && rex->countSlices() > 0)
        return;
    auto macro = Orvantide::IPtr<MMacroCommand>::adopt(new MMacroCommand);
    if (setMusicalMode(*macro, true)) {
        macro->executeWithoutHistory();
        commitChanges();
    }
}
