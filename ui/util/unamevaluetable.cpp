#include "ui/util/unamevaluetable.h"

#include <cstring>

#include "foundation/value/istringlist.h"

bool UNameValueTable::nameOfValue(int32_t value, Orvantide::String& name) const
{
    const char* text = textOfValue(value);
    if (!text)
        return false;
    name = text;
    return true;
}

const char* UNameValueTable::textOfValue(int32_t value) const
{
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i)
        if (valueAt(i) == value)
            return textAt(i);
    return nullptr;
}

int32_t UNameValueTable::valueOfName(const char* text) const
{
    int32_t value = -1;
    return findValue(text, value) ? value : -1;
}

bool UNameValueTable::findValue(const char* text, int32_t& value) const
{
    if (!text)
        return false;
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i) {
        const char* entry = textAt(i);
        if (entry && std::strcmp(entry, text) == 0) {
            value = valueAt(i);
            return true;
        }
    }
    return false;
}

void UNameValueTable::fillStringList(Orvantide::IStringList& list) const
{
    list.removeAllItems();
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i) {
        const char* text = textAt(i);
        list.addItem(text ? text : "");
    }
}

void UNameValueTable::fillStringListFromValues(Orvantide::IStringList& list, std::span<const int32_t> values) const
{
    list.removeAllItems();
    for (int32_t value : values)
        if (const char* text = textOfValue(value))
            list.addItem(text);
}

const char* UStaticNameValueTable::textAt(int32_t index) const
{
    if (index < 0 || index >= m_count || !m_entries[index].text)
        return nullptr;
    return getTranslatedText(*m_entries[index].text);
}

int32_t UStaticNameValueTable::valueAt(int32_t index) const
{
    return index < 0 || index >= m_count ? 0 : m_entries[index].value;
}

void UNameValueList::add(int32_t value, const char* text)
{
    m_items.push_back({Orvantide::String(text ? text : ""), value});
}

const char* UNameValueList::textAt(int32_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].text.getText();
}

int32_t UNameValueList::valueAt(int32_t index) const
{
    return index < 0 || index >= count() ? 0 : m_items[static_cast<size_t>(index)].value;
}
