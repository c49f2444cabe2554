#include "transport/time/ttime.h"

#include <cstdint>
#include <limits>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "transport/time/ttimefields.h"

CM_REGISTER_CLASS(TTime, 0)
CM_REGISTER_PERSISTENT(TTime)

namespace {
constexpr const char* kTimeKey = "Time";
constexpr const char* kDomainKey = "Domain";
} // namespace

TTime::TTime(Orvantide::ITempoTrack* tempoTrack, Orvantide::ISignatureTrack* signatureTrack, double value)
    : m_value(value), m_domain(tempoTrack, signatureTrack)
{
}

TTime::TTime(TTimeDomain::Format format, double sampleRate, double value)
    : m_value(value), m_domain(format, sampleRate)
{
}

TTime::TTime(const TTimeDomain& domain, const TTime& other) : m_value(other.getValueIn(domain)), m_domain(domain)
{
}

TTime::TTime(TTimeDomain::Format format, double sampleRate, const TTime& other) : m_domain(format, sampleRate)
{
    m_value = other.getValueIn(m_domain);
}

TTime& TTime::operator=(const TTime& other)
{
    m_value = other.m_value;
    m_domain = other.m_domain;
    return *this;
}

void TTime::changeDomain(const TTimeDomain& domain)
{
    m_value = getValueIn(domain);
    m_domain = domain;
}

double TTime::setTime(const TTime& other)
{
    m_value = other.getValueIn(m_domain);
    return m_value;
}

double TTime::add(const TTime& delta)
{
    m_value += delta.getValueIn(m_domain);
    return m_value;
}

double TTime::subtract(const TTime& delta)
{
    m_value -= delta.getValueIn(m_domain);
    return m_value;
}

namespace {
bool signOnFirstNonZero(TTimeDomain::Format format)
{
    return format == TTimeDomain::kFilm16mm || format == TTimeDomain::kFilm35mm;
}
} // namespace

bool TTime::toFields(int64_t fields[kFieldCount]) const
{
    TTimeFields record(m_domain.getFormat());
    const bool ok = record.split(*this);
    for (int32_t i = 0; i < kFieldCount; ++i)
        fields[i] = ok ? record.getField(i) : 0;
    if (!ok)
        return false;
    // Fields are magnitudes; the sign would otherwise be lost and -1 s come back as 47:59:59.
    if (record.isNegative()) {
        for (int32_t i = 0; i < kFieldCount; ++i) {
            if (fields[i] != 0) {
                fields[i] = -fields[i];
                break;
            }
        }
    }
    return true;
}

bool TTime::fromFields(const int64_t fields[kFieldCount], double& value) const
{
    const TTimeDomain::Format format = m_domain.getFormat();
    TTimeFields record(format);
    int32_t signField = 0;
    if (signOnFirstNonZero(format))
        while (signField < kFieldCount - 1 && fields[signField] == 0)
            ++signField;
    for (int32_t i = 0; i < kFieldCount; ++i) {
        int64_t field = fields[i];
        if (i == signField && field < 0) {
            if (field == std::numeric_limits<int64_t>::min())
                return false;
            field = -field;
            record.setNegative(true);
        }
        record.setField(i, field);
    }
    TTime joined(*this);
    if (!record.join(joined))
        return false;
    value = joined.getValue();
    return true;
}

bool TTime::storeAttributes(FAttributes& attributes)
{
    (void)attributes.setDouble(kTimeKey, m_value);
    return m_domain.storeAttributes(attributes, kDomainKey);
}

bool TTime::restoreAttributes(FAttributes& attributes)
{
    double value = 0.0;
    if (attributes.getDouble(kTimeKey, value))
        m_value = value;
    return m_domain.restoreAttributes(attributes, kDomainKey);
}

bool TTime::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeDouble(m_value) && m_domain.writeObject(archive);
}

bool TTime::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    double value = 0.0;
    if (!stream || !stream->readDouble(value))
        return false;
    TTimeDomain domain;
    bool fellBack = false;
    // A musical domain whose tracks are missing falls back to seconds; the record was still read.
    if (!domain.readObject(archive, &fellBack) && !fellBack)
        return false;
    m_value = value;
    m_domain = domain;
    return true;
}
