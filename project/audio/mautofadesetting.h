#pragma once

#include <cstdint>
#include <utility>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "project/minterpolator.h"

// The automatic fades that playback puts at the edges of audio events and where they overlap: which
// of them are on, their length in seconds and their four shapes. Held by the project root, by an
// audio track that overrides the project's, and as the program-wide default in the settings set
// "Auto Fade Settings" (key "Set"). User-interface thread.
class MAutoFadeSetting : public CmObject {
    CM_DECLARE_CLASS(MAutoFadeSetting, CmObject)
public:
    static constexpr const char* kSettingsSection = "Auto Fade Settings";
    static constexpr const char* kSettingsKey = "Set";

    // Flags 0, length 0.01 s, no curves.
    MAutoFadeSetting() = default;
    // Copies of the other's curves.
    MAutoFadeSetting(const MAutoFadeSetting& other);
    MAutoFadeSetting& operator=(const MAutoFadeSetting&) = delete;
    ~MAutoFadeSetting() override;

    uint16_t getAutoFadeFlags() const { return m_autoFadeFlags; }
    void setAutoFadeFlags(uint16_t flags) { m_autoFadeFlags = flags; }
    double getFadeLength() const { return m_fadeLength; }
    void setFadeLength(double seconds) { m_fadeLength = seconds; }

    // Borrowed; null when absent.
    MInterpolator* getFadeInCurve() const { return m_fadeInCurve.get(); }
    MInterpolator* getFadeOutCurve() const { return m_fadeOutCurve.get(); }
    MInterpolator* getCrossfadeInCurve() const { return m_crossfadeInCurve.get(); }
    MInterpolator* getCrossfadeOutCurve() const { return m_crossfadeOutCurve.get(); }
    // Each takes the curve over (null removes); giving the present curve again changes nothing.
    void setFadeInCurve(Orvantide::IPtr<MInterpolator> curve)
    {
        replaceCurve(m_fadeInCurve, std::move(curve));
    }
    void setFadeOutCurve(Orvantide::IPtr<MInterpolator> curve)
    {
        replaceCurve(m_fadeOutCurve, std::move(curve));
    }
    void setCrossfadeInCurve(Orvantide::IPtr<MInterpolator> curve)
    {
        replaceCurve(m_crossfadeInCurve, std::move(curve));
    }
    void setCrossfadeOutCurve(Orvantide::IPtr<MInterpolator> curve)
    {
        replaceCurve(m_crossfadeOutCurve, std::move(curve));
    }

    // Same flags and length; each curve absent on both sides or present and equal on both.
    bool isEqual(const CmObject* other) const override;

    // Stores a copy as the program-wide default; false, nothing stored, when a curve is missing.
    bool saveAsDefault() const;
    // The stored default (a copy for the caller when copy is set, else the stored object, borrowed
    // through the holder); empty when none is stored.
    [[nodiscard]] static Orvantide::IPtr<MAutoFadeSetting> getDefaultAutoFadeSetting(bool copy);
    // The start-up step: a settings set without values gets the factory default (straight ramps of
    // length 1 for all four shapes, flags 0, 0.01 s). True.
    static bool installFactoryDefault();

    // Flags (16 bits), length, then fade-in, fade-out, crossfade-in and crossfade-out (each may be
    // null). Attributes: "Flags", "Fade Length", "FadeIn Curve", "FadeOut Curve", "Crossfade In
    // Curve", "Crossfade Out Curve"; absent curves read as none.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    static void replaceCurve(Orvantide::IPtr<MInterpolator>& slot, Orvantide::IPtr<MInterpolator> curve)
    {
        if (slot.get() != curve.get())
            slot = std::move(curve);
    }

    uint16_t m_autoFadeFlags = 0;
    double m_fadeLength = 0.01;
    Orvantide::IPtr<MInterpolator> m_fadeInCurve;
    Orvantide::IPtr<MInterpolator> m_fadeOutCurve;
    Orvantide::IPtr<MInterpolator> m_crossfadeInCurve;
    Orvantide::IPtr<MInterpolator> m_crossfadeOutCurve;
};
