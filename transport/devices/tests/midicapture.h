#pragma once

// A MIDI port for tests that records what reaches it: each event's stamp, its bytes and sender.
// It stands in for a driver's output socket: it plays nothing, and dropEventsFrom takes back the
// recorded events of that sender stamped after the time set with setNow (those a driver would
// still hold). Thread-safe, so that generators on a timer thread can send into it.

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"

namespace midicapture {

struct Captured {
    double stamp = -1.0;
    std::vector<uint8_t> bytes;
    const CmObject* sender = nullptr;
};

class MidiCapturePort : public PMidiInput {
public:
    explicit MidiCapturePort(const char* name = "Capture", PDeviceNode* owner = nullptr)
        : PMidiInput(owner, name, nullptr, 0)
    {
    }

    bool sendDirect(PEvent* event) override
    {
        auto* midi = castTo<PMidiEvent>(event);
        if (!midi)
            return false;
        std::lock_guard lock(m_lock);
        m_events.push_back({midi->getTime(), midi->toBytes(), midi->getSender()});
        return true;
    }

    int32_t dropEventsFrom(const CmObject* sender) override
    {
        std::lock_guard lock(m_lock);
        const auto before = m_events.size();
        std::erase_if(m_events, [&](const Captured& c) { return c.sender == sender && c.stamp > m_now; });
        ++m_dropRequests;
        return static_cast<int32_t>(before - m_events.size());
    }

    void setNow(double now)
    {
        std::lock_guard lock(m_lock);
        m_now = now;
    }
    std::vector<Captured> events() const
    {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    std::vector<Captured> take()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_events, {});
    }
    int32_t dropRequests() const
    {
        std::lock_guard lock(m_lock);
        return m_dropRequests;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Captured> m_events;
    double m_now = -1.0;
    int32_t m_dropRequests = 0;
};

} // namespace midicapture
