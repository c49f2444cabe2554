#pragma once

#include <cstdint>

#include "foundation/object/cmidlink.h"

class IWakeup;

// A periodic call that a player or generator registered with the transport engine
// (TGTransport::addTask). The engine's scheduler owns it and changes it under its lock; the caller
// keeps a TTaskHandle for setTaskInterval and removeTask.
class TTask : public CmIDLink {
    CM_DECLARE_CLASS(TTask, CmIDLink)

public:
    enum class Kind : int32_t { kTicks = 0, kSeconds = 1 };

    TTask() = default;
    TTask(IWakeup* target, int32_t tag, Kind kind, double interval, bool clockTime)
        : m_target(target), m_tag(tag), m_kind(kind), m_interval(interval), m_clockTime(clockTime)
    {
    }
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    IWakeup* getTarget() const { return m_target; }
    int32_t getTag() const { return m_tag; }
    // Ticks: due times fired against the musical position.
    Kind getKind() const { return m_kind; }
    double getDueTime() const { return m_dueTime; }
    double getInterval() const { return m_interval; }
    bool isClockTime() const { return m_clockTime; }

private:
    friend class TTransportScheduler;

    IWakeup* m_target = nullptr;
    int32_t m_tag = 0;
    Kind m_kind = Kind::kSeconds;
    double m_dueTime = 0.0;
    double m_interval = 1.0;
    bool m_clockTime = false;
    uint64_t m_id = 0;
};
