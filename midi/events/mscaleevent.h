#pragma once

#include <cstdint>

#include "midi/events/mmidinote.h"

// A scale placed like a note in a MIDI part (status 22, no MIDI meaning): the root as a pitch class
// and the pattern word of one of the program's scales. Named after the scale whose word it holds.
// Stored after the base event's fields (without the note's length, offsets and release velocity):
// root and word as int32 (binary); "ScaleRoot" and "ScaleMask" after the note's keys (attributes).
class MScaleEvent : public MMidiNote {
    CM_DECLARE_CLASS(MScaleEvent, MMidiNote)
public:
    MScaleEvent() = default;
    MScaleEvent(const MScaleEvent& other) = default;

    int32_t getMidiStatus() const override { return kScaleStatus; }
    // The key of the scale's name; null when the word is none of the real scales'.
    const char* getKindName() const override;
    // Translated; null without a matching scale.
    const char* getName() const override;

    int32_t getScaleRoot() const { return m_scaleRoot; }
    void setScaleRoot(int32_t root) { m_scaleRoot = root; }
    int32_t getScaleMask() const { return m_scaleMask; }
    void setScaleMask(int32_t mask) { m_scaleMask = mask; }

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int32_t m_scaleRoot = 0;
    int32_t m_scaleMask = 0;
};
