#pragma once

#include <cstdint>

#include "foundation/value/ufloatvalue.h"

// The transport's tempo in quarter notes per minute: 1.0 to 300.0, 120.0 at first, shown with two
// decimals. A tempo outside the range is clamped; one that is not a number changes nothing.
//
// Reference counted; the user-interface thread.
class TTempoValue : public UFloatValue {
    CM_DECLARE_CLASS(TTempoValue, UFloatValue)
public:
    static constexpr float kMinTempo = 1.0f;
    static constexpr float kMaxTempo = 300.0f;
    static constexpr float kDefaultTempo = 120.0f;
    static constexpr int32_t kPrecision = 2;

    TTempoValue();
    TTempoValue(const TTempoValue& other) = default;

    float getTempo() const { return getFloat(); }
    void setTempo(float tempo) { setFloat(tempo); }

    // A float value takes NaN as its minimum; a tempo of 1 would be a wrong guess, so NaN is ignored.
    void setFloat(float value) override;
    // The float value's entry, except that text in which no number reads changes nothing rather
    // than dropping the tempo to its minimum.
    void setString(const char* text) override;
};
