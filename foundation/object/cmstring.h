#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// A string as an object, so that texts can live in containers, archives and messages. Equality,
// order and hash follow the text, case-sensitively (never the program-wide default rule, which
// another thread may change meanwhile). Owned by one thread at a time, like any string.
class CmString : public CmObject, public FString {
    CM_DECLARE_CLASS(CmString, CmObject)
public:
    CmString() = default;
    explicit CmString(const char* text, int32_t n = -1) : FString(text, n) {}
    CmString(int32_t count, char c) : FString(count, c) {}
    CmString(const Orvantide::String& other, int32_t n) : FString(other, n) {}
    explicit CmString(const FStringRange& range) : FString(range) {}
    CmString(const CmString& other) = default;
    CmString& operator=(const CmString& other) = default;
    using FString::operator=;

    // Texts equal when the other is-a "CmString"; identity otherwise.
    bool isEqual(const CmObject* other) const override;
    // By text when the other is-a "CmString"; by address otherwise.
    int32_t compare(const CmObject* other) const override;
    using FString::compare;
    // h = (h * 64 + byte) mod n over the text; 0 for an empty text or n <= 0.
    int32_t hashCode(int32_t n) const override;

    // The binary form of the text, in the archive stream's byte order.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // The text as the value "s"; storing refers to this string's text without copying it.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};
