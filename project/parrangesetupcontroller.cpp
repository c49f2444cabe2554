#include "project/parrangesetupcontroller.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/ustringlistvalue.h"
#include "project/mprojectlist.h"
#include "project/mprojectsetup.h"
#include "project/parrangement.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedisplayformats.h"
#include "transport/time/ttimedomainvalue.h"
#include "transport/time/ttimevalue.h"

CM_REGISTER_CLASS(TFrameRateValue, 0)

namespace {

// The dialog's pan-law list, and the code each entry stores.
const char* const kSetupPanLawTexts[] = {"-6dB", "-4.5dB", "-3dB", "0dB", "Equal Power", nullptr};
constexpr int32_t kSetupPanLawCodes[] = {1, 5, 2, 4, 6};
const char* const kSetupSampleSizeTexts[] = {"16 Bit", "24 Bit", nullptr};

bool isFrameBasedFormat(int32_t code)
{
    return (code >= 2 && code <= 7) || (code >= 11 && code <= 15);
}

double setupSecondsOf(UValue* value)
{
    auto* time = castTo<TTimeValue>(value);
    return time ? time->getTime().getSeconds() : 0.0;
}

} // namespace

void TFrameRateValue::setValue(int32_t index)
{
    setCode(kCodes[std::clamp(index, 0, kCount - 1)]);
}

int32_t TFrameRateValue::getValue() const
{
    for (int32_t i = 0; i < kCount; ++i)
        if (kCodes[i] == m_code)
            return i;
    return 2;
}

void TFrameRateValue::setCode(int32_t code)
{
    if (code == m_code)
        return;
    m_code = code;
    changed(kMessageChanged);
}

void TFrameRateValue::toString(Orvantide::String& text) const
{
    text.assign(getTimeFormatName(static_cast<TTimeDomain::Format>(m_code)));
}

PArrangeSetupController::PArrangeSetupController(PArrangement& document) : m_document(document)
{
    PArrangeSetup fallback;
    const PArrangeSetup& setup = document.getSetup() ? *document.getSetup() : fallback;
    auto* start = new TTimeValue(setup.getStart(), true);
    addValue(start, this, kStart, "start");
    auto* length = new TTimeValue(setup.getLength(), false);
    length->setMaximumValue(kMaxLength);
    length->setMinimumValue(kMinLength);
    length->setTime(setup.getLength());
    addValue(length, this, kLength, "length");
    addValue(new TTimeValue(setup.getDisplayOffset(), true), this, kDisplayOffset, "displayoffset");
    UValue* barOffset = addIntValue(-5000, 5000, this, kBarOffset, "baroffset");
    barOffset->setValue(-setup.getBarOffset());
    addValue(new TFrameRateValue(setup.getFrameType()), this, kFrameRate, "framerate");
    addValue(new TTimeDomainValue(static_cast<TTimeDomain::Format>(setup.getTimeType()), setup.getSampleRate()),
             this, kTimeFormat, "timeformat");
    // The rates the audio device supports; there is none to ask here.
    UValue* rates = addStringListValue(this, kSampleRate, "samplerate");
    rates->setValue(PArrangeSetup::rateIndexOf(setup.getSampleRate()));
    UValue* sizes = addValue(new UStringListValue(kSetupSampleSizeTexts), this, kSampleSize, "samplesize");
    sizes->setValue(setup.getSampleSize() == 24 ? 1 : 0);
    UValue* panLaw = addValue(new UStringListValue(kSetupPanLawTexts), this, kPanLaw, "panlaw");
    panLaw->setValue(panLawEntryOf(setup.getPanLaw()));
    addValue(new UValue, this, kFrameTypeFromVideo, "frametypefromvideo");
    addBoolValue(this, kUserModified, "usermodified");
    addBoolValue(this, kApplyChanges, "applychanges")->setEnabled(false);
    applyFrameType(setup.getFrameType());
}

