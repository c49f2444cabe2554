#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

namespace Orvantide {
class String;
}
class AttributeVariant;
class UValue;

// The dynamically typed value: empty, a 64-bit integer, a double, an 8-bit text or an object.
// Without the owned bit a text or object is only borrowed and the caller keeps it alive; with it a
// text is a C-heap copy the variant frees and an object holds a reference the variant releases.
// Conversions never fail loudly: unreadable texts give 0, missing objects null.
// A value: one thread at a time.
class CmVariant : public CmObject {
    CM_DECLARE_CLASS(CmVariant, CmObject)
public:
    enum Type : uint16_t {
        kEmpty = 0x00,
        kInteger = 0x01,
        kObject = 0x02,
        kFloat = 0x04,
        kString = 0x08,
        kKindMask = 0x0F,
        kOwned = 0x10,
    };

    CmVariant() = default;
    explicit CmVariant(int32_t value) : CmVariant(static_cast<int64_t>(value)) {}
    explicit CmVariant(int64_t value);
    explicit CmVariant(double value);
    // Borrowed.
    explicit CmVariant(const char* text);
    // Borrowed.
    explicit CmVariant(CmObject* object);
    explicit CmVariant(Orvantide::FUnknown* unknown);
    explicit CmVariant(const AttributeVariant& value);
    // Texts are copied and objects cloned: the copy owns what it holds.
    CmVariant(const CmVariant& other);
    CmVariant& operator=(const CmVariant& other);
    ~CmVariant() override;

    uint16_t getType() const { return m_type; }
    uint16_t getKind() const { return static_cast<uint16_t>(m_type & kKindMask); }
    bool isOwned() const { return (m_type & kOwned) != 0; }
    bool isEmpty() const { return m_type == kEmpty; }

    // Frees an owned text or releases an owned object; the variant is empty afterwards.
    void clear();
    // The owned bit alone; what is held is not touched.
    void setOwned(bool owned);
    // An owned copy; a null text is kept as a borrowed null.
    void setString(const char* text);
    // The caller's pointer, borrowed: the caller keeps the text alive.
    void setBorrowedString(const char* text);
    // A borrowed text becomes an owned copy; anything else is left alone.
    void makeOwned();
    // An object that is a CmObject is borrowed; any other interface is held, with one reference of
    // its own, by an owned CmDelegatingUnknown. Null stores a null object.
    void setInterface(Orvantide::FUnknown* unknown);

    // Floating values truncate toward zero, saturating at the 64-bit range (NaN gives 0); texts are
    // read as a leading decimal number.
    int64_t getInt64() const;
    double getFloat() const;
    // The text pointer of a text variant (null for any other kind).
    const char* getString() const { return getKind() == kString ? m_value.text : nullptr; }
    // The stored object when it is-a className; borrowed.
    CmObject* getObject(const char* className) const;

    // Integers in decimal, doubles with two decimals, CmString and CmTime objects by their text.
    // False, and the string unchanged, for other objects and the empty variant.
    bool toString(Orvantide::String& text) const;
    // Writes this variant into a value by the value's own setter for the kind.
    void assignToValue(UValue& value) const;
    // Clears, then takes the other's kind and a copy of what it holds (texts copied, objects cloned).
    void assign(const CmVariant& other);

    // Texts and objects are handed over as borrowed pointers: this variant must outlive the use.
    void toAttributeVariant(AttributeVariant& value) const;
    // As toAttributeVariant, but a null object leaves the target as it was.
    void assignToAttributeVariant(AttributeVariant& value) const;
    // Texts are copied; objects go through setInterface.
    void fromAttributeVariant(const AttributeVariant& value);

    bool isEqualVariant(const CmVariant& other) const;
    // -1, 0 or 1.
    int32_t compareVariant(const CmVariant& other) const;

    // CmObject: variants by value; any other object as CmObject does.
    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    // "type", then by kind "obj" (a plain pointer), "fValue", "str" (the text not copied) or "lValue".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // Owned: the variant keeps the holder's reference.
    void setObject(Orvantide::IPtr<CmObject> object);

    uint16_t m_type = kEmpty;
    union Value {
        int64_t integer;
        double floating;
        CmObject* object;
        char* text;
    } m_value = {0};
};
