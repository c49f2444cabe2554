#pragma once

#include <cstdint>

// What an audio channel renders its track from until audio tracks reach the engine: the audio of a
// timeline range, as the engine would play it. Called on the loader threads.
class IAudioTrackSource {
public:
    virtual ~IAudioTrackSource() = default;
    // Writes the frames of [from, to) into channels buffers; answers the frames rendered (0 or less:
    // nothing, -1 a failure).
    virtual int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) = 0;
};
