#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "platform/events.h"

// A framework timer: its target receives "Timer" with the object argument "Timer" every period.
// Identified by the display's timer number, which grows and is never reused, so a late event never
// reaches a newer timer. Made and removed through UController. UI thread.
class UTimer : public CmObject {
    CM_DECLARE_CLASS(UTimer, CmObject)
public:
    UTimer(CmObject* target = nullptr, int32_t tag = 0, int32_t periodMs = 0)
        : m_target(target), m_tag(tag), m_period(periodMs) {}

    CmObject* target() const { return m_target; }
    int32_t tag() const { return m_tag; }
    int32_t period() const { return m_period; }
    // 0 until started.
    platform::TimerId systemId() const { return m_systemId; }
    void setSystemId(platform::TimerId id) { m_systemId = id; }

private:
    CmObject* m_target;
    int32_t m_tag;
    int32_t m_period;
    platform::TimerId m_systemId = 0;
};
