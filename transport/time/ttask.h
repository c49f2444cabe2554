#pragma once

#include <cstdint>

#include "foundation/object/cmidlink.h"

class IWakeup;

// A periodic call that a player or generator registered with the transport engine
// (TGTransport::addTask). The engine owns it; the caller keeps the pointer as a handle for
// setTaskInterval and removeTask. Its fields belong to the engine and change under its lock.
class TTask : public CmIDLink {
    CM_DECLARE_CLASS(TTask, CmIDLink)

public:
    enum Kind : int32_t { kTicks = 0, kSeconds = 1 };

    TTask() = default;
    TTask(IWakeup* target, int32_t tag, int32_t kind, double interval, bool clockTime)
        : m_target(target), m_tag(tag), m_kind(kind), m_interval(interval), m_clockTime(clockTime)
    {
    }
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    IWakeup* getTarget() const { return m_target; }
    int32_t getTag() const { return m_tag; }
    // 0: due times in ticks, fired against the musical position; otherwise seconds.
    int32_t getKind() const { return m_kind; }
    double getDueTime() const { return m_dueTime; }
    double getInterval() const { return m_interval; }
    bool isClockTime() const { return m_clockTime; }

private:
    friend class TGTransport;

    IWakeup* m_target = nullptr;
    int32_t m_tag = 0;
    int32_t m_kind = kSeconds;
    double m_dueTime = 0.0;
    double m_interval = 1.0;
    bool m_clockTime = false;
    // Removed while its list was being fired: skipped, then deleted when the firing is over.
    bool m_removed = false;
};
