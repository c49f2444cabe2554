#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"

class PMidiEvent;

// The MIDI effect framework's event capture: while active it keeps a copy of every event offered
// and the offering code sends that event no further (an effect is learning from the live stream).
// One global capture at most, installed by the effect framework (tests install their own).
// User-interface thread.
class PMidiEventCapture {
public:
    PMidiEventCapture() = default;
    ~PMidiEventCapture();
    PMidiEventCapture(const PMidiEventCapture&) = delete;
    PMidiEventCapture& operator=(const PMidiEventCapture&) = delete;

    // The global capture or null; set answers the one set before.
    static PMidiEventCapture* getGlobal();
    static PMidiEventCapture* setGlobal(PMidiEventCapture* capture);

    // Offers an event to the global capture: true when it was taken (copied); false without a
    // global capture or while it is inactive.
    static bool capture(const PMidiEvent& event);

    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    int32_t countCaptured() const { return static_cast<int32_t>(m_events.size()); }
    const PMidiEvent* getCaptured(int32_t index) const;
    void clear();

private:
    bool take(const PMidiEvent& event);

    bool m_active = false;
    std::vector<Orvantide::IPtr<PMidiEvent>> m_events;
};
