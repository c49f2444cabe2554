#pragma once

#include <cstdint>

#include "foundation/archive/fattributevaluelist.h"

namespace Orvantide {
class FUnknown;
}
class FStringIDAttribute;

// A list of values keyed by an 8-bit name: the arguments and attributes that
// objects carry. Setting a missing key appends a new value with the given attribute flags (bit 0
// archive-excluded, bit 1 copy-excluded); every setter answers true. Lookup walks the list in order.
// Belongs to the thread of its owner.
class FStringIDAttributeList : public FAttributeValueList {
public:
    FStringIDAttributeList() = default;
    // Copies the values that are not copy-excluded.
    FStringIDAttributeList(const FStringIDAttributeList& other);
    FStringIDAttributeList& operator=(const FStringIDAttributeList& other);

    bool setInt64(const char* name, int64_t value, int32_t attributeFlags = 0);
    bool setDouble(const char* name, double value, int32_t attributeFlags = 0);
    // A copy of the text.
    bool setText(const char* name, const char* text, int32_t attributeFlags = 0);
    // The caller's pointer: the caller keeps the text alive.
    bool setBorrowedText(const char* name, const char* text, int32_t attributeFlags = 0);
    // Ownership 0 plain, 1 owned (the caller's reference passes), 2 counted. Null removes the key.
    bool setObject(const char* name, CmObject* object, int32_t ownership, int32_t attributeFlags = 0);
    bool setInterface(const char* name, Orvantide::FUnknown* object, int32_t ownership, int32_t attributeFlags = 0);
    bool setPointer(const char* name, void* pointer, int32_t attributeFlags = 0);

    bool getInt64(const char* name, int64_t& value) const;
    bool getDouble(const char* name, double& value) const;
    const char* getText(const char* name) const;
    // The object, or the CmObject behind an interface value, borrowed; null when absent, of another
    // kind, or not of the class when a class name is given.
    CmObject* getObject(const char* name, const char* className = nullptr) const;
    void* getPointer(const char* name) const;

    bool hasKey(const char* name) const { return indexOf(name) >= 0; }
    int32_t indexOf(const char* name) const;
    FStringIDAttribute* find(const char* name) const;
    FStringIDAttribute* at(int32_t index) const;
    // Frees the value; false when absent.
    bool remove(const char* name);

protected:
    FAttributeValue* createEntry() const override;
    int32_t indexOfEntry(const FAttributeValue& entry) const override;

private:
    // The value of the key, appended with the flags when missing.
    FStringIDAttribute* obtain(const char* name, int32_t attributeFlags);
};
