#pragma once

#include <cstdint>

#include "transport/time/ttime.h"
#include "transport/time/ttimevaluebase.h"

// A length that the user sees and types, held as a start and an end in one domain; the value shows
// end - start. In bars and beats the length is counted in the signature of the earlier time's bar,
// bar by bar, beat by beat; typed lengths move the end. Its UValue number is not tied to the times.
// Always a duration (the option is set by every constructor).
//
// Reference counted; the user-interface thread.
class TDiffTimeValue : public TTimeValueBase {
    CM_DECLARE_CLASS(TDiffTimeValue, TTimeValueBase)
public:
    // 0.0 to 0.0 s.
    TDiffTimeValue();
    TDiffTimeValue(const TTimeDomain& domain, double start, double end);
    // The end is kept in the start's domain.
    TDiffTimeValue(const TTime& start, const TTime& end);
    TDiffTimeValue(const TDiffTimeValue& other);

    // Nothing when both equal the held times; otherwise both are taken into the held domain.
    void setTimes(const TTime& start, const TTime& end);
    void getTimes(TTime& start, TTime& end) const;
    // In own units.
    void setValues(double start, double end);
    const TTime& getStart() const { return m_start; }
    const TTime& getEnd() const { return m_end; }
    void setDomain(const TTimeDomain& domain);

    TTimeDomain getDomain() const override { return m_start.getDomain(); }
    void toFields(TTimeFields& out) const override;
    // A musical length without a signature track changes nothing.
    void fromFields(const TTimeFields& fields, bool sendChange) override;

    // The end by 480 ticks (musical), 0.001 s (seconds) or one unit; sent and announced.
    void decrement() override;
    void increment() override;

private:
    void musicalToFields(TTimeFields& out) const;
    bool musicalFromFields(const TTimeFields& fields);
    void moveEnd(int32_t direction);

    TTime m_start;
    TTime m_end;
};
