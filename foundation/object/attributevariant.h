#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

// A C-heap copy of the text, for the owner to free(); throws std::bad_alloc when memory runs out.
char* duplicateText(const char* text);

// The 16-byte tagged value handed through the attribute interface to components: a 16-bit type word,
// then at byte 8 one 8-byte value. With the owned bit the variant owns its text (a C-heap block) or
// holds a reference on its object, and gives them up when cleared. A plain value; no locking.
class AttributeVariant {
public:
    enum Type : uint16_t {
        kInteger = 0x01,
        kFloat = 0x02,
        kString = 0x04,
        kObject = 0x08,
        kOwned = 0x10,
    };

    AttributeVariant() = default;
    // Texts and objects are always owned by the copy: a text is duplicated, an object gets a reference.
    AttributeVariant(const AttributeVariant& other);
    AttributeVariant& operator=(const AttributeVariant& other);
    ~AttributeVariant();

    // Frees an owned text or releases an owned object, then zeroes all 16 bytes.
    void clear();

    uint16_t getType() const { return m_type; }
    bool isOwned() const { return (m_type & kOwned) != 0; }
    int64_t getInt() const { return (m_type & kInteger) ? m_value.integer : 0; }
    double getFloat() const { return (m_type & kFloat) ? m_value.floating : 0.0; }
    const char* getString() const { return (m_type & kString) ? m_value.text : nullptr; }
    Orvantide::FUnknown* getObject() const { return (m_type & kObject) ? m_value.object : nullptr; }

    // Each setter clears the old value first.
    void setInt(int64_t value);
    void setFloat(double value);
    // Borrowed: the caller keeps the text alive while the variant holds it.
    void setString(const char* text);
    // Owned: a copy of the text on the C heap; null stores no text.
    void setOwnedString(const char* text);
    // Borrowed: no reference is taken.
    void setObject(Orvantide::FUnknown* object);
    // Owned: takes a reference of its own (addRef); null stores no object.
    void setOwnedObject(Orvantide::FUnknown* object);

private:
    void copyFrom(const AttributeVariant& other);

    uint16_t m_type = 0;
    union Value {
        int64_t integer;
        double floating;
        char* text;
        Orvantide::FUnknown* object;
    } m_value = {0};
};

static_assert(sizeof(AttributeVariant) == 16, "the variant crosses the component interface as 16 bytes");
