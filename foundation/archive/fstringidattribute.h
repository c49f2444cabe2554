#pragma once

#include "foundation/archive/fattributevalue.h"
#include "foundation/object/fstring.h"

// An attribute value keyed by an 8-bit text. Equal when the keys are equal byte for byte (letter
// case counts); ordered by that comparison.
class FStringIDAttribute : public FAttributeValue {
    CM_DECLARE_CLASS(FStringIDAttribute, FAttributeValue)

public:
    explicit FStringIDAttribute(const char* key = nullptr, int32_t attributeFlags = 0);
    FStringIDAttribute(const FStringIDAttribute& other) = default;

    const FString& getKey() const { return m_key; }
    bool hasKey(const char* key) const;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;

    // The key in the binary form of a string, then the value.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    FString m_key;
};
