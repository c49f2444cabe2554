#include "studio/engine/zykenginestartup.h"

#include <atomic>
#include <climits>
#include <memory>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/startup/finitializer.h"
#include "project/mdevicetrackevent.h"
#include "project/mroot.h"
#include "project/mtrackclasses.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicelist.h"
#include "studio/engine/zykaudioclick.h"

namespace zykenginestartup {

namespace {

std::atomic<bool> s_silenceFlags{true};

// Read by the block thread, so whole and atomic.
bool readSilenceFlags()
{
    return s_silenceFlags.load(std::memory_order_acquire);
}

PDevice* multitrackDevice()
{
    PDeviceList* devices = PDeviceList::current();
    return devices ? devices->findDeviceByID(kMultitrackDevice) : nullptr;
}

template <int32_t Kind> CmObject* makeChannelTrack(CmObject* context, FComponentDescription*)
{
    MRoot* root = castTo<MRoot>(context);
    auto* track = new MDeviceTrackEvent(root, multitrackDevice(), Kind);
    if (root)
        track->setRoot(root);
    return track;
}

// The program's click engine, made once at start-up; it holds its transport for as long as it lives.
std::unique_ptr<ZykAudioClick>& ownedClick()
{
    static std::unique_ptr<ZykAudioClick> s_click;
    return s_click;
}

const FInitializer s_zykAudioExportStep(&startAudioExport, "PAudioExport");
const FInitializer s_zykTracksStep(static_cast<bool (*)()>(&registerTrackClasses), "ZYKTracks");
const FInitializer s_zykAudioClickStep(&makeAudioClick, "ZykAudioClick");
const FInitializer s_zykExternalEffectsStep(&startExternalEffects, "ZykExternalEffectManager", "ZYKMixerDevice");
const FInitializer s_zykProcessChannelStep(&offerSilenceFlags, "ZykProcessChannel");

} // namespace

bool startAudioExport()
{
    return true;
}

bool registerTrackClasses(FComponentRegistry& registry)
{
    const struct {
        const char* name;
        FComponentCreator creator;
    } kinds[] = {{kGroupTrackClass, &makeChannelTrack<kGroupTrackNodeKind>},
                 {kEffectTrackClass, &makeChannelTrack<kEffectTrackNodeKind>}};
    for (const auto& kind : kinds)
        if (!registry.findEntry(MTrackClasses::kCategory, kind.name))
            (void)registry.registerClass(MTrackClasses::kCategory, kind.name, INT32_MAX, kind.creator, nullptr);
    return true;
}

bool registerTrackClasses()
{
    return registerTrackClasses(FComponentRegistry::global());
}

bool makeAudioClick()
{
    if (!ZykAudioClick::getInstance())
        ownedClick() = std::make_unique<ZykAudioClick>();
    return true;
}

void releaseAudioClick()
{
    ownedClick().reset();
}

bool startExternalEffects()
{
    return true;
}

bool offerSilenceFlags()
{
    FPreferenceOffer offer;
    offer.label = kSilenceFlagsLabel;
    offer.page = kSilenceFlagsPage;
    offer.owner = kSilenceFlagsPage;
    offer.key = kSilenceFlagsKey;
    offer.read = &readSilenceFlags;
    offer.write = &setSilenceFlagsActive;
    FPreferenceRegistry::offer(offer);
    return true;
}

bool silenceFlagsActive()
{
    return readSilenceFlags();
}

void setSilenceFlagsActive(bool on)
{
    s_silenceFlags.store(on, std::memory_order_release);
}

} // namespace zykenginestartup
