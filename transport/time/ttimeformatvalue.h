#pragma once

#include <cstdint>

#include "transport/time/ttimedomainvalue.h"

// The coarser format choice of the transport panel: "Bars+Beats", "Seconds", "Timecode" (whatever
// frame rate the transport runs at) or "Samples". A value set to timecode always answers the
// transport's current frame format.
//
// Reference counted; the user-interface thread.
class TTimeFormatValue : public TTimeDomainValue {
    CM_DECLARE_CLASS(TTimeFormatValue, TTimeDomainValue)
public:
    static constexpr int32_t kFormatEntryCount = 4;

    TTimeFormatValue() = default;
    TTimeFormatValue(TTimeDomain::Format format, double sampleRate) : TTimeDomainValue(format, sampleRate) {}
    explicit TTimeFormatValue(const TTimeDomain& domain) : TTimeDomainValue(domain) {}
    TTimeFormatValue(const TTimeFormatValue& other) = default;

    // A timecode domain first follows the transport's frame format (silently).
    TTimeDomain getDomain() override;

    void setValue(int32_t index) override;
    int32_t getValue() const override;
    int32_t getMax() const override { return kFormatEntryCount - 1; }
    void toString(Orvantide::String& text) const override;
    void setString(const char* text) override;
};
