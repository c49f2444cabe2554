#pragma once

#include <cstdint>

// The engine's start-up steps that belong to no one class, each a named initialiser record run by
// the application's start-up (in registration order, a step after the one it names):
//   "PAudioExport"               nothing to do
//   "ZYKTracks"                  the track classes "Group Channel" and "FX Channel"
//   "ZykAudioClick"              the program's click engine
//   "ZykExternalEffectManager"   after "ZYKMixerDevice"; nothing to do
//   "ZykProcessChannel"          the preference "Activate Silence Flags"
// Tests call the steps directly; the track classes and the click are made once however often
// their steps run.
class FComponentRegistry;

namespace zykenginestartup {

inline constexpr const char* kGroupTrackClass = "Group Channel";
inline constexpr const char* kEffectTrackClass = "FX Channel";
// The studio device whose channel folders the two track kinds stand for.
inline constexpr const char* kMultitrackDevice = "ZYK Multitrack";
inline constexpr int32_t kGroupTrackNodeKind = 4;
inline constexpr int32_t kEffectTrackNodeKind = 5;

inline constexpr const char* kSilenceFlagsLabel = "Activate Silence Flags";
inline constexpr const char* kSilenceFlagsPage = "Plug-ins";
inline constexpr const char* kSilenceFlagsKey = "ActivateSilenceFlags";

bool startAudioExport();
// Into the given registry (the program's global one at start-up), ordered after every other kind.
bool registerTrackClasses(FComponentRegistry& registry);
bool registerTrackClasses();
// Makes the program's click engine unless one exists; it follows the program's transport.
bool makeAudioClick();
// Drops the click makeAudioClick made (tests leave no program-wide click behind).
void releaseAudioClick();
bool startExternalEffects();
bool offerSilenceFlags();

// The preference's program flag (on by default).
bool silenceFlagsActive();
void setSilenceFlagsActive(bool on);

} // namespace zykenginestartup
