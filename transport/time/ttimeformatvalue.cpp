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

int32_t transportFrameFormat()
{
    const TGTransport* transport = TGTransport::instance();
    return transport ? transport->getFrameRateFormat() : TTimeDomain::kFrames25;
}

} // namespace

TTimeDomain TTimeFormatValue::getDomain()
{
    const int32_t format = m_domain.getFormat();
    if (isTimecodeFormat(format)) {
        const int32_t frameFormat = transportFrameFormat();
        if (frameFormat != format)
            (void)m_domain.setFormat(frameFormat, 1.0);
    }
    return m_domain;
}

void TTimeFormatValue::setValue(int32_t index)
{
    static constexpr int32_t kFormats[kFormatEntryCount] = {TTimeDomain::kMusical, TTimeDomain::kSeconds, -1,
                                                            TTimeDomain::kSamples};
    index = index < 0 ? 0 : (index >= kFormatEntryCount ? kFormatEntryCount - 1 : index);
    setFormat(index == kTimecodeEntry ? transportFrameFormat() : kFormats[index]);
}

int32_t TTimeFormatValue::getValue() const
{
    const int32_t format = m_domain.getFormat();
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
    const int32_t format = m_domain.getFormat();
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
