#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A fraction kept exactly as made, never reduced: 1/2 and 2/4 are different values that compare as
// equal in size. Made by name it is 0/1. Stored as the attributes "Numerator" and "Denominator".
// A plain value; one thread at a time.
class CmRational : public CmObject {
    CM_DECLARE_CLASS(CmRational, CmObject)
public:
    CmRational() = default;
    CmRational(int64_t numerator, int64_t denominator) : m_numerator(numerator), m_denominator(denominator) {}
    CmRational(const CmRational& other) = default;
    CmRational& operator=(const CmRational& other) = default;

    int64_t getNumerator() const { return m_numerator; }
    int64_t getDenominator() const { return m_denominator; }

    // Both fields equal.
    bool equals(const CmRational& other) const
    {
        return m_numerator == other.m_numerator && m_denominator == other.m_denominator;
    }
    bool isEqual(const CmObject* other) const override;
    // Against another rational: 0 for equal fields, else the sign of the difference of the quotients
    // (0 when they are equal, as for 1/2 and 2/4).
    int32_t compare(const CmObject* other) const override;

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // True only when both were present; a missing "Numerator" leaves both unread.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int64_t m_numerator = 0;
    int64_t m_denominator = 1;
};
