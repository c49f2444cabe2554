#include "transport/time/ttimeformatvalue.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedisplayformats.h"

// The record names UValue as the parent, as stored class lists expect.
static CmClassInfo s_TTimeFormatValueClassInfo("TTimeFormatValue", UValue::ownClassInfo(),
                                               &cmCreate<TTimeFormatValue>,
                                               static_cast<uint16_t>(sizeof(TTimeFormatValue)), 0);
const CmClassInfo* TTimeFormatValue::ownClassInfo()
{
    return &s_TTimeFormatValueClassInfo;
}

namespace {

TranslatedText s_entryNames[TTimeFormatValue::kFormatEntryCount] = {
    {"Bars+Beats"}, {"Seconds"}, {"Timecode"}, {"Samples"}};

constexpr int32_t kTimecodeEntry = 2;

TTimeDomain::Format transportFrameFormat()
{
    const TGTransport* transport = TGTransport::instance();
    return transport ? transport->getFrameRateFormat() : TTimeDomain::kFrames25;
}

} // namespace

TTimeDomain TTimeFormatValue::getDomain()
{
    const TTimeDomain::Format format = m_domain.getFormat();
    if (isTimecodeFormat(format)) {
        const TTimeDomain::Format frameFormat = transportFrameFormat();
        if (frameFormat != format)
            (void)m_domain.setFormat(frameFormat, 1.0);
    }
    return m_domain;
}

void TTimeFormatValue::setValue(int32_t index)
{
    // The timecode entry stands for the transport's frame format, looked up when chosen.
    static constexpr TTimeDomain::Format kFormats[kFormatEntryCount] = {
        TTimeDomain::kMusical, TTimeDomain::kSeconds, TTimeDomain::kFrames25, TTimeDomain::kSamples};
    index = index < 0 ? 0 : (index >= kFormatEntryCount ? kFormatEntryCount - 1 : index);
    setFormat(index == kTimecodeEntry ? transportFrameFormat() : kFormats[index]);
}

int32_t TTimeFormatValue::getValue() const
{
    const TTimeDomain::Format format = m_domain.getFormat();
    if (isTimecodeFormat(format))
        return kTimecodeEntry;
    if (format == TTimeDomain::kMusical)
        return 0;
    if (format == TTimeDomain::kSamples)
        return 3;
    return 1;
}

void TTimeFormatValue::toString(Orvantide::String& text) const
{
    const TTimeDomain::Format format = m_domain.getFormat();
    text.assign(isTimecodeFormat(format) ? getTranslatedText(s_entryNames[kTimecodeEntry])
                                         : getTimeFormatName(format));
}

void TTimeFormatValue::setString(const char* text)
{
    if (!text)
        return;
    for (int32_t index = 0; index < kFormatEntryCount; ++index) {
        if (std::strcmp(text, getTranslatedText(s_entryNames[index])) == 0) {
            setValueAndSend(index);
            return;
        }
    }
}
