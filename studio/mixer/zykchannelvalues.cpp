#include "studio/mixer/zykchannelvalues.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "studio/mixer/zyklevelscale.h"

CM_REGISTER_CLASS(ZYKVolumeValue, 1)
CM_REGISTER_CLASS(ZYKVolumeValue2, 1)
CM_REGISTER_CLASS(ZYKPanValue, 1)
CM_REGISTER_CLASS(ZYKInputGainValue, 1)
CM_REGISTER_CLASS(ZykMeterFloatValue, 1)
CM_REGISTER_CLASS(ZykChannelMeterValue, 1)
CM_REGISTER_CLASS(ZYKPanVolumeValue, 1)

namespace zykchannelvalues_impl {

constexpr double kMaxPosition = double(ZykLevelScale::kMaxPosition);

// The mode-3 level text's dB: the natural log scaled, as the mixer shows it.
double levelDb(double level)
{
    return std::log(level) * 8.685889;
}

} // namespace zykchannelvalues_impl

// --- ZYKVolumeValue

ZYKVolumeValue::ZYKVolumeValue() : PMixerGroupdBValue(0.0f, float(ZykLevelScale::kMaxPosition))
{
    m_default = kUnityPosition;
    m_value = kUnityPosition;
}

int32_t ZYKVolumeValue::faderPosition() const
{
    return int32_t(std::lround(m_value));
}

double ZYKVolumeValue::faderPositionFor(float gain) const
{
    return ZykLevelScale::gainToFaderPosition(gain, true);
}

float ZYKVolumeValue::getGain() const
{
    return float(ZykLevelScale::faderPositionToGain(faderPosition()));
}

void ZYKVolumeValue::setGain(float gain)
{
    setFloatNotify(float(faderPositionFor(gain)));
}

void ZYKVolumeValue::setGainQuietly(float gain)
{
    setFloat(float(faderPositionFor(gain)));
}

double ZYKVolumeValue::normalizedToDb(double normalized) const
{
    return ZykLevelScale::gainToDb(ZykLevelScale::faderPositionToGain(int32_t(zykchannelvalues_impl::kMaxPosition * normalized)));
}

double ZYKVolumeValue::dbToNormalized(double dB) const
{
    return ZykLevelScale::gainToFaderPosition(ZykLevelScale::dbToGain(dB), false) / zykchannelvalues_impl::kMaxPosition;
}

float ZYKVolumeValue::normalizedToGain(float normalized) const
{
    return float(ZykLevelScale::faderPositionToGain(int32_t(zykchannelvalues_impl::kMaxPosition * normalized)));
}

void ZYKVolumeValue::captureAnchor()
{
    m_referenceDb = m_value < kSilence ? kSilencedB : ZykLevelScale::gainToDb(getGain());
}

void ZYKVolumeValue::applyRelative(double delta)
{
    setGainQuietly(float(ZykLevelScale::dbToGain(m_referenceDb + delta)));
}

double ZYKVolumeValue::relativeLevel() const
{
    if (m_value < kSilence)
        return -m_referenceDb + kSilencedB;
    return ZykLevelScale::gainToDb(getGain()) - m_referenceDb;
}

void ZYKVolumeValue::increment()
{
    setGain(float(ZykLevelScale::dbToGain(ZykLevelScale::gainToDb(getGain()) + 1.0)));
}

void ZYKVolumeValue::decrement()
{
    setGain(float(ZykLevelScale::dbToGain(ZykLevelScale::gainToDb(getGain()) - 1.0)));
}

void ZYKVolumeValue::setString(const char* text)
{
    if ((getFlags() & kNoTextEntry) != 0 || text == nullptr)
        return;
    setFloatNotify(float(ZykLevelScale::textToFaderPosition(text)));
}

void ZYKVolumeValue::toString(Orvantide::String& text) const
{
    const double gain = getGain();
    if (gain <= 0.0) {
        text = ZykLevelScale::kMinusInfinityText;
        return;
    }
    const double dB = ZykLevelScale::gainToDb(gain);
    text.printf("%.1f", std::fabs(dB) < 0.05 ? 0.0 : dB);
}

// --- ZYKVolumeValue2

void ZYKVolumeValue2::setMaxGain(float gain)
{
    if (!(gain > 1.0f) || gain == m_maxGain)
        return;
    m_maxGain = gain;
    changed(kMessageChanged);
}

float ZYKVolumeValue2::getGain() const
{
    const float g = ZYKVolumeValue::getGain();
    return g > 1.0f ? g * (m_maxGain - 1.0f) + 2.0f - m_maxGain : g;
}

