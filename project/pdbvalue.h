#pragma once

#include "foundation/value/ufloatvalue.h"

// A level in decibels within a range, set from and read as a linear gain. A gain of 0 or below reads
// -1000 dB before the range limits it. User-interface thread.
class PDbValue : public UFloatValue {
    CM_DECLARE_CLASS(PDbValue, UFloatValue)
public:
    static constexpr double kSilentDb = -1000.0;

    PDbValue() : PDbValue(-60.0f, 24.0f) {}
    PDbValue(float minimumDb, float maximumDb);
    PDbValue(const PDbValue& other) = default;

    static double gainToDb(double gain);
    static double dbToGain(double db);

    void setGain(double gain) { setFloat(static_cast<float>(gainToDb(gain))); }
    double getGain() const { return dbToGain(getFloat()); }
};
