#pragma once

#include <utility>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "project/minterpolator.h"

class MEvent;

// The shape of an audio event's start (MFadeIn: gain 0 to 1) or end (MFadeOut: 1 to 0): a curve
// whose x axis is the fade's length in the event's data domain and whose y axis is the gain. A fade
// of length 0 parks its curve, so that a length given again brings the old shape back.
// Owned by its audio event; user-interface thread.
class MFade : public CmObject {
    CM_DECLARE_CLASS(MFade, CmObject)
public:
    // Takes over the caller's reference to the curve (null: no length).
    explicit MFade(MInterpolator* curve = nullptr);
    // Copies of the curves, the same splice.
    MFade(const MFade& other);
    ~MFade() override;

    // The curve's x maximum; 0 without a curve.
    double getLength() const;
    // Negative and non-finite lengths park the curve as 0 does.
    void setLength(double length);
    MInterpolator* getCurve() const { return m_curve.get(); }
    MInterpolator* getParkedCurve() const { return m_parked.get(); }
    // Takes over the caller's reference; the new curve takes the present curve's x range.
    void setCurve(MInterpolator* curve);
    double getSplice() const { return m_splice; }
    void setSplice(double splice) { m_splice = splice; }

    // The default shape of this kind of fade over 0 to length.
    virtual void setDefaultCurve(double length) = 0;
    // The clip position where the fade begins.
    virtual double getStartInClip(const MEvent& event) const = 0;

    // The curve, then the splice (absent in records of version 2 and below).
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Curve" only.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The settings of "Fade In Settings" / "Fade Out Settings": a copy of the stored curve, else a
    // straight ramp of length 1; lengths 0 when absent.
    [[nodiscard]] static Orvantide::IPtr<MInterpolator> getDefaultFadeInCurve();
    static void setDefaultFadeInCurve(const MInterpolator* curve);
    static double getDefaultFadeInLength();
    static void setDefaultFadeInLength(double length);
    [[nodiscard]] static Orvantide::IPtr<MInterpolator> getDefaultFadeOutCurve();
    static void setDefaultFadeOutCurve(const MInterpolator* curve);
    static double getDefaultFadeOutLength();
    static void setDefaultFadeOutLength(double length);
    [[nodiscard]] static Orvantide::IPtr<MInterpolator> makeFadeInRamp(double length);
    [[nodiscard]] static Orvantide::IPtr<MInterpolator> makeFadeOutRamp(double length);

protected:
    void takeDefault(Orvantide::IPtr<MInterpolator> curve, double length);

private:
    Orvantide::IPtr<MInterpolator> m_curve;
    Orvantide::IPtr<MInterpolator> m_parked;
    double m_splice = 0.5;
};

class MFadeIn : public MFade {
    CM_DECLARE_CLASS(MFadeIn, MFade)
public:
    using MFade::MFade;
    MFadeIn(const MFadeIn& other) = default;
    void setDefaultCurve(double length) override;
    // The event's offset.
    double getStartInClip(const MEvent& event) const override;
};

class MFadeOut : public MFade {
    CM_DECLARE_CLASS(MFadeOut, MFade)
public:
    using MFade::MFade;
    MFadeOut(const MFadeOut& other) = default;
    void setDefaultCurve(double length) override;
    // The event's offset plus its length minus the fade's length.
    double getStartInClip(const MEvent& event) const override;
};

// The crossfade record of old archives, read only while such an archive is converted: the earlier
// event's fade-out curve, the later event's fade-in curve and the later event.
class MCrossFade : public CmObject {
    CM_DECLARE_CLASS(MCrossFade, CmObject)
public:
    MCrossFade() = default;
    MCrossFade(const MCrossFade& other) = default;

    // Hands the curve over (the record no longer holds it).
    Orvantide::IPtr<MInterpolator> takeLeftCurve() { return std::move(m_left); }
    Orvantide::IPtr<MInterpolator> takeRightCurve() { return std::move(m_right); }
    CmObject* getLinkedEvent() const { return m_linked.get(); }

    // The two curves and the linked event; records before version 2 carry a spare word and an old
    // file reference, which are skipped. Never stored in the attribute form; restored from "Left
    // Curve", "Right Curve" and "Linked to".
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    Orvantide::IPtr<MInterpolator> m_left;
    Orvantide::IPtr<MInterpolator> m_right;
    Orvantide::IPtr<CmObject> m_linked; // an MAudioEvent
};
