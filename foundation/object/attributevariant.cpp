#include "foundation/object/attributevariant.h"

#include <cstdlib>
#include <cstring>
#include <new>

char* duplicateText(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text, size);
    return copy;
}

AttributeVariant::AttributeVariant(const AttributeVariant& other)
{
    copyFrom(other);
}

AttributeVariant& AttributeVariant::operator=(const AttributeVariant& other)
{
    if (this == &other)
        return *this;
    // Copy before clearing: the old value may be what keeps the other's text or object alive.
    AttributeVariant copy(other);
    clear();
    m_type = copy.m_type;
    m_value = copy.m_value;
    copy.m_type = 0;
    copy.m_value.integer = 0;
    return *this;
}

AttributeVariant::~AttributeVariant()
{
    clear();
}

void AttributeVariant::copyFrom(const AttributeVariant& other)
{
    m_type = other.m_type;
    if ((other.m_type & kString) && other.m_value.text) {
        m_value.text = duplicateText(other.m_value.text);
        m_type |= kOwned;
    } else if ((other.m_type & kObject) && other.m_value.object) {
        other.m_value.object->addRef();
        m_value.object = other.m_value.object;
        m_type |= kOwned;
    } else {
        m_value = other.m_value;
        // An owned bit without a text or object to own would make clear free a number.
        if (!(m_type & (kString | kObject)))
            m_type &= static_cast<uint16_t>(~kOwned);
    }
}

void AttributeVariant::clear()
{
    if (m_type & kOwned) {
        if ((m_type & kString) && m_value.text)
            std::free(m_value.text);
        else if ((m_type & kObject) && m_value.object)
            m_value.object->release();
    }
    m_type = 0;
    m_value.integer = 0;
}

void AttributeVariant::setInt(int64_t value)
{
    clear();
    m_type = kInteger;
    m_value.integer = value;
}

void AttributeVariant::setFloat(double value)
{
    clear();
    m_type = kFloat;
    m_value.floating = value;
}

void AttributeVariant::setString(const char* text)
{
    clear();
    m_type = kString;
    m_value.text = const_cast<char*>(text);
}

void AttributeVariant::setOwnedString(const char* text)
{
    // Duplicate first: the text may belong to this variant.
    char* copy = text ? duplicateText(text) : nullptr;
    clear();
    m_type = copy ? static_cast<uint16_t>(kString | kOwned) : static_cast<uint16_t>(kString);
    m_value.text = copy;
}

void AttributeVariant::setObject(Orvantide::FUnknown* object)
{
    clear();
    m_type = kObject;
    m_value.object = object;
}

void AttributeVariant::setOwnedObject(Orvantide::FUnknown* object)
{
    if (object)
        object->addRef();
    clear();
    m_type = object ? static_cast<uint16_t>(kObject | kOwned) : static_cast<uint16_t>(kObject);
    m_value.object = object;
}
