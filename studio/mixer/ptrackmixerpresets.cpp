#include "studio/mixer/ptrackmixerpresets.h"

namespace {
PTrackMixerPresetHooks s_hooks;
}

void PTrackMixerPresetHooks::install(const PTrackMixerPresetHooks& hooks) { s_hooks = hooks; }

const PTrackMixerPresetHooks& PTrackMixerPresetHooks::installed() { return s_hooks; }
