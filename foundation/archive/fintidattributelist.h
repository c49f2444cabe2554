#pragma once

#include <cstdint>

#include "foundation/archive/fattributevaluelist.h"

namespace Orvantide {
class FUnknown;
}
class FIntIDAttribute;

// A list of values keyed by an unsigned 32-bit number (a four-character code): the arguments and
// attributes that objects carry. Setting a missing key appends a new value with the given attribute
// flags (bit 0 archive-excluded, bit 1 copy-excluded); every setter answers true. Lookup walks the
// list in order.
// Belongs to the thread of its owner.
class FIntIDAttributeList : public FAttributeValueList {
public:
    FIntIDAttributeList() = default;
    // Copies the values that are not copy-excluded.
    FIntIDAttributeList(const FIntIDAttributeList& other);
    FIntIDAttributeList& operator=(const FIntIDAttributeList& other);

    bool setInt64(uint32_t key, int64_t value, int32_t attributeFlags = 0);
    bool setDouble(uint32_t key, double value, int32_t attributeFlags = 0);
    // A copy of the text.
    bool setText(uint32_t key, const char* text, int32_t attributeFlags = 0);
    // The caller's pointer: the caller keeps the text alive.
    bool setBorrowedText(uint32_t key, const char* text, int32_t attributeFlags = 0);
    // Ownership 0 plain, 1 owned (the caller's reference passes), 2 counted. Null removes the key.
    bool setObject(uint32_t key, CmObject* object, int32_t ownership, int32_t attributeFlags = 0);
    bool setInterface(uint32_t key, Orvantide::FUnknown* object, int32_t ownership, int32_t attributeFlags = 0);
    bool setPointer(uint32_t key, void* pointer, int32_t attributeFlags = 0);

    bool getInt64(uint32_t key, int64_t& value) const;
    bool getDouble(uint32_t key, double& value) const;
    const char* getText(uint32_t key) const;
    // The object, or the CmObject behind an interface value, borrowed; null when absent, of another
    // kind, or not of the class when a class name is given.
    CmObject* getObject(uint32_t key, const char* className = nullptr) const;
    void* getPointer(uint32_t key) const;

    bool hasKey(uint32_t key) const { return indexOf(key) >= 0; }
    int32_t indexOf(uint32_t key) const;
    FIntIDAttribute* find(uint32_t key) const;
    FIntIDAttribute* at(int32_t index) const;
    // Frees the value; false when absent.
    bool remove(uint32_t key);

protected:
    FAttributeValue* createEntry() const override;
    int32_t indexOfEntry(const FAttributeValue& entry) const override;

private:
    // The value of the key, appended with the flags when missing.
    FIntIDAttribute* obtain(uint32_t key, int32_t attributeFlags);
};
