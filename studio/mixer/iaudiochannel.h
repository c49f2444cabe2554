#pragma once

#include <cstdint>

// What the mixer and the engine ask of an audio track's channel beyond the playback stream and the
// loader: its playback mode word, the channel count its track plays, and the mixer's flag bits.
class IAudioChannel {
public:
    virtual void setPlaybackMode(int32_t mode) = 0;
    virtual int32_t getTrackChannelCount() const = 0;
    // Bit 0x04 of the channel flags word (a drop-out is pending).
    virtual bool testFlag4() const = 0;

protected:
    ~IAudioChannel() = default;
};
