#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"

class AudioAccessStream;
class AudioStreamPlayer;

// Plays extracted CD audio (16-bit stereo at 44100 Hz) through an engine stream player. The grabber's
// worker writes; the user-interface thread asks the position and may stop the output, under the
// grabber's player lock.
class CDAudioPlayer {
public:
    // Makes the stream player for a channel count (one reference for the caller).
    using PlayerMaker = AudioStreamPlayer* (*)(int32_t channels);
    // Null goes back to the engine's player. Tests install a fake.
    static void setPlayerMaker(PlayerMaker maker);

    static constexpr int32_t kSampleRate = 44100;
    static constexpr int32_t kSectorsPerSecond = 75;
    static constexpr int32_t kBytesPerFrame = 4;

    // start: copy start in sectors from the track's first sector; length: sectors to play.
    CDAudioPlayer(int32_t start, int32_t length);
    ~CDAudioPlayer();
    CDAudioPlayer(const CDAudioPlayer&) = delete;
    CDAudioPlayer& operator=(const CDAudioPlayer&) = delete;

    // The player could be made and opened for writing.
    bool isOpen() const { return m_access != nullptr; }
    // Hands whole frames of the bytes to the player, trying at most 3 times more when nothing was
    // taken. False when frames were left over.
    bool write(size_t count, const uint8_t* bytes);
    // Sectors from the track's first sector to what is heard now. Counted in 64 bits: frames times 75
    // leaves 32 bits after ten minutes. Past the length the output stops and the length is used.
    int64_t position();
    void stopOutput();
    // Until everything written was played (at most 5 s).
    void waitUntilPlayed();

private:
    int32_t m_start;
    int32_t m_length;
    Orvantide::IPtr<AudioStreamPlayer> m_player;
    AudioAccessStream* m_access = nullptr;
    std::vector<float> m_floats;
};
