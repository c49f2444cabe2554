#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"

// Where a block lies on the project's timeline, as plug-ins and ReWire applications are handed it:
// the record's layout is fixed (doubles aligned to 8 bytes, 4 bytes of padding after the state).
// The root keeps the record of the running block; operators copy it, advanced into the block.
struct ZykProcessContext {
    enum State : uint32_t {
        kPlaying = 0x2,
        kCycleActive = 0x4,
        kRecording = 0x8,
        kSystemTimeValid = 0x100,
        kMusicalPositionValid = 0x200,
        kTempoValid = 0x400,
        kBarStartValid = 0x800,
        kCycleValid = 0x1000,
        kSignatureValid = 0x2000,
        kTimeCodeValid = 0x4000,
        kClockValid = 0x8000,
    };

    uint32_t state = 0;
    double sampleRate = 0.0;
    int64_t projectTime = 0;      // frames
    int64_t systemTime = 0;       // nanoseconds
    int64_t continuousTime = 0;   // frames
    double musicalPosition = 0.0; // quarter notes
    double barStart = 0.0;        // quarter notes
    double cycleStart = 0.0;      // quarter notes
    double cycleEnd = 0.0;        // quarter notes
    double tempo = 0.0;           // beats per minute
    int32_t numerator = 0;
    int32_t denominator = 0;
    int32_t reserved = 0;
    int32_t timeCodeOffset = 0; // subframes
    uint32_t framesPerSecond = 0;
    uint32_t frameRateFlags = 0;
    int32_t samplesToNextClock = 0;

    // The record moved on by seconds while playing: the musical position by the tempo, the bar start
    // by one bar (numerator x 4 / denominator quarter notes) at most, the project time by whole
    // frames. Stopped, or by 0, it stays as it is.
    void advance(double seconds);
    // MIDI clock falls every 20 ticks (24 per quarter note): the distance in frames from
    // projectTime back to the last clock at or before the tick position (zero or negative).
    static int32_t samplesToClock(Orvantide::ITempoTrack& tempo, double ticks, double sampleRate, int64_t projectTime);
};

// What the block context is made from, as the user interface last published it. The tracks are
// held; their conversions may be called from any thread.
struct ZykContextInputs {
    Orvantide::IPtr<Orvantide::ITempoTrack> tempo;
    Orvantide::IPtr<Orvantide::ISignatureTrack> signature;
    double sampleRate = 0.0;
    bool playing = false;
    bool recording = false;
    bool cycleActive = false;
    double cycleStartSeconds = 0.0;
    double cycleEndSeconds = 0.0;
    double framesPerSecond = 25.0;
    bool dropFrame = false;
    bool pullDown = false;
    double timeCodeOffsetFrames = 0.0;
};

// The published inputs and the record made from them per block. The user interface publishes a
// whole new set of inputs; the block thread reads the latest set without a lock and never sees one
// half-written or released under it.
class ZykContextProvider {
public:
    // User-interface thread.
    void publish(const ZykContextInputs& inputs);
    // Block thread: the record for a block at projectTime frames. False, with the record as it was,
    // when no tempo track was published.
    bool updateContext(int64_t projectTime, int64_t systemTime, bool engineTimeValid);
    const ZykProcessContext& getContext() const { return m_context; }

private:
    static constexpr int32_t kSlots = 3;
    ZykContextInputs m_slots[kSlots];
    std::atomic<int32_t> m_current{-1};
    std::atomic<int32_t> m_reading{-1};
    ZykProcessContext m_context;
};

static_assert(offsetof(ZykProcessContext, sampleRate) == 8);
static_assert(offsetof(ZykProcessContext, musicalPosition) == 40);
static_assert(offsetof(ZykProcessContext, tempo) == 72);
static_assert(offsetof(ZykProcessContext, numerator) == 80);
static_assert(offsetof(ZykProcessContext, samplesToNextClock) == 104);

// The map from the engine's continuous time to project time that a running cycle makes: project
// slices, each played at an offset. A ring of five maps lets one thread publish a new map while
// engine threads read the current one without a lock.
//
// Threads: publish on one thread (the preload's); map on the engine threads.
class ZykCycleMaps {
public:
    static constexpr int32_t kMaps = 5;
    struct Slice {
        double start; // project seconds
        double end;
        double offset; // engine time minus project time
    };

    // Fills the next map of the ring and makes it the current one; false (nothing changes) while a
    // reader is mapping.
    bool publish(const std::vector<Slice>& slices);
    // Engine seconds to project seconds: through the first slice that holds the time; unchanged
    // outside every slice or without a map.
    double mapToProject(double seconds);

private:
    std::vector<Slice> m_maps[kMaps];
    std::atomic<int32_t> m_current{-1};
    std::atomic<bool> m_mapping{false};
};
