#pragma once

#include <cstdint>

#include "project/mevent.h"

// One time signature of a signature track: numerator and denominator from a whole-tick position on.
// Setting the position sets flags 0x10 and 0x08 at 0 (the first signature stays) and clears them
// elsewhere. The subdivision values the score reads come with the rest of the signature track.
// User-interface thread; converting threads read only the track's published maps.
class MTimeSignatureEvent : public MEvent {
    CM_DECLARE_CLASS(MTimeSignatureEvent, MEvent)
public:
    // Position 0, all values 0.
    MTimeSignatureEvent() = default;
    MTimeSignatureEvent(int64_t position, int16_t numerator, int16_t denominator);
    MTimeSignatureEvent(const MTimeSignatureEvent& other);

    // x + 0.5 truncated toward zero.
    void setStart(double position) override;
    double getStart() const override { return static_cast<double>(m_position); }
    void setLength(double length) override { (void)length; }
    double getLength() const override { return 0.0; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }

    int64_t getPosition() const { return m_position; }
    int16_t getNumerator() const { return m_numerator; }
    int16_t getDenominator() const { return m_denominator; }
    // Tells the signature node, which publishes a new map.
    void setSignature(int16_t numerator, int16_t denominator);

private:
    int64_t m_position = 0;
    int16_t m_numerator = 0;
    int16_t m_denominator = 0;
    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the event
};
