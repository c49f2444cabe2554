#pragma once

#include <cstdint>

class CmObject;
class ZYKAudioStreamPlayer;

// What a stream player needs of the main mixer device and the engine, which stand above the project
// library and install one host at start-up. Called on the producer's or the user-interface thread,
// never on the engine's.
class IAudioStreamPlayerHost {
public:
    virtual ~IAudioStreamPlayerHost() = default;

    // The object whose change notices stop and close the players (the main mixer device), or null.
    virtual CmObject* getNotifier() = 0;
    // The gain of a mono source panned to the centre under the mixer's pan law.
    virtual float getMonoGain() = 0;
    // Frames between handing a frame to the engine and hearing it; 0 when a link is missing.
    virtual int64_t getOutputLatency() = 0;
    virtual double getSampleRate() = 0;
    // The engine's block in frames; 0 or less when the engine does not run.
    virtual int32_t getBlockSize() = 0;

    // Adds a track of the main mixer for the player; false when none was made or its engine operator
    // cannot play a stream.
    virtual bool addStreamTrack(ZYKAudioStreamPlayer* player) = 0;
    // Removes the player's track. When it returns, the engine no longer calls the player.
    virtual void removeStreamTrack(ZYKAudioStreamPlayer* player) = 0;
    // Nested suspension of the engine; returns once the engine is idle.
    virtual void suspendEngine() = 0;
    // Makes the player's track operator pull the player's fillBuffers (null detaches it).
    virtual void setPlaybackStream(ZYKAudioStreamPlayer* player) = 0;
    // Counts one resume that the engine performs later.
    virtual void requestResume() = 0;
};
