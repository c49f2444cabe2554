#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"
#include "transport/time/ttimedomain.h"

// A display domain chosen from a list, as menus and the transport device offer it: bars and beats,
// seconds, six timecode rates and samples. The UValue number is the list index of the held domain's
// code. Bars take the transport's project domain, samples the transport's sample rate.
//
// Reference counted; the user-interface thread.
class TTimeDomainValue : public UValue {
    CM_DECLARE_CLASS(TTimeDomainValue, UValue)
public:
    static constexpr int32_t kEntryCount = 9;

    // Seconds.
    TTimeDomainValue();
    TTimeDomainValue(TTimeDomain::Format format, double sampleRate);
    explicit TTimeDomainValue(const TTimeDomain& domain);
    TTimeDomainValue(const TTimeDomainValue& other);

    virtual TTimeDomain getDomain();
    // Replaced and announced (changed 1) only when it differs from the held one.
    void setDomain(const TTimeDomain& domain);
    // setDomain, then sendChange.
    void commitDomain(const TTimeDomain& domain);
    // 0: the transport's project domain; 10: samples at the transport's sample rate; others linear.
    void setFormat(TTimeDomain::Format format);
    TTimeDomain::Format getFormat() const { return m_domain.getFormat(); }

    // The list: index of a code (codes without an entry of their own map past the list) and back.
    static int32_t indexOfFormat(TTimeDomain::Format format);
    static TTimeDomain::Format formatOfIndex(int32_t index);

    // The index, clamped to the list.
    void setValue(int32_t index) override;
    int32_t getValue() const override;
    int32_t getMin() const override { return 0; }
    int32_t getMax() const override { return kEntryCount - 1; }
    void setMin(int32_t minimum) override { (void)minimum; }
    void setMax(int32_t maximum) override { (void)maximum; }
    // The format's name.
    void toString(Orvantide::String& text) const override;
    // An entry's exact name selects it (and is sent); any other text changes nothing.
    void setString(const char* text) override;

protected:
    TTimeDomain m_domain;
};
