#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"

// The transport's tempo in quarter notes per minute: 1.0 to 300.0, 120.0 at first, shown with two
// decimals. A tempo outside the range is clamped; one that is not a number changes nothing.
//
// Reference counted; the user-interface thread.
class TTempoValue : public UValue {
    CM_DECLARE_CLASS(TTempoValue, UValue)
public:
    static constexpr float kMinTempo = 1.0f;
    static constexpr float kMaxTempo = 300.0f;
    static constexpr float kDefaultTempo = 120.0f;
    static constexpr int32_t kPrecision = 2;

    TTempoValue();
    TTempoValue(const TTempoValue& other) = default;

    float getTempo() const { return m_tempo; }
    // Clamped; changed (1) when the number differs.
    void setTempo(float tempo);

    void setValue(int32_t value) override { setTempo(static_cast<float>(value)); }
    int32_t getValue() const override { return static_cast<int32_t>(m_tempo); }
    int32_t getMin() const override { return static_cast<int32_t>(kMinTempo); }
    int32_t getMax() const override { return static_cast<int32_t>(kMaxTempo); }
    void setMin(int32_t minimum) override { (void)minimum; }
    void setMax(int32_t maximum) override { (void)maximum; }
    float getValueFloat() override { return m_tempo; }
    void setValueFloat(float value, bool send) override;
    float getMinFloat() override { return kMinTempo; }
    float getMaxFloat() override { return kMaxTempo; }
    int32_t getValueType() override { return 2; }
    void toString(Orvantide::String& text) const override;
    // A number (a decimal point or comma); text without one changes nothing. Sent.
    void setString(const char* text) override;

private:
    float m_tempo = kDefaultTempo;
};
