#pragma once

#include <cstdint>

#include "foundation/value/ifloatvalue.h"
#include "foundation/value/uvalue.h"

// A 32-bit float within [minimum, maximum], shown with a number of decimals (4 at first; a negative
// count shows up to two, dropping trailing zeros). The integer operations see the state and bounds
// truncated toward zero. The minimum never exceeds the maximum. Components also see the decimals
// through Orvantide::IFloatValue. User-interface thread.
class UFloatValue : public UValue {
    CM_DECLARE_CLASS(UFloatValue, UValue)
public:
    // Range 0.0..1.0.
    UFloatValue();
    // The state starts at the minimum. A maximum below the minimum is raised to it.
    UFloatValue(float minimum, float maximum);
    UFloatValue(const UFloatValue& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // --- the float operations
    virtual float getFloat() const { return m_value; }
    // Clamped; dependents hear of a change.
    virtual void setFloat(float value);
    // Raised to the minimum, then lowered to the maximum; NaN gives the minimum.
    virtual float clampFloat(float value);
    // setFloat, then sendChange.
    virtual void setFloatNotify(float value);
    virtual bool getFloatDefault(float* value) const;
    virtual bool setFloatDefault(float value);

    void setDecimals(int32_t decimals) { m_decimals = decimals; }
    int32_t getDecimals() const { return m_decimals; }

    // --- UValue
    void setValue(int32_t value) override;
    int32_t getValue() const override;
    int32_t getMin() const override;
    int32_t getMax() const override;
    void setMin(int32_t minimum) override;
    void setMax(int32_t maximum) override;
    void setNormalized(float x) override;
    // One step of 0.1 (1 decimal), 0.01 (2 or a negative count) or 1.0; stored and sent.
    void decrement() override;
    void increment() override;
    // From another float or a fraction by its quotient, otherwise by its whole-number state.
    void copyValue(UValue* other) override;
    bool getDefault(int32_t* value) const override;
    bool setDefault(int32_t value) override;
    void toString(Orvantide::String& text) const override;
    // One 32-bit float in the archive's byte order; reading also sends the change.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Value" as a double; the bounds are not stored.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- the component interface's operations
    int32_t getValueType() override { return 2; }
    float getValueFloat() override { return getFloat(); }
    void setValueFloat(float value, bool send) override;
    float getMinFloat() override { return m_min; }
    float getMaxFloat() override { return m_max; }
    // NaN is ignored.
    void setMinFloat(float minimum) override;
    void setMaxFloat(float maximum) override;
    float getNormalized() override;
    // Arithmetic text entry on floats; stored and sent.
    void setString(const char* text) override;
    bool resetToDefault() override;
    bool getDefaultFloat(float* value) override { return getFloatDefault(value); }
    bool setDefaultFloat(float value) override { return setFloatDefault(value); }

    // The embedded Orvantide::IFloatValue part; no reference added.
    Orvantide::IFloatValue* getFloatInterface() { return &m_floatInterface; }

protected:
    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 1.0f;
    int32_t m_decimals = 4;

private:
    class FloatInterface final : public Orvantide::InnerInterface<Orvantide::IFloatValue> {
    public:
        explicit FloatInterface(UFloatValue* owner) : InnerInterface(*owner), m_owner(owner) {}
        void setDecimals(int32_t decimals) override { m_owner->setDecimals(decimals); }
        int32_t getDecimals() override { return m_owner->getDecimals(); }

    private:
        UFloatValue* m_owner;
    };

    FloatInterface m_floatInterface{this};
};
