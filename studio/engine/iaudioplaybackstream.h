#pragma once

#include <cstdint>

// What a track operator plays: fills channels buffers with the samples of [from, to) and answers
// whether it delivered audio. Called on the engine's threads once per block: never allocates or locks.
class IAudioPlaybackStream {
public:
    virtual ~IAudioPlaybackStream() = default;
    virtual bool render(int64_t from, int64_t to, int16_t channels, float** buffers) = 0;
};
