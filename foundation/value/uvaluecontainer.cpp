#include "foundation/value/uvaluecontainer.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/value/gcommandvalue.h"
#include "foundation/value/ualiasvalue.h"
#include "foundation/value/ufloatdefvalue.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalueproxy.h"

namespace {

const char* const s_empty = "";

bool isEmptyText(const char* text) { return !text || !*text; }

// The key a value is stored under: its name, "" for a value without one.
const char* keyAt(const UValueContainer& container, int32_t index)
{
    const char* name = container.getNameAt(index);
    return name ? name : s_empty;
}

} // namespace

UValueContainer::UValueContainer() : m_values(0, 10), m_names(0, 10)
{
    (void)m_values.setOwnership(CmContainer::kOwned);
    (void)m_names.setOwnership(CmContainer::kOwned);
}

UValueContainer::~UValueContainer()
{
    removeAllValues();
}

// ---- building

UValue* UValueContainer::append(UValue* value, const char* name)
{
    if (!value)
        return nullptr;
    CmString* text = new CmString(name);
    if (!m_values.add(value)) {
        text->releaseReference();
        value->releaseReference();
        return nullptr;
    }
    if (!m_names.add(text)) {
        // Keep both arrays the same length: drop the value again (the array releases it).
        text->releaseReference();
        (void)m_values.removeAt(m_values.count() - 1);
        return nullptr;
    }
    return value;
}

UValue* UValueContainer::bind(UValue* value, CmObject* controller, int32_t tag, const char* name)
{
    if (!value)
        return nullptr;
    if (controller)
        value->setTarget(controller, tag, false);
    else
        value->setTag(tag);
    return append(value, name);
}

UValue* UValueContainer::addValue(UValue* value, CmObject* controller, int32_t tag, const char* name)
{
    return bind(value, controller, tag, name);
}

UValue* UValueContainer::addNamedValue(UValue* value, const char* name)
{
    return append(value, name);
}

UValue* UValueContainer::addBoolValue(CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UValue, controller, tag, name);
}

UValue* UValueContainer::addStringValue(CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UStringValue, controller, tag, name);
}

UValue* UValueContainer::addStringListValue(CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UStringListValue, controller, tag, name);
}

UValue* UValueContainer::addProxyValue(CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UValueProxy, controller, tag, name);
}

UValue* UValueContainer::addAliasValue(CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UAliasValue, controller, tag, name);
}

UValue* UValueContainer::addIntValue(int32_t minimum, int32_t maximum, CmObject* controller, int32_t tag,
                                     const char* name)
{
    return bind(new UIntValue(minimum, maximum), controller, tag, name);
}

UValue* UValueContainer::addIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue,
                                        CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UIntDefValue(minimum, maximum, defaultValue), controller, tag, name);
}

UValue* UValueContainer::addFloatValue(float minimum, float maximum, CmObject* controller, int32_t tag,
                                       const char* name)
{
    return bind(new UFloatValue(minimum, maximum), controller, tag, name);
}

UValue* UValueContainer::addFloatDefValue(float minimum, float maximum, float defaultValue,
                                          CmObject* controller, int32_t tag, const char* name)
{
    return bind(new UFloatDefValue(minimum, maximum, defaultValue), controller, tag, name);
}

UValue* UValueContainer::addCommandValue(const char* category, const char* commandName, const char* valueName)
{
    auto* value = new UValue;
    value->setTarget(findCommandObject(category, commandName), 0, false);
    return append(value, valueName);
}

// ---- finding and listing

UValue* UValueContainer::findValue(const char* name)
{
    if (isEmptyText(name))
        return nullptr;
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i) {
        const auto* text = static_cast<const CmString*>(m_names.at(i));
        if (!text->isEmpty() && std::strcmp(text->getText(), name) == 0)
            return static_cast<UValue*>(m_values.at(i));
    }
    return nullptr;
}

UValue* UValueContainer::findValueByTag(int32_t tag)
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i) {
        auto* value = static_cast<UValue*>(m_values.at(i));
        if (value->getInterface()->getTag() == tag)
            return value;
    }
    return nullptr;
}

UValueProxy* UValueContainer::getProxyByTag(int32_t tag)
{
    return castTo<UValueProxy>(findValueByTag(tag));
}

void UValueContainer::removeAllValues()
{
    m_values.removeAll();
    m_names.removeAll();
}

