// The studio's start-up steps, in the order the studio defines them. Class records, identifiers and
// host classes live beside their classes; the steps here only call what those classes offer.

#include "studio/hardware/studiostartup.h"

#include <atomic>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/settings/fpreferenceregistry.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fterminator.h"
#include "studio/devices/plaunchdevice.h"
#include "studio/hardware/itracktemplateextracthook.h"
#include "studio/hardware/phm2device.h"
#include "studio/mixer/ptrackmixerdevice.h"
#include "studio/ports/pplugindevice.h"
#include "studio/ports/pportsetup.h"
#include "studio/studio/psolomanager.h"
#include "studio/studio/pstudio.h"

namespace studiostartup {

bool readPortSetup()
{
    PPortSetup::initialize();
    return true;
}

// Only the program's folder and the user's settings folder: a folder above the program may belong
// to someone else, and its launchers would run the programs they name.
bool launchDevices()
{
    if (PStudio* studio = PStudio::getStudio())
        (void)PLaunchDevice::installLaunchItems(*studio);
    return true;
}

bool registerPluginDevices()
{
    PPluginDevice::registerCreator(FComponentRegistry::global());
    return true;
}

bool readMuteGroupSources() { return PSoloManager::instance().getMuteGroupSources(); }
void writeMuteGroupSources(bool on) { PSoloManager::instance().setMuteGroupSources(on); }

bool enterSoloManager()
{
    PSoloManager& manager = PSoloManager::instance();
    if (FDefaults* defaults = FDefaultPool::global().getDefaults(kSoloSettingsSet, 0, true)) {
        int32_t stored = 0;
        if (defaults->tryGetInt(kMuteGroupSourcesKey, stored))
            manager.setMuteGroupSources(stored != 0);
        else
            defaults->setInt(kMuteGroupSourcesKey, manager.getMuteGroupSources() ? 1 : 0);
    }
    FPreferenceOffer offer;
    offer.label = kMuteGroupSourcesLabel;
    offer.page = kSoloSettingsSet;
    offer.owner = kSoloSettingsSet;
    offer.key = kMuteGroupSourcesKey;
    offer.read = &readMuteGroupSources;
    offer.write = &writeMuteGroupSources;
    FPreferenceRegistry::offer(offer);
    manager.enterCommands();
    return true;
}

bool leaveSoloManager()
{
    PSoloManager::instance().leaveCommands();
    return true;
}

bool installTrackMixer()
{
    if (PStudio* studio = PStudio::getStudio())
        (void)PTrackMixerDevice::install(*studio);
    return true;
}

// The device the step added, held until shutdown.
Orvantide::IPtr<PHM2Device>& keptStudioManager()
{
    static Orvantide::IPtr<PHM2Device> s_device;
    return s_device;
}

bool startStudioManager()
{
    if (keptStudioManager())
        return true;
    PStudio* studio = PStudio::getStudio();
    if (studio)
        studio->registerCategory(PHM2Device::kDisplayName);
    auto device = Orvantide::IPtr<PHM2Device>::adopt(new PHM2Device(&FComponentRegistry::global()));
    if (studio && device->getClient() && device->hasHost() && studio->addDevice(device.get(), PHM2Device::kStudioFlags)) {
        device->addReference(); // the studio adopted the first reference; this one is kept here
        keptStudioManager() = device;
    }
    return true;
}

bool releaseStudioManager()
{
    keptStudioManager() = nullptr;
    return true;
}

PHM2Device* studioManager() { return keptStudioManager().get(); }

std::atomic<TrackTemplateExtractHookMaker> s_extractHookMaker{nullptr};

void setTrackTemplateExtractHookMaker(TrackTemplateExtractHookMaker maker)
{
    s_extractHookMaker.store(maker, std::memory_order_release);
}

// A new hook at every request, unlike the other host classes of the studio.
Orvantide::FUnknown* createTrackTemplateExtractHook()
{
    TrackTemplateExtractHookMaker maker = s_extractHookMaker.load(std::memory_order_acquire);
    return maker ? maker() : nullptr;
}

void registerTrackTemplateExtractHook()
{
    (void)registerHostClass(FUID(Orvantide::ITrackTemplateExtractHook::iid), &createTrackTemplateExtractHook);
}

[[maybe_unused]] const int32_t s_extractHookClass = registerStartupFunction(0, &registerTrackTemplateExtractHook);

const FPreInitializer s_portRegistryStep(&readPortSetup, "PPortRegistry", 0);

const FPreInitializer& portRegistryRecord() { return s_portRegistryStep; }
const FInitializer s_launchDevicesStep(&launchDevices, "LaunchDevices");
const FInitializer s_pluginDeviceStep(&registerPluginDevices, "PPluginDevice");
const FInitializer s_soloManagerStep(&enterSoloManager, "PSoloManager");
const FTerminator s_soloManagerStop(&leaveSoloManager, "PSoloManager");
const FInitializer s_trackMixerStep(&installTrackMixer, "PTrackMixerDevice");
const FInitializer s_studioManagerStep(&startStudioManager, "PHM2Device");
const FTerminator s_studioManagerStop(&releaseStudioManager, "PHM2Device");

} // namespace studiostartup
