#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"
#include "transport/time/itempotrack.h"

class TTempoTab;

// A self-contained tempo map without a project: a default tempo and an ordered list of tempo points,
// each a jump or the start of a linear ramp to the next. Audio warping builds one and converts
// through it. Build it on one thread; afterwards conversions may run on any number of threads while
// nothing changes it.
class TLocalTempoTrack : public CmObject, public Orvantide::ITempoTrack {
    CM_DECLARE_CLASS(TLocalTempoTrack, CmObject)
public:
    TLocalTempoTrack();
    // Same fixed mode, tempo and points (copied).
    TLocalTempoTrack(const TLocalTempoTrack& other);
    TLocalTempoTrack& operator=(const TLocalTempoTrack&) = delete;

    // Ignores 0 (and any tempo that is not a finite positive number).
    virtual void setDefaultTempo(float tempo);
    // More than one point.
    virtual bool hasTempoChanges() const;
    // Inserts the point at its place by ticks (after equal ones); the track takes over the caller's
    // reference. False, and the point released, for null or a point whose fields are not finite or
    // whose seconds per beat is not positive.
    bool addTempoPoint(TTempoTab* point);
    int32_t countPoints() const { return m_points.count(); }
    const TTempoTab* pointAt(int32_t index) const;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    float getTempoAtTicks(double ticks) override;
    float getTempoAtSeconds(double seconds) override;
    double secondsToTicks(double seconds) override;
    double ticksToSeconds(double ticks) override;
    void setFixedTempo(float tempo) override { setDefaultTempo(tempo); }
    float getFixedTempo() override { return m_tempo; }
    void setFixedMode(bool fixed) override { m_fixedMode = fixed; }
    bool isFixedMode() override { return m_fixedMode; }
    bool isTempoMapModified() override { return false; }

private:
    bool m_fixedMode = false;
    float m_tempo = 120.0f;
    CmArray m_points; // of TTempoTab, ordered by ticks
};
