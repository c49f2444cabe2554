#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class CmString;

// One value of one of six kinds (integer, double, text, object, interface, raw pointer) with its
// ownership and exclusion flags: the arguments of messages, attributes of project events, settings.
// A value releases what it holds when it takes another value, is cleared or destroyed. The
// exclusion flags are given at construction and survive every change of value.
// Belongs to the thread of its owner.
class FAttributeValue : public CmObject {
    CM_DECLARE_CLASS(FAttributeValue, CmObject)

public:
    enum Flags : uint16_t {
        kInteger = 0x001,
        kObject = 0x002,
        kDouble = 0x004,
        kText = 0x008,
        kCounted = 0x010,   // objects, interfaces: the value added a reference of its own
        kBorrowed = 0x010,  // texts: the pointer is the caller's
        kOwned = 0x020,     // objects, interfaces: the caller's reference passed to the value
        kAttrNotStored = 0x040,
        kAttrNoCopy = 0x080,
        kInterface = 0x100,
        kPointer = 0x200,

        kKindMask = kInteger | kObject | kDouble | kText | kInterface | kPointer,
        kExclusionMask = kAttrNotStored | kAttrNoCopy,
    };

    // Attribute flags: bit 0 excludes the value from archives, bit 1 from copies.
    explicit FAttributeValue(int32_t attributeFlags = 0);
    // An owned object is cloned, an owned interface copied through IObjectCopy when it offers it,
    // an owned text copied; everything else is shared as it is.
    FAttributeValue(const FAttributeValue& other);
    FAttributeValue& operator=(const FAttributeValue&) = delete;
    ~FAttributeValue() override;

    // Releases what the value holds and zeroes it; the flags stay.
    void clear();
    // The flag of a container ownership mode: 1 kOwned, 2 kCounted, any other 0.
    static uint16_t flagsForOwnership(int32_t ownership)
    {
        return ownership == 1 ? kOwned : ownership == 2 ? kCounted : 0;
    }
    // Ownership: kCounted (a reference is added) or kOwned (the caller's reference passes), or 0.
    void setObject(CmObject* object, uint16_t ownership);
    void setInterface(Orvantide::FUnknown* object, uint16_t ownership);
    // For an object value, the pointer; the caller takes whatever the value owned (a reference when
    // the value was owned or counted, none when plain), so this one stays a plain pointer. Null
    // otherwise.
    CmObject* takeObject();
    void setInt64(int64_t value);
    void setDouble(double value);
    // Copied into a CmString the value owns.
    void setText(const char* text);
    // The caller's pointer itself: the caller keeps the text alive.
    void setBorrowedText(const char* text);
    void setPointer(void* pointer);

    uint16_t getFlags() const { return m_flags; }
    uint16_t getKind() const { return m_flags & kKindMask; }
    bool isEmpty() const { return getKind() == 0; }
    bool isStored() const { return (m_flags & (kAttrNotStored | kPointer)) == 0; }
    bool isCopied() const { return (m_flags & kAttrNoCopy) == 0; }

    // The text of a text value or of an object value that is a CmString; null otherwise.
    const char* getText() const;
    // An integer; a text read as a decimal number; 0 otherwise (doubles are not converted).
    int64_t getInt64() const;
    // A double; a text read as a number; 0 otherwise.
    double getDouble() const;
    void* getPointer() const;
    // Borrowed: the value keeps whatever it holds.
    CmObject* getObject() const;
    Orvantide::FUnknown* getInterface() const;

    // The flags, then the value by kind. Borrowed texts, raw pointers, interfaces and empty values
    // are not written (false).
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

protected:
    void copyValueFrom(const FAttributeValue& other);

private:
    union Value {
        int64_t integer;
        double real;
        CmObject* object;
        Orvantide::FUnknown* unknown;
        CmString* string;
        const char* text;
        void* pointer;
    };

    Value m_value{};
    uint16_t m_flags = 0;
};
