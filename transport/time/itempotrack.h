#pragma once

#include <cmath>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A tempo map: converts between seconds and ticks (480 per quarter note). The project's tempo track
// implements it (in project/, registered as a host class under this identifier); the transport's
// own fixed-tempo tracks implement it below that layer. Components and plug-ins call it too, so the
// slot order is fixed.
//
// Conversions may be called from any thread at any time, the transport's timer thread included.
// A track that is a CmObject announces every change of its content with changed(1).
class ITempoTrack : public FUnknown {
public:
    // Tempo in quarter notes per minute at a position in ticks, and at a time in seconds.
    virtual float getTempoAtTicks(double ticks) = 0;
    virtual float getTempoAtSeconds(double seconds) = 0;
    virtual double secondsToTicks(double seconds) = 0;
    virtual double ticksToSeconds(double ticks) = 0;
    // The tempo used in fixed mode; a track may refuse a tempo it cannot use.
    virtual void setFixedTempo(float tempo) = 0;
    virtual float getFixedTempo() = 0;
    virtual void setFixedMode(bool fixed) = 0;
    virtual bool isFixedMode() = 0;
    // True when the map changed in a way that displays of bars must refresh.
    virtual bool isTempoMapModified() = 0;

    // A tempo a track can work with: finite and above zero.
    static bool isUsableTempo(float tempo) { return std::isfinite(tempo) && tempo > 0.0f; }

    static const TUID iid; // 0B690540 C24D11D5 BECC00A0 C9A636BC
};

} // namespace Orvantide
