#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"

namespace Orvantide {
class String;
}

// A class or interface identifier as an object, so that identifiers can be archived, compared and
// kept in containers. The binary archive writes the 16 bytes in memory order as 32 hexadecimal
// digits; the attribute archive stores FUID's text form of the four words as "GUID".
// A value: one thread at a time.
class CmUID : public CmObject {
    CM_DECLARE_CLASS(CmUID, CmObject)
public:
    static constexpr int32_t kHexTextSize = 33; // 32 digits and the terminator

    CmUID() = default;
    // Null gives the empty identifier.
    explicit CmUID(const uint8_t* raw) : m_uid(raw) {}
    CmUID(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) : m_uid(l1, l2, l3, l4) {}
    explicit CmUID(const FUID& uid) : m_uid(uid) {}
    CmUID(const CmUID& other) : CmObject(other), m_uid(other.m_uid) {}
    CmUID& operator=(const CmUID& other)
    {
        m_uid = other.m_uid;
        return *this;
    }

    const FUID& getFUID() const { return m_uid; }
    FUID& getFUID() { return m_uid; }
    const uint8_t* data() const { return m_uid.data(); }

    // The bytes in memory order as upper-case digits, into at least kHexTextSize bytes.
    void toHexText(char* destination) const;
    // The text's characters taken in pairs, each pair one byte, at most 32 characters; a character
    // that is no hexadecimal digit counts as 0, and a last lone character is a high half. Bytes the
    // text does not reach keep their value. Null changes nothing. Answers true.
    bool fromHexText(const char* text);
    // FUID's text form.
    void toString(Orvantide::String& text) const;

    // CmObject
    bool isEqual(const CmObject* other) const override;
    // Reads the digits as a string; answers true even when none could be read (the bytes then stay).
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // False, and the bytes unchanged, unless "GUID" holds exactly 32 hexadecimal digits.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    FUID m_uid;
};
