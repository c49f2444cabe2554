#include "foundation/archive/fintidattributelist.h"

#include "foundation/archive/fintidattribute.h"


FIntIDAttributeList::FIntIDAttributeList(const FIntIDAttributeList& other) : FAttributeValueList()
{
    copyFrom(other);
}

FIntIDAttributeList& FIntIDAttributeList::operator=(const FIntIDAttributeList& other)
{
    copyFrom(other);
    return *this;
}

FIntIDAttribute* FIntIDAttributeList::at(int32_t index) const
{
    return static_cast<FIntIDAttribute*>(valueAt(index));
}

int32_t FIntIDAttributeList::indexOf(uint32_t key) const
{
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i) {
        const FIntIDAttribute* value = at(i);
        if (value->getKey() == key)
            return i;
    }
    return -1;
}

FIntIDAttribute* FIntIDAttributeList::find(uint32_t key) const
{
    return at(indexOf(key));
}

bool FIntIDAttributeList::remove(uint32_t key)
{
    return removeAt(indexOf(key));
}

FIntIDAttribute* FIntIDAttributeList::obtain(uint32_t key, int32_t attributeFlags)
{
    if (FIntIDAttribute* value = find(key))
        return value;
    auto* value = new FIntIDAttribute(key, attributeFlags);
    append(value);
    return value;
}

FAttributeValue* FIntIDAttributeList::createEntry() const
{
    return new FIntIDAttribute;
}

int32_t FIntIDAttributeList::indexOfEntry(const FAttributeValue& entry) const
{
    return indexOf(static_cast<const FIntIDAttribute&>(entry).getKey());
}

bool FIntIDAttributeList::setInt64(uint32_t key, int64_t value, int32_t attributeFlags)
{
    obtain(key, attributeFlags)->setInt64(value);
    return true;
}

bool FIntIDAttributeList::setDouble(uint32_t key, double value, int32_t attributeFlags)
{
    obtain(key, attributeFlags)->setDouble(value);
    return true;
}

bool FIntIDAttributeList::setText(uint32_t key, const char* text, int32_t attributeFlags)
{
    obtain(key, attributeFlags)->setText(text);
    return true;
}

bool FIntIDAttributeList::setBorrowedText(uint32_t key, const char* text, int32_t attributeFlags)
{
    obtain(key, attributeFlags)->setBorrowedText(text);
    return true;
}

bool FIntIDAttributeList::setObject(uint32_t key, CmObject* object, int32_t ownership, int32_t attributeFlags)
{
    if (!object) {
        (void)remove(key);
        return true;
    }
    obtain(key, attributeFlags)->setObject(object, FAttributeValue::flagsForOwnership(ownership));
    return true;
}

bool FIntIDAttributeList::setInterface(uint32_t key, Orvantide::FUnknown* object, int32_t ownership,
                                         int32_t attributeFlags)
{
    if (!object) {
        (void)remove(key);
        return true;
    }
    obtain(key, attributeFlags)->setInterface(object, FAttributeValue::flagsForOwnership(ownership));
    return true;
}

bool FIntIDAttributeList::setPointer(uint32_t key, void* pointer, int32_t attributeFlags)
{
    obtain(key, attributeFlags)->setPointer(pointer);
    return true;
}

bool FIntIDAttributeList::getInt64(uint32_t key, int64_t& value) const
{
    return readInt64(find(key), value);
}

bool FIntIDAttributeList::getDouble(uint32_t key, double& value) const
{
    return readDouble(find(key), value);
}

const char* FIntIDAttributeList::getText(uint32_t key) const
{
    const FIntIDAttribute* value = find(key);
    return value ? value->getText() : nullptr;
}

CmObject* FIntIDAttributeList::getObject(uint32_t key, const char* className) const
{
    return readObject(find(key), className);
}

void* FIntIDAttributeList::getPointer(uint32_t key) const
{
    const FIntIDAttribute* value = find(key);
    return value ? value->getPointer() : nullptr;
}
