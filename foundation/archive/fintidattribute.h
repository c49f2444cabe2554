#pragma once

#include "foundation/archive/fattributevalue.h"

// An attribute value keyed by an unsigned 32-bit number, typically a four-character code. Equal when
// the numbers are equal; ordered by unsigned number.
class FIntIDAttribute : public FAttributeValue {
    CM_DECLARE_CLASS(FIntIDAttribute, FAttributeValue)

public:
    explicit FIntIDAttribute(uint32_t key = 0, int32_t attributeFlags = 0);
    FIntIDAttribute(const FIntIDAttribute& other) = default;

    uint32_t getKey() const { return m_key; }

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;

    // The key as an unsigned 32-bit integer, then the value.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    uint32_t m_key;
};
