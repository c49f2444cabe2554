#include "studio/pluginhost/zykparamvalue.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

CM_REGISTER_CLASS(ZykParamValue, 0)

namespace {

constexpr size_t kZykParamTextLimit = 128;
constexpr float kZykContinuousMax = 32767.0f;

} // namespace

ZykParamValue::ZykParamValue() : UFloatDefValue(0.0f, 1.0f, 0.0f) { publish(); }

ZykParamValue::ZykParamValue(IZykParamValueOwner* owner, uint32_t parameterId, const std::string& title,
                             const std::string& units, int32_t stepCount, double defaultNormalized,
                             uint32_t flags, int32_t index, int32_t unitId)
    : UFloatDefValue(0.0f, 1.0f, 0.0f), m_owner(owner), m_paramFlags(flags),
      m_title(title.substr(0, kZykParamTextLimit)), m_units(units.substr(0, kZykParamTextLimit)),
      m_parameterTag(static_cast<int32_t>(parameterId) + kTagBase), m_index(index), m_unitId(unitId)
{
    const bool inRange = defaultNormalized >= 0.0 && defaultNormalized <= 1.0;
    m_min = 0.0f;
    if (stepCount < 1) {
        m_max = kZykContinuousMax;
        m_default = inRange ? static_cast<float>(defaultNormalized * kZykContinuousMax) : 16384.0f;
    } else {
        m_max = static_cast<float>(stepCount);
        m_default = inRange ? static_cast<float>(defaultNormalized * stepCount) : 0.0f;
        setMode(stepCount == 1 ? 1 : 3);
    }
    setTag(m_parameterTag);
    setFlagBit13((flags & kAutomatable) != 0);
    setEnabled((flags & kReadOnly) == 0);
    publish();
}

void ZykParamValue::publish()
{
    m_shared.store(m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.0f, std::memory_order_release);
}

void ZykParamValue::setFloat(float value)
{
    UFloatDefValue::setFloat(value);
    publish();
}

int32_t ZykParamValue::getValueType()
{
    if (getMode() == 1)
        return 0;
    return m_max != kZykContinuousMax ? 1 : 2;
}

void ZykParamValue::stringForNormalized(float x, Orvantide::String& text)
{
    if (m_owner && !m_owner->hasParameterTextExtension()) {
        std::string converted;
        if (m_owner->normalizedToText(m_parameterTag, x, converted))
            text = converted.c_str();
        return;
    }
    text.printf("%d", static_cast<int32_t>(x * 100.0f + 0.5f));
}

void ZykParamValue::toString(Orvantide::String& text) const
{
    const float normalized = m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.0f;
    if (!m_owner) {
        const_cast<ZykParamValue*>(this)->stringForNormalized(normalized, text);
        return;
    }
    std::string converted;
    const bool done = getTag() == m_parameterTag && m_owner->hasParameterTextExtension()
                          ? m_owner->currentText(m_parameterTag, converted)
                          : m_owner->normalizedToText(m_parameterTag, normalized, converted);
    if (done)
        text = converted.c_str();
}

void ZykParamValue::setString(const char* text)
{
    if (!m_owner) {
        UFloatDefValue::setString(text);
        return;
    }
    if (!text || !*text)
        return;
    double normalized = 0.0;
    const bool done = getTag() == m_parameterTag && m_owner->hasParameterTextExtension()
                          ? m_owner->extensionTextToNormalized(m_parameterTag, text, normalized)
                          : m_owner->textToNormalized(m_parameterTag, text, normalized);
    if (done)
        setNormalizedAndSend(static_cast<float>(std::clamp(normalized, 0.0, 1.0)), true);
}
