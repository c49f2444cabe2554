#include "foundation/value/ufloatvalue.h"

#include <cmath>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"
#include "foundation/value/urationalvalue.h"
#include "foundation/value/valueentry.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(UFloatValue, 0)
CM_REGISTER_PERSISTENT(UFloatValue)

// 86F79E00 9B904F30 AA215FA9 FE4724BE
const Orvantide::TUID Orvantide::IFloatValue::iid = {0x00, 0x9E, 0xF7, 0x86, 0x90, 0x9B, 0x30, 0x4F,
                                                     0xAA, 0x21, 0x5F, 0xA9, 0xFE, 0x47, 0x24, 0xBE};

namespace {

// More digits than a float holds only make a long text.
constexpr int32_t kMaxShownDecimals = 16;

} // namespace

UFloatValue::UFloatValue()
{
    setMode(kModeNumeric);
}

UFloatValue::UFloatValue(float minimum, float maximum)
    : m_value(minimum), m_min(minimum), m_max(maximum < minimum ? minimum : maximum)
{
    setMode(kModeNumeric);
}

UFloatValue::UFloatValue(const UFloatValue& other)
    : UValue(other), m_value(other.m_value), m_min(other.m_min), m_max(other.m_max), m_decimals(other.m_decimals)
{
}

Orvantide::tresult UFloatValue::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IFloatValue::iid, static_cast<Orvantide::IFloatValue*>(&m_floatInterface)}}))
        return Orvantide::kResultOk;
    return UValue::queryInterface(iid, obj);
}

// --- the float operations

void UFloatValue::setFloat(float value)
{
    value = clampFloat(value);
    if (value != m_value) {
        m_value = value;
        changed(kMessageChanged);
    }
}

float UFloatValue::clampFloat(float value)
{
    if (std::isnan(value))
        return getMinFloat();
    if (value < getMinFloat())
        value = getMinFloat();
    if (value > getMaxFloat())
        value = getMaxFloat();
    return value;
}

void UFloatValue::setFloatNotify(float value)
{
    setFloat(value);
    sendChange();
}

bool UFloatValue::getFloatDefault(float* value) const
{
    (void)value;
    return false;
}

bool UFloatValue::setFloatDefault(float value)
{
    (void)value;
    return false;
}

// --- UValue

void UFloatValue::setValue(int32_t value)
{
    setFloat(static_cast<float>(value));
}

int32_t UFloatValue::getValue() const
{
    return saturatingTrunc(m_value);
}

int32_t UFloatValue::getMin() const
{
    return saturatingTrunc(m_min);
}

int32_t UFloatValue::getMax() const
{
    return saturatingTrunc(m_max);
}

void UFloatValue::setMin(int32_t minimum)
{
    setMinFloat(static_cast<float>(minimum));
}

void UFloatValue::setMax(int32_t maximum)
{
    setMaxFloat(static_cast<float>(maximum));
}

void UFloatValue::setNormalized(float x)
{
    setFloat(m_min + (m_max - m_min) * x);
}

namespace {

float stepOf(int32_t decimals)
{
    if (decimals == 1)
        return 0.1f;
    if (decimals == 2 || decimals < 0)
        return 0.01f;
    return 1.0f;
}

} // namespace

void UFloatValue::decrement()
{
    setFloatNotify(getFloat() - stepOf(m_decimals));
}

void UFloatValue::increment()
{
    setFloatNotify(getFloat() + stepOf(m_decimals));
}

void UFloatValue::copyValue(UValue* other)
{
    if (!other)
        return;
    if (other->isA("UFloatValue")) {
        setFloatNotify(static_cast<UFloatValue*>(other)->getFloat());
        return;
    }
    if (other->isA("URationalValue")) {
        const auto* fraction = static_cast<URationalValue*>(other);
        const int32_t denominator = fraction->getDenominator();
        // A fraction's quotient, not its integer division (7/2 is 3.5).
        if (denominator != 0)
            setFloatNotify(static_cast<float>(static_cast<double>(fraction->getNumerator()) / denominator));
        return;
    }
    setValueAndSend(other->getValue());
}

bool UFloatValue::getDefault(int32_t* value) const
{
    float number = 0.0f;
    if (!getFloatDefault(&number))
        return false;
    if (value)
        *value = saturatingTrunc(number);
    return true;
}

bool UFloatValue::setDefault(int32_t value)
{
    return setFloatDefault(static_cast<float>(value));
}

void UFloatValue::toString(Orvantide::String& text) const
{
    const double value = m_value;
    if (m_decimals < 0) {
        // No "-0" for a negative number that shows as zero.
        text.printf("%.2f", std::fabs(value * 100.0) < 0.5 ? 0.0 : value);
        const int32_t point = text.findChar('.');
        if (point >= 0 && text.length() == point + 3 && text.getText()[point + 2] == '0') {
            if (text.getText()[point + 1] == '0')
                text.remove(point);
            else
                text.remove(point + 2);
        }
        return;
    }
    const int32_t decimals = m_decimals > kMaxShownDecimals ? kMaxShownDecimals : m_decimals;
    if (value < 0.0 && std::fabs(value * std::pow(10.0, decimals)) < 0.5)
        text.printf("%.*f", static_cast<int>(decimals), 0.0);
    else
        text.printf("%.*f", static_cast<int>(decimals), value);
}

bool UFloatValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    float value = 0.0f;
    if (!stream || !stream->readFloat(value))
        return false;
    setFloatNotify(value);
    return true;
}

bool UFloatValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeFloat(m_value) && archive.getError() == FObjectArchiveBase::kNoError;
}

bool UFloatValue::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Value", m_value);
    return true;
}

bool UFloatValue::restoreAttributes(FAttributes& attributes)
{
    float value = 0.0f;
    if (attributes.getFloat("Value", value))
        setFloatNotify(value);
    return true;
}

// --- the component interface's operations

void UFloatValue::setValueFloat(float value, bool send)
{
    setFloat(value);
    if (send)
        sendChange();
}

void UFloatValue::setMinFloat(float minimum)
{
    if (std::isnan(minimum) || minimum == m_min)
        return;
    m_min = minimum;
    if (m_max < minimum)
        m_max = minimum;
    if (m_value < minimum)
        setFloat(minimum);
    else
        changed(kMessageChanged);
}

void UFloatValue::setMaxFloat(float maximum)
{
    if (std::isnan(maximum) || maximum == m_max)
        return;
    m_max = maximum;
    // Keeps the minimum at most the maximum, so the range stays a range.
    if (m_min > maximum)
        m_min = maximum;
    if (m_value > maximum)
        setFloat(maximum);
    else
        changed(kMessageChanged);
}

float UFloatValue::getNormalized()
{
    if (m_max == m_min)
        return 0.0f;
    return (m_value - m_min) / (m_max - m_min);
}

void UFloatValue::setString(const char* text)
{
    setFloatNotify(applyValueEntry(parseValueEntry(text), getFloat()));
}

bool UFloatValue::resetToDefault()
{
    float value = 0.0f;
    if (!getFloatDefault(&value))
        return false;
    if (value == getFloat())
        return true;
    const bool bracket = getFlagBit13();
    if (bracket)
        beginEdit();
    setFloatNotify(value);
    if (bracket)
        endEdit();
    return true;
}
