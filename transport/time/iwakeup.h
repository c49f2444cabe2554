#pragma once

#include <cstdint>

// What players and generators give the transport engine to be called at the times they asked for
// (periodic tasks and one-shot or standing wake-ups). Called on the engine's "Timer" thread, or on
// the offline renderer's thread in offline mode, with the engine lock held: an implementation may
// add or remove its own tasks and wake-ups from within the call, but must not wait for another
// thread that needs the engine.
class IWakeup {
public:
    // time: the due time the call stands for (seconds, ticks for musical tasks).
    virtual void wakeup(int32_t tag, double time) = 0;

protected:
    ~IWakeup() = default;
};