UValue* UValueContainer::getValueAt(int32_t index) const
{
    if (index < 0 || index >= m_values.count())
        return nullptr;
    return static_cast<UValue*>(m_values.at(index));
}

int32_t UValueContainer::getTagAt(int32_t index) const
{
    UValue* value = getValueAt(index);
    return value ? value->getInterface()->getTag() : 0;
}

const char* UValueContainer::getNameAt(int32_t index) const
{
    if (index < 0 || index >= m_names.count())
        return nullptr;
    const auto* text = static_cast<const CmString*>(m_names.at(index));
    return text->isEmpty() ? nullptr : text->getText();
}

int32_t UValueContainer::indexOfValue(const UValue* value) const
{
    return value ? m_values.indexOf(value) : -1;
}

const char* UValueContainer::getNameOf(const UValue* value) const
{
    const int32_t index = indexOfValue(value);
    if (index < 0)
        return nullptr;
    return keyAt(*this, index);
}

const char* UValueContainer::getNameByTag(int32_t tag) const
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i) {
        if (getTagAt(i) == tag)
            return keyAt(*this, i);
    }
    return nullptr;
}

void UValueContainer::setAllEnabled(bool enabled)
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i)
        static_cast<UValue*>(m_values.at(i))->getInterface()->setEnabled(enabled);
}

// ---- access by tag

int32_t UValueContainer::getIntValue(int32_t tag)
{
    UValue* value = findValueByTag(tag);
    return value ? value->getValue() : 0;
}

void UValueContainer::setIntValue(int32_t tag, int32_t v)
{
    if (UValue* value = findValueByTag(tag))
        value->setValue(v);
}

void UValueContainer::setValueAndSend(int32_t tag, int32_t v)
{
    if (UValue* value = findValueByTag(tag))
        value->getInterface()->setValue(v);
}

float UValueContainer::getNormalizedValue(int32_t tag)
{
    UValue* value = findValueByTag(tag);
    return value ? value->getInterface()->getNormalized() : 0.0f;
}

void UValueContainer::setNormalizedValue(int32_t tag, float x)
{
    if (UValue* value = findValueByTag(tag))
        value->setNormalized(x);
}

float UValueContainer::getFloatValue(int32_t tag)
{
    auto* value = castTo<UFloatValue>(findValueByTag(tag));
    return value ? value->getFloat() : -1.0f;
}

void UValueContainer::setFloatValue(int32_t tag, float x)
{
    if (auto* value = castTo<UFloatValue>(findValueByTag(tag)))
        value->setFloat(x);
}

void UValueContainer::setStringValue(int32_t tag, const char* text)
{
    if (auto* value = castTo<UStringValue>(findValueByTag(tag)))
        value->setText(text);
}

void UValueContainer::setValueEnabled(int32_t tag, bool enabled)
{
    if (UValue* value = findValueByTag(tag))
        value->getInterface()->setEnabled(enabled);
}

void UValueContainer::getValueText(int32_t tag, Orvantide::String& text)
{
    if (UValue* value = findValueByTag(tag))
        value->toString(text);
}

void UValueContainer::setValueText(int32_t tag, const char* text)
{
    if (UValue* value = findValueByTag(tag))
        value->getInterface()->setString(text);
}

void UValueContainer::setValueTextNotify(int32_t tag, const char* text, bool notifyTarget)
{
    if (UValue* value = findValueByTag(tag))
        value->getInterface()->setStringNotify(text, notifyTarget);
}

void UValueContainer::toggleValue(int32_t tag)
{
    if (UValue* value = findValueByTag(tag)) {
        Orvantide::IValue2* face = value->getInterface();
        face->setValue(face->getValue() == 0 ? 1 : 0);
    }
}

// ---- access by name

int32_t UValueContainer::getIntValue(const char* name)
{
    UValue* value = findValue(name);
    return value ? value->getValue() : 0;
}

void UValueContainer::setIntValue(const char* name, int32_t v)
{
    if (UValue* value = findValue(name))
        value->setValue(v);
}

void UValueContainer::setValueAndSend(const char* name, int32_t v)
{
    if (UValue* value = findValue(name))
        value->getInterface()->setValue(v);
}

float UValueContainer::getFloatValue(const char* name)
{
    auto* value = castTo<UFloatValue>(findValue(name));
    return value ? value->getFloat() : 0.0f;
}

