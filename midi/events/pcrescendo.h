#pragma once

#include <cstdint>

#include "midi/events/pmidievent.h"

// A running change of loudness handed along with MIDI events (status 96, no message of its own):
// the levels in percent at its start and end, and the range of the part it stands for, which the
// channel state chases when playback starts inside it. Reference counted; one thread at a time.
class PCrescendo : public PMidiEvent {
    CM_DECLARE_CLASS(PCrescendo, PMidiEvent)
public:
    static constexpr int32_t kStatus = 96;

    PCrescendo() : PCrescendo(100, 100) {}
    PCrescendo(int32_t startLevel, int32_t endLevel);
    PCrescendo(const PCrescendo& other) = default;

    int32_t getStartLevel() const { return m_startLevel; }
    int32_t getEndLevel() const { return m_endLevel; }
    void setLevels(int32_t startLevel, int32_t endLevel);
    // -1 while not set.
    double getRangeStart() const { return m_rangeStart; }
    double getRangeLength() const { return m_rangeLength; }
    void setRange(double start, double length);

    std::vector<uint8_t> toBytes() const override { return {}; }
    bool isEqual(const CmObject* other) const override;

protected:
    PMidiEvent* cloneRaw() const override { return new PCrescendo(*this); }

private:
    int32_t m_startLevel = 100;
    int32_t m_endLevel = 100;
    double m_rangeStart = -1.0;
    double m_rangeLength = -1.0;
};
