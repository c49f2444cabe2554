#pragma once

#include <cstdint>

class CmObject;

// The maker of stream players that previews ask for. Installed by the "ZYKAudioStreamPlayer" start-up
// step; until then there is none. User-interface thread.
using AudioStreamPlayerFactory = CmObject* (*)(int32_t channels);

// A new player for the channel count (one reference for the caller), or null while no factory is
// installed or the count is below 1.
CmObject* createAudioStreamPlayer(int32_t channels);
// Null removes the factory.
void setAudioStreamPlayerFactory(AudioStreamPlayerFactory factory);
