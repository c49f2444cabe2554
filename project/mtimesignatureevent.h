#pragma once

#include <cstdint>

#include "project/msignatureobject.h"
#include "project/mevent.h"

// The score's subdivision of a signature: stored, copied and swapped as a unit, not read by the bar
// arithmetic.
struct SignatureSubdivision {
    int16_t subNumerator1 = 0;
    int16_t subNumerator2 = 0;
    int16_t subNumerator3 = 0;
    uint16_t flags = 0;

    bool operator==(const SignatureSubdivision&) const = default;
};

// One time signature of a signature track: numerator and denominator from a whole-tick position on.
// Setting the position sets flags 0x10 and 0x08 at 0 (the first signature stays) and clears them
// elsewhere. A numerator below 1 or a denominator below 0 or above 1920 would give a bar or beat of
// no ticks: setters and readers refuse them. User-interface thread; converting threads read only the
// track's published maps.
class MTimeSignatureEvent : public MEvent, public Orvantide::ISignatureObject {
    CM_DECLARE_CLASS(MTimeSignatureEvent, MEvent)
public:
    // Position 0, all values 0.
    MTimeSignatureEvent() = default;
    // The caller passes a valid signature (see MSignatureMap::isValidSignature).
    MTimeSignatureEvent(int64_t position, int16_t numerator, int16_t denominator);
    MTimeSignatureEvent(const MTimeSignatureEvent& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // x + 0.5 truncated toward zero.
    void setStart(double position) override;
    double getStart() const override { return static_cast<double>(m_position); }
    void setLength(double length) override { (void)length; }
    double getLength() const override { return 0.0; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }

    int64_t getPosition() const { return m_position; }
    void setPosition(int64_t position);
    int16_t getNumerator() const { return m_numerator; }
    int16_t getDenominator() const { return m_denominator; }
    // False, and nothing changes, for a signature that gives no bar. Tells the signature node, which
    // publishes a new map; later signatures are not moved (the signature command does that).
    bool setSignature(int16_t numerator, int16_t denominator);
    const SignatureSubdivision& getSubdivision() const { return m_subdivision; }
    void setSubdivision(const SignatureSubdivision& subdivision) { m_subdivision = subdivision; }
    // Bar length in ticks.
    int64_t getBarLength() const;

    // ---- Orvantide::ISignatureObject
    int16_t getNumerator() override { return m_numerator; }
    int16_t getDenominator() override { return m_denominator; }
    // Changes the event at once: the project edit that takes commands is not there yet.
    Orvantide::tresult setSignature(Orvantide::FUnknown* context, int16_t numerator, int16_t denominator,
                                    Orvantide::FUnknown* edit) override;

    // "Position", "Numerator", "Denominator", and "SubNumerator1..3", "Flags" when not 0. Reading
    // refuses (false, the event unchanged) a signature that gives no bar.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int64_t m_position = 0;
    int16_t m_numerator = 0;
    int16_t m_denominator = 0;
    SignatureSubdivision m_subdivision;
    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the event
};
