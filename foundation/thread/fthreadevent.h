#pragma once

#include <cstdint>

#include "platform/sync.h"

// A signal between threads, created clear. Auto-reset (the default) lets one waiter through per
// set; manual-reset stays set until reset. Any thread.
class FThreadEvent {
public:
    explicit FThreadEvent(bool manualReset = false) : m_event(manualReset) {}
    FThreadEvent(const FThreadEvent&) = delete;
    FThreadEvent& operator=(const FThreadEvent&) = delete;

    void set() { m_event.set(); }
    void reset() { m_event.reset(); }
    // Releases the threads waiting at this moment (one for auto-reset) and leaves the event clear.
    void pulse() { m_event.pulse(); }
    void wait() { (void)m_event.wait(-1); }
    // False when the time ran out; a negative time waits without limit.
    [[nodiscard]] bool waitFor(int32_t milliseconds) { return m_event.wait(milliseconds); }

private:
    platform::Event m_event;
};
