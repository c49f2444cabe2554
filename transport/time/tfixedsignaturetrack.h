#pragma once

#include "foundation/object/cmobject.h"
#include "transport/time/isignaturetrack.h"

// One time signature from bar 0 on, for as long as no project's signature track is set: the
// transport and free-standing musical domains split ticks into bars through it. 4/4 unless set.
// Reference counted. Queries may run on any thread; the signature is set on one thread while nothing
// queries.
class TFixedSignatureTrack : public CmObject, public Orvantide::ISignatureTrack {
    CM_DECLARE_CLASS(TFixedSignatureTrack, CmObject)
public:
    TFixedSignatureTrack() = default;
    // An invalid signature gives 4/4.
    TFixedSignatureTrack(int32_t numerator, int32_t denominator);
    TFixedSignatureTrack(const TFixedSignatureTrack& other);

    // Numerator 1..64, denominator a power of two from 1 to 64; false and unchanged otherwise.
    [[nodiscard]] bool setSignature(int32_t numerator, int32_t denominator);
    int32_t getNumerator() const { return m_numerator; }
    int32_t getDenominator() const { return m_denominator; }
    int64_t beatTicks() const { return 1920 / m_denominator; }
    int64_t barTicks() const { return m_numerator * beatTicks(); }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    bool ticksToBars32(double ticks, Orvantide::BarPosition32* out) override;
    double barsToTicks32(int32_t bar, int32_t beat, double tick) override;
    void setSignatureAt32(int32_t position, int32_t numerator, int32_t denominator) override;
    int32_t snapToBar32(int32_t position, int32_t mode, int32_t threshold) override;
    bool isSignatureMapModified32() override { return false; }
    // False for a position that is not finite or beyond 64-bit ticks. Before 0 the fraction of a
    // position is added within the beat, as the project's signature track does.
    bool getBarPosition(double ticks, Orvantide::BarPosition* out) override;
    double barsToTicks(int64_t bar, int32_t beat, double tick) override;
    // Only a change at position 0 applies: there is one signature.
    void setSignatureAt(int64_t position, int32_t numerator, int32_t denominator) override;
    // The nearest bar line (a negative position gives 0); mode and threshold are not used.
    int64_t snapToBar(int64_t position, int32_t mode, int32_t threshold) override;
    bool isSignatureMapModified() override { return false; }

    // Numerator and denominator as int16 each / "Numerator", "Denominator", so that a stored musical
    // domain keeps its signature. Reading refuses a signature setSignature refuses.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int32_t m_numerator = 4;
    int32_t m_denominator = 4;
};
