#pragma once

#include <cstdint>

// The party that can produce audio for any sample position: what a time buffer loads from. Not a
// component interface; the owner of the buffer implements it (the audio channel, the freeze player).
// Called on the preload and loader threads under the buffer's lock.
class IAudioLoader {
public:
    virtual ~IAudioLoader() = default;

    // Writes frames frames from position into the channels buffers. A result >= 0 is success; -1 a
    // failure that invalidates the buffer's content; any other negative value leaves the held range.
    virtual int32_t loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers) = 0;
    // Reloads the buffer when the audio it holds no longer matches the source; true when it did.
    virtual bool reloadIfStale(int64_t start, int64_t end) = 0;
    // Samples the preload adds to the engine position to find the range this loader's buffer holds.
    virtual int64_t getPositionOffset() { return 0; }
};