void UValueContainer::setFloatValue(const char* name, float x)
{
    if (auto* value = castTo<UFloatValue>(findValue(name)))
        value->setFloat(x);
}

void UValueContainer::setStringValue(const char* name, const char* text)
{
    if (auto* value = castTo<UStringValue>(findValue(name)))
        value->setText(text);
}

void UValueContainer::setValueEnabled(const char* name, bool enabled)
{
    if (UValue* value = findValue(name))
        value->getInterface()->setEnabled(enabled);
}

void UValueContainer::getValueText(const char* name, Orvantide::String& text)
{
    if (UValue* value = findValue(name))
        value->toString(text);
}

void UValueContainer::setValueText(const char* name, const char* text)
{
    if (UValue* value = findValue(name))
        value->getInterface()->setString(text);
}

void UValueContainer::toggleValue(const char* name)
{
    if (UValue* value = findValue(name)) {
        Orvantide::IValue2* face = value->getInterface();
        face->setValue(face->getValue() == 0 ? 1 : 0);
    }
}

// ---- stored settings

bool UValueContainer::loadValue(UValue* value, FDefaults& settings, const char* key)
{
    if (!value || !key)
        return false;
    if (auto* text = castTo<UStringValue>(value)) {
        const char* stored = settings.getString(key);
        if (!stored)
            return false;
        text->setTextAndSend(stored);
        return true;
    }
    if (auto* number = castTo<UFloatValue>(value)) {
        double stored = 0.0;
        if (!settings.tryGetFloat(key, stored))
            return false;
        number->setFloatNotify(static_cast<float>(stored));
        return true;
    }
    int32_t stored = 0;
    if (!settings.tryGetInt(key, stored))
        return false;
    value->getInterface()->setValue(stored);
    return true;
}

bool UValueContainer::loadNamedValue(const char* name, FDefaults& settings, const char* key)
{
    if (!key)
        key = name;
    if (isEmptyText(key))
        return false;
    UValue* value = findValue(name);
    return value && loadValue(value, settings, key);
}

bool UValueContainer::loadAllValues(FDefaults& settings)
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i)
        if (!loadValue(getValueAt(i), settings, keyAt(*this, i)))
            return false;
    return true;
}

void UValueContainer::saveValue(UValue* value, FDefaults& settings, const char* key)
{
    if (!value || !key)
        return;
    if (auto* text = castTo<UStringValue>(value))
        (void)settings.setString(key, text->getText().getText());
    else if (auto* number = castTo<UFloatValue>(value))
        (void)settings.setFloat(key, number->getFloat());
    else
        (void)settings.setInt(key, value->getValue());
}

bool UValueContainer::saveNamedValue(const char* name, FDefaults& settings, const char* key)
{
    if (!key)
        key = name;
    if (isEmptyText(key))
        return false;
    UValue* value = findValue(name);
    if (!value)
        return false;
    saveValue(value, settings, key);
    return true;
}

bool UValueContainer::saveAllValues(FDefaults& settings)
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i)
        saveValue(getValueAt(i), settings, keyAt(*this, i));
    return true;
}

// ---- attribute archives

bool UValueContainer::storeToAttributes(FAttributes& attributes)
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i) {
        UValue* value = getValueAt(i);
        const char* name = keyAt(*this, i);
        if (auto* text = castTo<UStringValue>(value))
            (void)attributes.setText(name, text->getText().getText());
        else if (auto* number = castTo<UFloatValue>(value))
            (void)attributes.setDouble(name, number->getFloat());
        else
            (void)attributes.setInt64(name, value->getValue());
    }
    return true;
}

bool UValueContainer::restoreFromAttributes(FAttributes& attributes)
{
    const int32_t n = m_values.count();
    for (int32_t i = 0; i < n; ++i) {
        UValue* value = getValueAt(i);
        const char* name = keyAt(*this, i);
        if (!attributes.contains(name))
            continue;
        if (auto* text = castTo<UStringValue>(value)) {
            if (const char* stored = attributes.getText(name))
                text->setTextAndSend(stored);
        } else if (auto* number = castTo<UFloatValue>(value)) {
            double stored = 0.0;
            if (attributes.getDouble(name, stored))
                number->setFloatNotify(static_cast<float>(stored));
        } else {
            int64_t stored = 0;
            if (attributes.getInt64(name, stored))
                value->getInterface()->setValue(static_cast<int32_t>(static_cast<uint32_t>(stored)));
        }
    }
    return true;
}
