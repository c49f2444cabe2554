#pragma once

#include <cstdint>

class FPreInitializer;
class PHM2Device;

namespace Orvantide {
class ITrackTemplateExtractHook;
}

// The studio's start-up steps. The records are static objects of studiostartup.cpp; the functions
// are here so that a test can run one step without running every library's.
namespace studiostartup {

// The solo manager's preference: stored under this key of the settings set "ZYK", written with
// the switch's value on the first start only.
inline constexpr const char* kSoloSettingsSet = "ZYK";
inline constexpr const char* kMuteGroupSourcesKey = "Mute Group Sources";
inline constexpr const char* kMuteGroupSourcesLabel = "Group Channels: Mute Sources as well";

// Each answers true, so that none stops the start.
bool readPortSetup();         // pre-initialiser "PPortRegistry", order 0
const FPreInitializer& portRegistryRecord();
bool launchDevices();         // "LaunchDevices"
bool registerPluginDevices(); // "PPluginDevice"
bool enterSoloManager();      // "PSoloManager"
bool leaveSoloManager();      // terminator "PSoloManager"
bool installTrackMixer();     // "PTrackMixerDevice"
bool startStudioManager();    // "PHM2Device": added to the studio only when its host loaded
bool releaseStudioManager();  // terminator "PHM2Device"
PHM2Device* studioManager();  // the device the step added, until the terminator

// The host class of Orvantide::ITrackTemplateExtractHook answers a new hook from this maker, which
// the presets layer installs; null until it does.
using TrackTemplateExtractHookMaker = Orvantide::ITrackTemplateExtractHook* (*)();
void setTrackTemplateExtractHookMaker(TrackTemplateExtractHookMaker maker);

} // namespace studiostartup
