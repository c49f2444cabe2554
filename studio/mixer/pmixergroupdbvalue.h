#pragma once

#include "foundation/value/ufloatdefvalue.h"

// A level parameter of a mixer channel that takes part in mixer groups (value flag kOption2). Its
// normalized position n stands for the gain 2n: n = 0.5 is 0 dB and n = 1 is the top, +6.02 dB.
// Group moves are relative: every member remembers its level as an anchor, and a move by delta dB
// puts each member at its own anchor + delta, so members keep their offsets. A level below 1e-10
// counts as silence, anchored at -200 dB. The default is the maximum. User-interface thread.
class PMixerGroupdBValue : public UFloatDefValue {
    CM_DECLARE_CLASS(PMixerGroupdBValue, UFloatDefValue)
public:
    static constexpr double kTopdB = 6.0205999132;
    static constexpr double kSilencedB = -200.0;
    static constexpr float kSilence = 1e-10f;

    // Range 0..1.
    PMixerGroupdBValue();
    PMixerGroupdBValue(float minimum, float maximum);
    PMixerGroupdBValue(const PMixerGroupdBValue& other) = default;

    // The anchor becomes the current level.
    virtual void captureAnchor();
    // False, with the delta still possible, when anchor + delta would pass the top.
    virtual bool checkHeadroom(double delta, double& allowed) const;
    // Moves to anchor + delta dB, at most to the top.
    virtual void applyRelative(double delta);
    // The current level relative to the anchor.
    virtual double relativeLevel() const;

    double getAnchor() const { return m_anchor; }

    // "Value", "AnchorValue"; restoring sets the value last.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // float value, double anchor, double 0. Reading sets the value without sending, and captures the
    // anchor anew when the third number is not 0.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The older form channels meet in old files: an int32 level and two ignored doubles; the anchor
    // is captured from the level.
    [[nodiscard]] bool readLegacy(FObjectArchiveBase& archive);

private:
    // The normalized position, 0 for an empty range.
    double position() const;

    double m_anchor = 0.0;
};
