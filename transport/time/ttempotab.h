#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// One point of a local tempo map: from here the tempo jumps to a new value or ramps linearly, in
// beats, to the next point. Ordered by ticks. One thread at a time.
class TTempoTab : public CmObject {
    CM_DECLARE_CLASS(TTempoTab, CmObject)
public:
    // The numbers tempo maps store.
    enum class Type : int32_t { kJump = 0, kRamp = 1 };

    TTempoTab() = default;
    TTempoTab(double ticks, double seconds, float secondsPerBeat, Type type)
        : m_secondsPerBeat(secondsPerBeat), m_seconds(seconds), m_ticks(ticks), m_type(type)
    {
    }
    TTempoTab(const TTempoTab& other) = default;

    float getSecondsPerBeat() const { return m_secondsPerBeat; }
    double getSeconds() const { return m_seconds; }
    double getTicks() const { return m_ticks; }
    Type getType() const { return m_type; }

    // 0 when every field is equal; otherwise 1 when the other's ticks are smaller, else -1.
    int32_t compare(const CmObject* other) const override;
    bool isEqual(const CmObject* other) const override { return compare(other) == 0; }

private:
    float m_secondsPerBeat = 0.5f; // 60 / tempo
    double m_seconds = 0.0;
    double m_ticks = 0.0;
    Type m_type = Type::kJump;
};