int32_t PArrangeSetupController::panLawEntryOf(int32_t code)
{
    switch (code) {
    case 1:
        return 0;
    case 5:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return 4; // 0, 3 and 6 show as "Equal Power"
    }
}

int32_t PArrangeSetupController::panLawCodeOf(int32_t entry)
{
    return entry >= 0 && entry < 4 ? kSetupPanLawCodes[entry] : 6;
}

void PArrangeSetupController::applyFrameType(int32_t code)
{
    TTimeDomain domain;
    TGTransport* transport = TGTransport::instance();
    if (code == static_cast<int32_t>(TTimeDomain::kMusical)) {
        if (!transport || !domain.setMusical(transport->getTempoTrack().get(), transport->getSignatureTrack().get()))
            return;
    } else if (code == static_cast<int32_t>(TTimeDomain::kSamples)) {
        if (!domain.setFormat(TTimeDomain::kSamples, transport ? transport->getSampleRate() : 44100.0))
            return;
    } else if (!domain.setFormat(static_cast<TTimeDomain::Format>(code))) {
        return;
    }
    for (const int32_t tag : {kStart, kLength, kDisplayOffset})
        if (auto* time = castTo<TTimeValue>(findValueByTag(tag)))
            time->setDomain(domain);
}

void PArrangeSetupController::apply()
{
    PArrangeSetup* setup = m_document.getSetup();
    if (!setup)
        return;
    if (auto* length = castTo<TTimeValue>(findValueByTag(kLength)); length && length->getTime().getSeconds() <= kMinLength)
        length->setTime(TTime(gSecondsDomain, kMinLength));
    setup->setStart(setupSecondsOf(findValueByTag(kStart)));
    setup->setLength(setupSecondsOf(findValueByTag(kLength)));
    setup->setDisplayOffset(setupSecondsOf(findValueByTag(kDisplayOffset)));
    setup->setBarOffset(-findValueByTag(kBarOffset)->getValue());
    setup->setSampleSize(findValueByTag(kSampleSize)->getValue() == 1 ? 24 : 16);
    setup->setPanLaw(panLawCodeOf(findValueByTag(kPanLaw)->getValue()));
    const int32_t frameType = castTo<TFrameRateValue>(findValueByTag(kFrameRate))->getCode();
    setup->setFrameType(frameType);
    const auto timeType = static_cast<int32_t>(castTo<TTimeDomainValue>(findValueByTag(kTimeFormat))->getFormat());
    setup->setTimeType(isFrameBasedFormat(timeType) ? frameType : timeType);
    setup->storeAsDefaults();
    if (MProject* list = MProject::instance(); list && m_document.getRoot() && list->isActiveRoot(m_document.getRoot()))
        (void)m_document.applySetup(true, false);
    m_document.setModified(true);
}

void PArrangeSetupController::update(CmObject* sender, int32_t message)
{
    auto* value = castTo<UValue>(sender);
    if (!value || message != UValue::kMessageChanged)
        return;
    const int32_t tag = value->getTag();
    if (tag == kUserModified || (tag == kApplyChanges && value->getValue() == 0))
        return;
    findValueByTag(kUserModified)->setValue(1);
    findValueByTag(kApplyChanges)->setEnabled(true);
    if (tag == kFrameRate) {
        applyFrameType(castTo<TFrameRateValue>(value)->getCode());
    } else if (tag == kApplyChanges) {
        apply();
        findValueByTag(kUserModified)->setValue(0);
        UValue* applyChanges = findValueByTag(kApplyChanges);
        applyChanges->setValue(0);
        applyChanges->setEnabled(false);
    }
}

int32_t PArrangeSetupController::handleMessage(FMessage& message)
{
    if (message.getName() == "apply") {
        apply();
        return 1;
    }
    return UValueContainer::handleMessage(message);
}

bool PArrangeSetupController::checkCondition(const char* name)
{
    (void)name; // the bar offset, the frame rate from video and the pull factor are not offered
    return false;
}
