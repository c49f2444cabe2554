#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/text/ftranslationtable.h"

namespace Orvantide {
class IStringList;
}

// Integer choices that the user sees as texts (attribute values, node kinds): looked up both ways and
// listed into string lists. Lookups scan from index 0 and stop at the first match; texts compare
// byte for byte. One thread at a time.
class UNameValueTable {
public:
    virtual ~UNameValueTable() = default;

    // False (the string untouched) when no entry has the value.
    virtual bool nameOfValue(int32_t value, Orvantide::String& name) const;
    // Null when no entry has the value.
    virtual const char* textOfValue(int32_t value) const;
    // -1 when no entry has the text.
    virtual int32_t valueOfName(const char* text) const;
    virtual bool findValue(const char* text, int32_t& value) const;
    virtual int32_t count() const = 0;
    virtual const char* textAt(int32_t index) const = 0;
    virtual int32_t valueAt(int32_t index) const = 0;

    // Empties the list, then appends every entry's text in index order.
    void fillStringList(Orvantide::IStringList& list) const;
    // Empties the list, then appends the text of each value that has an entry, in the values' order.
    void fillStringListFromValues(Orvantide::IStringList& list, std::span<const int32_t> values) const;
};

// Over a static array whose texts are translated on first use.
class UStaticNameValueTable : public UNameValueTable {
public:
    struct Entry {
        int32_t value;
        TranslatedText* text;
    };

    UStaticNameValueTable(Entry* entries, int32_t count) : m_entries(entries), m_count(count < 0 ? 0 : count) {}

    int32_t count() const override { return m_count; }
    // The translated text; null outside 0..count - 1.
    const char* textAt(int32_t index) const override;
    // 0 outside 0..count - 1.
    int32_t valueAt(int32_t index) const override;

private:
    Entry* m_entries;
    int32_t m_count;
};

// A table that grows at run time.
class UNameValueList : public UNameValueTable {
public:
    void add(int32_t value, const char* text);

    int32_t count() const override { return static_cast<int32_t>(m_items.size()); }
    const char* textAt(int32_t index) const override;
    int32_t valueAt(int32_t index) const override;

private:
    struct Item {
        Orvantide::String text;
        int32_t value;
    };
    std::vector<Item> m_items;
};
