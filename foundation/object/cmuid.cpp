#include "foundation/object/cmuid.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

CM_REGISTER_CLASS(CmUID, 0)

namespace {

uint8_t hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}

} // namespace

void CmUID::toHexText(char* destination) const
{
    if (!destination)
        return;
    static const char digits[] = "0123456789ABCDEF";
    const uint8_t* bytes = m_uid.data();
    for (int32_t i = 0; i < 16; ++i) {
        destination[2 * i] = digits[bytes[i] >> 4];
        destination[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    destination[32] = '\0';
}

bool CmUID::fromHexText(const char* text)
{
    if (!text)
        return true;
    uint8_t bytes[16];
    m_uid.toRaw(bytes);
    const size_t length = strnlen(text, 32);
    for (size_t i = 0; i < length; i += 2) {
        const uint8_t high = hexValue(text[i]);
        const uint8_t low = i + 1 < length ? hexValue(text[i + 1]) : 0;
        bytes[i / 2] = static_cast<uint8_t>((high << 4) | low);
    }
    m_uid.fromRaw(bytes);
    return true;
}

void CmUID::toString(Orvantide::String& text) const
{
    char digits[FUID::kStringSize];
    m_uid.toString(digits);
    text = digits;
}

bool CmUID::isEqual(const CmObject* other) const
{
    return other && other->isA(kClassName) && static_cast<const CmUID*>(other)->m_uid == m_uid;
}
