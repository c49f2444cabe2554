#include "transport/time/ttimedomainvalue.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedisplayformats.h"

CM_REGISTER_CLASS(TTimeDomainValue, 0)

TTimeDomainValue::TTimeDomainValue()
{
    m_flags = kEnabled | kModeNumeric;
}

TTimeDomainValue::TTimeDomainValue(TTimeDomain::Format format, double sampleRate)
    : m_domain(format, sampleRate)
{
    m_flags = kEnabled | kModeNumeric;
}

TTimeDomainValue::TTimeDomainValue(const TTimeDomain& domain) : m_domain(domain)
{
    m_flags = kEnabled | kModeNumeric;
}

TTimeDomainValue::TTimeDomainValue(const TTimeDomainValue& other) : UValue(other), m_domain(other.m_domain) {}

TTimeDomain TTimeDomainValue::getDomain()
{
    return m_domain;
}

void TTimeDomainValue::setDomain(const TTimeDomain& domain)
{
    if (domain == m_domain)
        return;
    m_domain = domain;
    changed(kMessageChanged);
}

void TTimeDomainValue::commitDomain(const TTimeDomain& domain)
{
    setDomain(domain);
    sendChange();
}

void TTimeDomainValue::setFormat(TTimeDomain::Format format)
{
    const TGTransport* transport = TGTransport::instance();
    TTimeDomain domain;
    if (format == TTimeDomain::kMusical) {
        if (transport)
            domain = transport->getProjectDomain();
    } else if (!domain.setFormat(format, transport ? transport->getSampleRate() : 44100.0)) {
        return; // not a format code
    }
    setDomain(domain);
}

int32_t TTimeDomainValue::indexOfFormat(TTimeDomain::Format format)
{
    // The list leaves out samples and user frames; the codes around them keep their order.
    const int32_t code = static_cast<int32_t>(format);
    if (code < 0 || code >= TTimeDomain::kFormatCount)
        return -1;
    if (format <= TTimeDomain::kFilm35mm)
        return code;
    if (format <= TTimeDomain::kUserFrames)
        return code - 2;
    return code - 3;
}

TTimeDomain::Format TTimeDomainValue::formatOfIndex(int32_t index)
{
    if (index <= 0)
        return TTimeDomain::kMusical;
    if (index < kEntryCount - 1)
        return static_cast<TTimeDomain::Format>(index);
    return TTimeDomain::kSamples;
}

void TTimeDomainValue::setValue(int32_t index)
{
    setFormat(formatOfIndex(index));
}

int32_t TTimeDomainValue::getValue() const
{
    return indexOfFormat(m_domain.getFormat());
}

void TTimeDomainValue::toString(Orvantide::String& text) const
{
    text.assign(getTimeFormatName(m_domain.getFormat()));
}

void TTimeDomainValue::setString(const char* text)
{
    if (!text)
        return;
    for (int32_t index = 0; index < kEntryCount; ++index) {
        if (std::strcmp(text, getTimeFormatName(formatOfIndex(index))) == 0) {
            setValueAndSend(index);
            return;
        }
    }
}