void ZYKVolumeValue2::setGain(float gain)
{
    if (gain > 1.0f)
        gain = (gain - 2.0f + m_maxGain) / (m_maxGain - 1.0f);
    ZYKVolumeValue::setGain(gain);
}

// --- ZYKPanValue

ZYKPanValue::ZYKPanValue() : UFloatValue(0.0f, float(ZykLevelScale::kMaxPosition))
{
    m_value = kCentre;
}

void ZYKPanValue::setCentreGain(float gain)
{
    if (gain >= 0.5f && gain <= 1.0f)
        m_centreGain = gain;
}

bool ZYKPanValue::getFloatDefault(float* value) const
{
    if (value)
        *value = kCentre;
    return true;
}

double ZYKPanValue::normalizedPosition() const
{
    const double range = double(m_max) - m_min;
    return range > 0.0 ? (double(m_value) - m_min) / range : 0.0;
}

void ZYKPanValue::toShortString(Orvantide::String& text, int32_t maxLength) const
{
    (void)maxLength;
    const long p = std::lround(200.0 * (normalizedPosition() - 0.5));
    if (p == 0) {
        text = "C";
        return;
    }
    switch (m_panMode) {
    case 0:
        if (p == -100)
            text = "L";
        else if (p == 100)
            text = "R";
        else if (p < 0)
            text.printf("L%ld", -p);
        else
            text.printf("R%ld", p);
        break;
    case 1:
        if (p <= 0)
            text.printf("F %ld", -p);
        else
            text.printf("R %ld ", p);
        break;
    default:
        if (p <= 0)
            text.printf("T %ld", -p);
        else
            text.printf("B %ld ", p);
        break;
    }
}

void ZYKPanValue::levelsAt(double f, double& left, double& right) const
{
    const double a = m_centreGain;
    if (f < 0.5) {
        left = 1.0 + (2.0 * a - 2.0) * f;
        right = 2.0 * a * f;
    } else {
        left = 2.0 * a * (1.0 - f);
        right = 1.0 + (2.0 * a - 2.0) * (1.0 - f);
    }
}

void ZYKPanValue::toString(Orvantide::String& text) const
{
    if (m_panMode != 3) {
        toShortString(text, 0);
        return;
    }
    // Near the ends and the centre the fader snaps, so the text shows the snapped levels.
    double f = normalizedPosition();
    if (m_value < 256.0f)
        f = 0.0;
    else if (m_value >= 16128.0f && m_value <= 16640.0f)
        f = 0.5;
    else if (m_value > 32256.0f)
        f = 1.0;
    double left = 0.0, right = 0.0;
    levelsAt(f, left, right);
    const double leftDb = zykchannelvalues_impl::levelDb(left);
    const double rightDb = zykchannelvalues_impl::levelDb(right);
    if (left < 0.00001)
        text.printf("-%s  %.1f", "oo", rightDb);
    else if (right < 0.00001)
        text.printf("%.1f  -%s", leftDb, "oo");
    else if (leftDb > -10.0 && rightDb > -10.0)
        text.printf("%.1f  %.1f", leftDb, rightDb);
    else
        text.printf("%.1f %.1f", leftDb, rightDb);
}

void ZYKPanValue::setString(const char* input)
{
    if (input == nullptr)
        return;
    std::string text(input);
    for (char& c : text)
        if (c == ',')
            c = '.';
    const size_t rightAt = text.find_first_of("Rr+");
    const size_t leftAt = rightAt == std::string::npos ? text.find_first_of("Ll-") : std::string::npos;
    const bool right = leftAt == std::string::npos;
    const size_t sideAt = right ? rightAt : leftAt;
    double number = 0.0;
    if (sideAt != std::string::npos)
        number = std::strtod(text.c_str() + sideAt + 1, nullptr);
    else if (text.find_first_of("Cc") == std::string::npos)
        number = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(number))
        return;

    const double range = double(m_max) - m_min;
    double f = 0.5;
    if (m_panMode != 3) {
        number = number < 0.0 ? 0.0 : (number > 100.0 ? 100.0 : number);
        f = right ? (number / 100.0 + 1.0) * 0.5 : (100.0 - number) / 100.0 * 0.5;
    } else {
        const double a = m_centreGain;
        const double g = ZykLevelScale::dbToGain(number);
        if (number > 0.0)
            f = right ? 1.0 : 0.0;
        else if (number < -100.0)
            f = right ? 0.0 : 1.0;
        else if (right)
            f = g <= a ? g / (2.0 * a) : (1.0 - g) / (2.0 * (a - 1.0)) + 1.0;
        else
            f = g <= a ? 1.0 - g / (2.0 * a) : (g - 1.0) / (2.0 * (a - 1.0));
    }
    setFloatNotify(float(m_min + range * f));
}

