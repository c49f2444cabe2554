#include "ui/control/unamedvalues.h"

#include <charconv>
#include <memory>
#include <string_view>

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fterminator.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"

CM_REGISTER_CLASS(UNamedValueRegistry, 0)

namespace unamedvalues_detail {

UNamedValueRegistry* s_registry = nullptr;   // one reference

std::vector<std::string_view> splitParts(std::string_view name)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = name.find(':'); at != std::string_view::npos; at = name.find(':', start)) {
        parts.push_back(name.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(name.substr(start));
    return parts;
}

// A whole decimal integer within 32 bits.
bool readDecimal(std::string_view text, int32_t& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool shutdownRegistry()
{
    UNamedValueRegistry::destroyInstance();
    return true;
}

const FTerminator s_namedValuesTerminator(&shutdownRegistry, "UNamedValueRegistry");

} // namespace unamedvalues_detail

UNamedValueRegistry::~UNamedValueRegistry()
{
    for (Record& record : m_controllerValues)
        if (record.value)
            record.value->removeDependent(this);
    for (Record& record : m_globalValues)
        if (record.value)
            record.value->releaseReference();
}

UNamedValueRegistry& UNamedValueRegistry::instance()
{
    if (!unamedvalues_detail::s_registry)
        unamedvalues_detail::s_registry = new UNamedValueRegistry();
    return *unamedvalues_detail::s_registry;
}

void UNamedValueRegistry::destroyInstance()
{
    if (UNamedValueRegistry* registry = unamedvalues_detail::s_registry) {
        unamedvalues_detail::s_registry = nullptr;
        registry->releaseReference();
    }
}

UValue* UNamedValueRegistry::makeValue(const std::string& name)
{
    const std::vector<std::string_view> parts = unamedvalues_detail::splitParts(name);
    if (parts.size() < 2 || (parts[0] != "ctrl" && parts[0] != "glob"))
        return nullptr;
    if (parts[1] == "bool") {
        auto* value = new UValue();
        if (parts.size() > 2 && parts[2] == "true")
            value->setValue(1);
        return value;
    }
    if (parts[1] != "int")
        return nullptr;
    int32_t numbers[3] = {0, 0, 0};
    for (size_t i = 2; i < parts.size() && i < 5; ++i)
        if (!unamedvalues_detail::readDecimal(parts[i], numbers[i - 2]))
            return nullptr;
    if (parts.size() > 3 && numbers[1] < numbers[0])
        return nullptr;   // a range upside down describes no value
    auto* value = new UIntValue(numbers[0], parts.size() > 3 ? numbers[1] : numbers[0]);
    if (parts.size() > 4)
        value->setValue(numbers[2]);
    return value;
}

UValue* UNamedValueRegistry::findValue(const char* name, IController* controller)
{
    if (!name)
        return nullptr;
    const std::string_view text(name);
    const bool local = text.starts_with("ctrl:");
    if (!local && !text.starts_with("glob:"))
        return nullptr;
    std::vector<Record>& records = local ? m_controllerValues : m_globalValues;
    IController* owner = local ? controller : nullptr;
    for (const Record& record : records)
        if (record.name == text && record.controller == owner) {
            if (record.value)
                record.value->addReference();
            return record.value;
        }
    UValue* value = makeValue(std::string(text));
    records.push_back({std::string(text), owner, value});
    if (!value)
        return nullptr;
    if (local) {
        // The caller's reference is the only one: the record goes when the value ends.
        value->addDependent(this);
        return value;
    }
    value->addReference();
    return value;
}

void UNamedValueRegistry::update(CmObject* sender, int32_t message)
{
    if (message != UValue::kMessageDestroyed || !sender)
        return;
    for (auto it = m_controllerValues.begin(); it != m_controllerValues.end(); ++it)
        if (it->value == sender) {
            it->value->removeDependent(this);
            m_controllerValues.erase(it);
            return;
        }
}

UValue* findNamedValue(const char* name, IController* controller)
{
    return UNamedValueRegistry::instance().findValue(name, controller);
}
