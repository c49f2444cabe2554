#include "foundation/archive/fstringidattributelist.h"

#include "foundation/archive/fstringidattribute.h"


FStringIDAttributeList::FStringIDAttributeList(const FStringIDAttributeList& other) : FAttributeValueList()
{
    copyFrom(other);
}

FStringIDAttributeList& FStringIDAttributeList::operator=(const FStringIDAttributeList& other)
{
    copyFrom(other);
    return *this;
}

FStringIDAttribute* FStringIDAttributeList::at(int32_t index) const
{
    return static_cast<FStringIDAttribute*>(valueAt(index));
}

int32_t FStringIDAttributeList::indexOf(const char* name) const
{
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i) {
        const FStringIDAttribute* value = at(i);
        if (value->hasKey(name))
            return i;
    }
    return -1;
}

FStringIDAttribute* FStringIDAttributeList::find(const char* name) const
{
    return at(indexOf(name));
}

bool FStringIDAttributeList::remove(const char* name)
{
    return removeAt(indexOf(name));
}

FStringIDAttribute* FStringIDAttributeList::obtain(const char* name, int32_t attributeFlags)
{
    if (FStringIDAttribute* value = find(name))
        return value;
    auto* value = new FStringIDAttribute(name, attributeFlags);
    append(value);
    return value;
}

FAttributeValue* FStringIDAttributeList::createEntry() const
{
    return new FStringIDAttribute;
}

int32_t FStringIDAttributeList::indexOfEntry(const FAttributeValue& entry) const
{
    return indexOf(static_cast<const FStringIDAttribute&>(entry).getKey().getText());
}

bool FStringIDAttributeList::setInt64(const char* name, int64_t value, int32_t attributeFlags)
{
    obtain(name, attributeFlags)->setInt64(value);
    return true;
}

bool FStringIDAttributeList::setDouble(const char* name, double value, int32_t attributeFlags)
{
    obtain(name, attributeFlags)->setDouble(value);
    return true;
}

bool FStringIDAttributeList::setText(const char* name, const char* text, int32_t attributeFlags)
{
    obtain(name, attributeFlags)->setText(text);
    return true;
}

bool FStringIDAttributeList::setBorrowedText(const char* name, const char* text, int32_t attributeFlags)
{
    obtain(name, attributeFlags)->setBorrowedText(text);
    return true;
}

bool FStringIDAttributeList::setObject(const char* name, CmObject* object, int32_t ownership, int32_t attributeFlags)
{
    if (!object) {
        (void)remove(name);
        return true;
    }
    obtain(name, attributeFlags)->setObject(object, FAttributeValue::flagsForOwnership(ownership));
    return true;
}

bool FStringIDAttributeList::setInterface(const char* name, Orvantide::FUnknown* object, int32_t ownership,
                                         int32_t attributeFlags)
{
    if (!object) {
        (void)remove(name);
        return true;
    }
    obtain(name, attributeFlags)->setInterface(object, FAttributeValue::flagsForOwnership(ownership));
    return true;
}

bool FStringIDAttributeList::setPointer(const char* name, void* pointer, int32_t attributeFlags)
{
    obtain(name, attributeFlags)->setPointer(pointer);
    return true;
}

bool FStringIDAttributeList::getInt64(const char* name, int64_t& value) const
{
    return readInt64(find(name), value);
}

bool FStringIDAttributeList::getDouble(const char* name, double& value) const
{
    return readDouble(find(name), value);
}

const char* FStringIDAttributeList::getText(const char* name) const
{
    const FStringIDAttribute* value = find(name);
    return value ? value->getText() : nullptr;
}

CmObject* FStringIDAttributeList::getObject(const char* name, const char* className) const
{
    return readObject(find(name), className);
}

void* FStringIDAttributeList::getPointer(const char* name) const
{
    const FStringIDAttribute* value = find(name);
    return value ? value->getPointer() : nullptr;
}
