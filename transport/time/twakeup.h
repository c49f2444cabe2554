#pragma once

#include <cstdint>

#include "foundation/object/cmidlink.h"

class IWakeup;

// A call at one eternal time that a player registered with the transport engine
// (TGTransport::addWakeup): one-shot (removed after its call, and when the transport stops) or
// standing (called each time the running time passes it). The engine's scheduler owns it; the
// caller keeps a TWakeupHandle for removeWakeup.
class TWakeup : public CmIDLink {
    CM_DECLARE_CLASS(TWakeup, CmIDLink)

public:
    TWakeup() = default;
    TWakeup(IWakeup* target, int32_t tag, double time, bool oneShot)
        : m_target(target), m_tag(tag), m_time(time), m_oneShot(oneShot)
    {
    }
    TWakeup(const TWakeup&) = delete;
    TWakeup& operator=(const TWakeup&) = delete;

    IWakeup* getTarget() const { return m_target; }
    int32_t getTag() const { return m_tag; }
    double getTime() const { return m_time; }
    bool isOneShot() const { return m_oneShot; }

private:
    friend class TTransportScheduler;

    IWakeup* m_target = nullptr;
    int32_t m_tag = 0;
    double m_time = 0.0;
    bool m_oneShot = true;
    uint64_t m_id = 0;
};
