#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "transport/time/ttimedomain.h"

// A position, length or locator: a 64-bit float value in the units of its domain. The one time type
// that the program passes around; operations between times of different domains convert the other
// time into this one's domain first.
//
// Reference counted (created with a count of 1) but usually held by value; no locking: one thread at
// a time, copied between threads. No operation of its own is virtual.
class TTime : public CmObject {
    CM_DECLARE_CLASS(TTime, CmObject)
public:
    static constexpr int32_t kFieldCount = 7;

    TTime() = default;
    TTime(const TTimeDomain& domain, double value) : m_value(value), m_domain(domain) {}
    TTime(Orvantide::ITempoTrack* tempoTrack, Orvantide::ISignatureTrack* signatureTrack, double value);
    // A linear domain as TTimeDomain (format, sampleRate) makes it.
    TTime(TTimeDomain::Format format, double sampleRate, double value);
    // The other time's instant expressed in the new domain.
    TTime(const TTimeDomain& domain, const TTime& other);
    TTime(TTimeDomain::Format format, double sampleRate, const TTime& other);
    TTime(const TTime& other) : CmObject(other), m_value(other.m_value), m_domain(other.m_domain) {}
    TTime& operator=(const TTime& other);

    double getValue() const { return m_value; }
    void setValue(double value) { m_value = value; }
    const TTimeDomain& getDomain() const { return m_domain; }
    // Adopts the domain and keeps the number (a different instant); see changeDomain.
    void setDomain(const TTimeDomain& domain) { m_domain = domain; }

    double getValueIn(const TTimeDomain& domain) const { return m_domain.convert(domain, m_value); }
    double getSeconds() const { return m_domain.convert(gSecondsDomain, m_value); }
    // Same instant, new unit.
    void changeDomain(const TTimeDomain& domain);

    // The other's instant in this domain; answers the new value.
    double setTime(const TTime& other);
    double add(const TTime& delta);
    double subtract(const TTime& delta);
    // Nothing stored.
    double plus(const TTime& other) const { return m_value + other.getValueIn(m_domain); }
    double distanceFrom(const TTime& other) const { return m_value - other.getValueIn(m_domain); }

    // The other converted into this domain; a comparison with NaN is false.
    bool operator==(const TTime& other) const { return m_value == other.getValueIn(m_domain); }
    bool operator!=(const TTime& other) const { return !(*this == other); }
    bool operator<(const TTime& other) const { return m_value < other.getValueIn(m_domain); }
    bool operator>(const TTime& other) const { return m_value > other.getValueIn(m_domain); }
    bool operator<=(const TTime& other) const { return m_value <= other.getValueIn(m_domain); }
    bool operator>=(const TTime& other) const { return m_value >= other.getValueIn(m_domain); }

    // The display fields of this time in its own domain. The sign travels on the first field that is
    // not 0 (a negative position in seconds has a negative day count), so that fromFields gives the
    // same time back. False, and the fields zeroed, when the time cannot be split (not finite, too
    // large, a musical domain without a signature track).
    [[nodiscard]] bool toFields(int64_t fields[kFieldCount]) const;
    // The value that the fields give in this time's domain, read as toFields writes them; this time is
    // not changed. False, and value untouched, when they give no finite value.
    [[nodiscard]] bool fromFields(const int64_t fields[kFieldCount], double& value) const;

    // "Time" and the domain as "Domain".
    bool storeAttributes(FAttributes& attributes) override;
    // "Time" is left as it is when absent; answers the domain's result.
    bool restoreAttributes(FAttributes& attributes) override;
    // float64 value, then the domain.
    bool writeObject(FObjectArchiveBase& archive) override;
    // False, and nothing changed, for a malformed record. True when it was read, even when a musical
    // domain fell back to seconds for want of its tracks (getDomain tells).
    bool readObject(FObjectArchiveBase& archive) override;

private:
    double m_value = 0.0;
    TTimeDomain m_domain;
};
