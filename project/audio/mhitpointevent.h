#pragma once

#include <cstdint>

#include "project/mevent.h"
#include "project/meventfilter.h"

// An attack point the sample editor found in an audio clip (a child of the clip), at a frame
// position from the clip's start, with the strength detection measured. The user locks a hitpoint
// (always used; the event's bit 0x4000) or disables it (never used; the muted bit). Its length is
// the distance to its Q-point, the loudest point of the attack, -1 stored when there is none.
class MHitPointEvent : public MEvent {
    CM_DECLARE_CLASS(MHitPointEvent, MEvent)
public:
    static constexpr uint16_t kExcluded = 0x0002; // dropped by an audio function
    static constexpr uint16_t kIncluded = 0x4000; // counts whatever the threshold
    static constexpr uint16_t kLockBit = 0x4000;  // of the event's flag word

    MHitPointEvent() = default;
    MHitPointEvent(int64_t position, float intensity, int32_t qPointOffset);
    MHitPointEvent(const MHitPointEvent& other) = default;

    void setStart(double position) override { m_position = position; }
    double getStart() const override { return m_position; }
    // Truncated to the Q-point offset; a negative length means none.
    void setLength(double length) override;
    double getLength() const override
    {
        return m_qPointOffset < 0 ? 0.0 : static_cast<double>(m_qPointOffset);
    }
    bool hasQPoint() const { return m_qPointOffset != -1; }

    // The measured intensity plus the user's adjustment unless raw.
    float getIntensity(bool raw) const { return raw ? m_intensity : m_intensity + m_adjustment; }
    void setIntensityAdjustment(float adjustment) { m_adjustment = adjustment; }
    uint16_t getHitpointFlags() const { return m_hitpointFlags; }
    void setHitpointFlags(uint16_t flags) { m_hitpointFlags = flags; }
    void clearHitpointFlags();
    bool isLocked() const { return (getFlags() & kLockBit) != 0; }
    // Muted, or excluded without the lock.
    bool isDisabled() const;
    // Locked, or included without the muted bit.
    bool isForced() const;
    void setLocked(bool locked);
    void setDisabled(bool disabled);

    // Position (float64), intensity (float32), flag word (32-bit), hitpoint flags (16-bit),
    // Q-point offset (int32); older class versions lack the last two.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    double m_position = 0.0;
    float m_intensity = 0.0f;
    float m_adjustment = 0.0f;
    int32_t m_qPointOffset = 0;
    uint16_t m_hitpointFlags = 0;
};

// Accepts the hitpoints that count at a threshold: not disabled, and forced or at least as strong
// as the threshold (adjustment included). -1 lets every enabled hitpoint pass.
class MValidHitPointFilter : public MEventFilter {
    CM_DECLARE_CLASS(MValidHitPointFilter, MEventFilter)
public:
    explicit MValidHitPointFilter(double threshold = -1.0) : m_threshold(threshold) {}
    MValidHitPointFilter(const MValidHitPointFilter& other) = default;

    bool accept(MEvent* event) override;

private:
    double m_threshold;
};
