#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uvalue.h"
#include "studio/mixer/pmixergroupdbvalue.h"

// The observable values of an engine-bound mixer channel: its fader, pan, input gain and meters,
// as controls, automation and remote devices bind to them. Every volume conversion goes through
// the mixer's fader law (ZykLevelScale). All are made by class name. User-interface thread.

// A channel fader: positions 0 to 32767, unity at 25856, the top at gain 2. Group moves work in
// decibels of the fader's gain, anchored per member.
class ZYKVolumeValue : public PMixerGroupdBValue {
    CM_DECLARE_CLASS(ZYKVolumeValue, PMixerGroupdBValue)
public:
    static constexpr float kUnityPosition = 25856.0f;
    // While this flag is set the fader takes no typed text.
    static constexpr uint32_t kNoTextEntry = 0x20000;

    ZYKVolumeValue();
    ZYKVolumeValue(const ZYKVolumeValue& other) = default;

    virtual float getGain() const;
    // Sets, announces and sends the position for a gain (above 2 gives the top).
    virtual void setGain(float gain);
    // The group-move form: set and announced, not sent to the target.
    void setGainQuietly(float gain);

    double normalizedToDb(double normalized) const;
    double dbToNormalized(double dB) const;
    float normalizedToGain(float normalized) const;

    // Group moves: the anchor is the gain in dB (-200 at silence).
    void captureAnchor() override;
    void applyRelative(double delta) override;
    double relativeLevel() const override;
    double getReferenceDb() const { return m_referenceDb; }

    // One decibel up or down.
    void increment() override;
    void decrement() override;
    void setString(const char* text) override;
    // The gain in dB with one decimal, "-oo" at silence.
    void toString(Orvantide::String& text) const override;

protected:
    int32_t faderPosition() const;
    double faderPositionFor(float gain) const;

    double m_referenceDb = 0.0;
};

// A fader whose top can be moved above or below gain 2 while unity stays unity.
class ZYKVolumeValue2 : public ZYKVolumeValue {
    CM_DECLARE_CLASS(ZYKVolumeValue2, ZYKVolumeValue)
public:
    ZYKVolumeValue2() = default;
    ZYKVolumeValue2(const ZYKVolumeValue2& other) = default;

    // Must stay above 1; other values are ignored.
    void setMaxGain(float gain);
    float getMaxGain() const { return m_maxGain; }
    float getGain() const override;
    void setGain(float gain) override;

private:
    float m_maxGain = 2.0f;
};

// A pan position 0 to 32767, centre 16383.5. Mode 0 left/right, 1 front/rear, 2 top/bottom, 3
// left/right shown as the two channel levels in dB under the mixer's pan law.
class ZYKPanValue : public UFloatValue {
    CM_DECLARE_CLASS(ZYKPanValue, UFloatValue)
public:
    static constexpr float kCentre = 16383.5f;

    ZYKPanValue();
    ZYKPanValue(const ZYKPanValue& other) = default;

    void setPanMode(int32_t mode) { m_panMode = mode; }
    int32_t getPanMode() const { return m_panMode; }
    // The mixer's pan-law gain at the centre (0.5 to 1).
    void setCentreGain(float gain);
    float getCentreGain() const { return m_centreGain; }

    void toShortString(Orvantide::String& text, int32_t maxLength) const override;
    void toString(Orvantide::String& text) const override;
    void setString(const char* text) override;
    bool getFloatDefault(float* value) const override;

    // The left and right levels of mode 3 at a normalized position.
    void levelsAt(double normalized, double& left, double& right) const;

private:
    double normalizedPosition() const;

    int32_t m_panMode = 3;
    float m_centreGain = 0.70710677f;
};

// An input gain from 1/256 to 256 on a log scale, unity in the middle.
class ZYKInputGainValue : public UFloatValue {
    CM_DECLARE_CLASS(ZYKInputGainValue, UFloatValue)
public:
    ZYKInputGainValue();
    ZYKInputGainValue(const ZYKInputGainValue& other) = default;

    void setGain(float gain);
    float getGain() const;
    bool getFloatDefault(float* value) const override;
};

// A linear meter level 0 to 1, shown in dB.
class ZykMeterFloatValue : public UFloatValue {
    CM_DECLARE_CLASS(ZykMeterFloatValue, UFloatValue)
public:
    ZykMeterFloatValue() : UFloatValue(0.0f, 1.0f) {}
    ZykMeterFloatValue(const ZykMeterFloatValue& other) = default;

    double getDb() const;
    void toString(Orvantide::String& text) const override;
};

// A channel's meters: one level and one peak value per audio channel.
class ZykChannelMeterValue : public UValue {
    CM_DECLARE_CLASS(ZykChannelMeterValue, UValue)
public:
    static constexpr int32_t kLevelTag = 4009;
    static constexpr int32_t kPeakTag = 4010;

    ZykChannelMeterValue() = default;
    // Copies share the meter values.
    ZykChannelMeterValue(const ZykChannelMeterValue& other) = default;

    void setMeterMaximum(float maximum) { m_meterMaximum = maximum; }
    void setChannelCount(int32_t count);
    int32_t getChannelCount() const { return int32_t(m_levels.size()); }
    // Puts both values at index, appending when index is the count; other indices are ignored.
    void setChannelValues(int32_t index, ZykMeterFloatValue* level, ZykMeterFloatValue* peak);
    ZykMeterFloatValue* getLevel(int32_t index) const;
    ZykMeterFloatValue* getPeak(int32_t index) const;

private:
    std::vector<Orvantide::IPtr<ZykMeterFloatValue>> m_levels;
    std::vector<Orvantide::IPtr<ZykMeterFloatValue>> m_peaks;
    float m_meterMaximum = 1.0f;
};

// Stands for another value: its range and editing state are the linked value's, and steps move the
// linked value by 256.
class ZYKPanVolumeValue : public UValue {
    CM_DECLARE_CLASS(ZYKPanVolumeValue, UValue)
public:
    static constexpr int32_t kStep = 256;

    ZYKPanVolumeValue() = default;
    explicit ZYKPanVolumeValue(UValue* linked) { setLinked(linked); }
    ZYKPanVolumeValue(const ZYKPanVolumeValue& other) = default;

    void setLinked(UValue* linked) { m_linked = Orvantide::IPtr<UValue>::share(linked); }
    UValue* getLinked() const { return m_linked.get(); }

    int32_t getValue() const override;
    int32_t getMin() const override;
    int32_t getMax() const override;
    bool isEditing() const override;
    void increment() override;
    void decrement() override;

private:
    Orvantide::IPtr<UValue> m_linked;
};