// --- ZYKInputGainValue

ZYKInputGainValue::ZYKInputGainValue() : UFloatValue(0.0f, float(ZykLevelScale::kMaxPosition))
{
    m_value = ZYKPanValue::kCentre;
    setFlagBit15(true);
}

bool ZYKInputGainValue::getFloatDefault(float* value) const
{
    if (value)
        *value = ZYKPanValue::kCentre;
    return true;
}

void ZYKInputGainValue::setGain(float gain)
{
    if (!(gain >= 0.00390625f)) {
        setFloat(0.0f);
        return;
    }
    setFloat(float(double(m_max) * ((std::log2(double(gain)) / 8.0 + 1.0) * 0.5)));
}

float ZYKInputGainValue::getGain() const
{
    if (m_value == 0.0f)
        return 0.0f;
    const double range = double(m_max) - m_min;
    const double n = range > 0.0 ? (double(m_value) - m_min) / range : 0.0;
    return float(std::pow(256.0, 2.0 * n - 1.0));
}

// --- meters

double ZykMeterFloatValue::getDb() const
{
    return 20.0 * std::log10(double(m_value));
}

void ZykMeterFloatValue::toString(Orvantide::String& text) const
{
    if (m_value < 0.00005f)
        text.printf("-%s", "oo");
    else
        text.printf("%.1f", getDb());
}

void ZykChannelMeterValue::setChannelCount(int32_t count)
{
    if (count < 0)
        count = 0;
    bool changedAny = false;
    auto resize = [&](std::vector<Orvantide::IPtr<ZykMeterFloatValue>>& list, int32_t tag) {
        while (int32_t(list.size()) < count) {
            auto value = Orvantide::IPtr<ZykMeterFloatValue>::adopt(new ZykMeterFloatValue);
            value->setMaxFloat(m_meterMaximum);
            value->setTag(tag);
            list.push_back(std::move(value));
            changedAny = true;
        }
        if (int32_t(list.size()) > count) {
            list.resize(size_t(count));
            changedAny = true;
        }
    };
    resize(m_levels, kLevelTag);
    resize(m_peaks, kPeakTag);
    if (changedAny)
        changed(kMessageChanged);
}

void ZykChannelMeterValue::setChannelValues(int32_t index, ZykMeterFloatValue* level, ZykMeterFloatValue* peak)
{
    auto put = [index](std::vector<Orvantide::IPtr<ZykMeterFloatValue>>& list, ZykMeterFloatValue* value) {
        if (index >= 0 && index < int32_t(list.size()))
            list[size_t(index)] = Orvantide::IPtr<ZykMeterFloatValue>::share(value);
        else if (index == int32_t(list.size()))
            list.push_back(Orvantide::IPtr<ZykMeterFloatValue>::share(value));
    };
    put(m_levels, level);
    put(m_peaks, peak);
}

ZykMeterFloatValue* ZykChannelMeterValue::getLevel(int32_t index) const
{
    return index >= 0 && index < int32_t(m_levels.size()) ? m_levels[size_t(index)].get() : nullptr;
}

ZykMeterFloatValue* ZykChannelMeterValue::getPeak(int32_t index) const
{
    return index >= 0 && index < int32_t(m_peaks.size()) ? m_peaks[size_t(index)].get() : nullptr;
}

// --- ZYKPanVolumeValue

int32_t ZYKPanVolumeValue::getValue() const
{
    return m_linked ? m_linked->getValue() : UValue::getValue();
}

int32_t ZYKPanVolumeValue::getMin() const
{
    return m_linked ? m_linked->getMin() : UValue::getMin();
}

int32_t ZYKPanVolumeValue::getMax() const
{
    return m_linked ? m_linked->getMax() : UValue::getMax();
}

bool ZYKPanVolumeValue::isEditing() const
{
    return m_linked ? m_linked->isEditing() : UValue::isEditing();
}

void ZYKPanVolumeValue::increment()
{
    if (m_linked)
        m_linked->setValueNotify(m_linked->getValue() + kStep, true);
}

void ZYKPanVolumeValue::decrement()
{
    if (m_linked)
        m_linked->setValueNotify(m_linked->getValue() - kStep, true);
}
