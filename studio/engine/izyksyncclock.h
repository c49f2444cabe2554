#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A clock the engine's process timer follows while a synchronisation source leads: asked every
// block on the audio thread, so implementations neither lock nor allocate.
class ISyncClock : public FUnknown {
public:
    // In the timer's starting state: true and the project sample position to continue from for the
    // block at samplePosition, or false with out untouched.
    virtual bool getSyncPosition(int64_t samplePosition, int64_t* out) = 0;
    // Every block while playing: true sends the timer back to its starting state.
    virtual bool isResyncPending() = 0;
    virtual bool needsReset() = 0;

    static const TUID iid; // 9359BB26 705F45CE 9D679445 3B6312CB

protected:
    ~ISyncClock() = default;
};

// Called by the process timer once per audio block, on the audio thread.
class IClockReceiver {
public:
    virtual void onClock(int64_t blockPosition, int64_t transportPosition, bool running) = 0;

protected:
    ~IClockReceiver() = default;
};

} // namespace Orvantide
