#pragma once

#include "foundation/value/ufloatvalue.h"

// A continuous parameter of a mixer channel that takes part in mixer groups (marked with the value
// flag kOption2): a group copies its state to the same parameter of every other member. Keeps a scale
// that follows the value and a ratio for its owners. User-interface thread.
class PMixerGroupValue : public UFloatValue {
    CM_DECLARE_CLASS(PMixerGroupValue, UFloatValue)
public:
    // Range 0..1.
    PMixerGroupValue() = default;
    PMixerGroupValue(float minimum, float maximum);
    PMixerGroupValue(const PMixerGroupValue& other) = default;

    // Clamped; a change stores the value, recomputes the scale and tells the dependents.
    void setFloat(float value) override;
    // minimum + (maximum - minimum) * x.
    void setNormalized(float x) override;

    double getScale() const { return m_scale; }
    double getRatio() const { return m_ratio; }
    void setRatio(double ratio) { m_ratio = ratio; }

    // "Value", "Scale", "Ratio"; restoring sets the value last.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // float value, double scale, double ratio; reading sets the value last, without sending.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    double m_scale = 0.0;
    double m_ratio = 1.0;
};
