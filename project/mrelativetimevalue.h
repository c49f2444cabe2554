#pragma once

#include "foundation/value/ufloatvalue.h"

class MContext;
class MEvent;

// A length relative to an event (a fade measured from its start, mode 0, or back from its end, mode 1)
// in the event's data domain, shown in an editor's info line. Holds neither the event nor, unless
// asked to, the context; its controller detaches it before the event goes. User-interface thread.
class MRelativeTimeValue : public UFloatValue {
    CM_DECLARE_CLASS(MRelativeTimeValue, UFloatValue)
public:
    MRelativeTimeValue();
    MRelativeTimeValue(MEvent* event, MContext* context, int32_t mode, bool holdContext);
    MRelativeTimeValue(const MRelativeTimeValue&) = delete;
    MRelativeTimeValue& operator=(const MRelativeTimeValue&) = delete;
    ~MRelativeTimeValue() override;

    // Announces a change only when the length differs.
    void setLength(double length);
    double getLength() const { return getFloat(); }
    // One step is a hundredth of a second of the event's domain.
    void step(int32_t steps);
    void detach();

    MEvent* getEvent() const { return m_event; }
    int32_t getMode() const { return m_mode; }

private:
    MEvent* m_event = nullptr;
    MContext* m_context = nullptr; // referenced when held
    int32_t m_mode = 0;
    bool m_holdsContext = false;
};
