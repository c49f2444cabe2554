#include "foundation/object/fuid.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/random.h"

namespace {

// The value of n hexadecimal digits, or false when one of them is not a digit.
bool parseHex(const char* text, int32_t digits, uint32_t& value)
{
    value = 0;
    for (int32_t i = 0; i < digits; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
        value = (value << 4) | digit;
    }
    return true;
}

void putLittle16(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void putLittle32(uint8_t* bytes, uint32_t value)
{
    putLittle16(bytes, value);
    putLittle16(bytes + 2, value >> 16);
}

void putBig32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

uint32_t getLittle16(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
}

uint32_t getBig32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// Parses digit groups at fixed places of the text into the identifier's byte layout.
struct Group {
    int32_t offset;
    int32_t digits;
};

bool parseGroups(const char* text, const Group (&groups)[5], uint8_t (&bytes)[16])
{
    uint32_t w1 = 0;
    uint32_t high = 0;
    uint32_t low = 0;
    if (!parseHex(text + groups[0].offset, groups[0].digits, w1) ||
        !parseHex(text + groups[1].offset, groups[1].digits, high) ||
        !parseHex(text + groups[2].offset, groups[2].digits, low))
        return false;
    putLittle32(bytes, w1);
    putLittle16(bytes + 4, high);
    putLittle16(bytes + 6, low);
    int32_t byte = 8;
    for (int32_t g = 3; g < 5; ++g) {
        for (int32_t pair = 0; pair < groups[g].digits / 2; ++pair) {
            uint32_t value = 0;
            if (!parseHex(text + groups[g].offset + pair * 2, 2, value))
                return false;
            bytes[byte++] = static_cast<uint8_t>(value);
        }
    }
    return true;
}

std::atomic<int32_t> s_interfaceObjects{0};

} // namespace

FUID::FUID()
{
    std::memset(m_data, 0, sizeof(m_data));
}

FUID::FUID(const uint8_t* raw)
{
    if (raw)
        std::memcpy(m_data, raw, sizeof(m_data));
    else
        std::memset(m_data, 0, sizeof(m_data));
}

FUID::FUID(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    putLittle32(m_data, l1);
    putLittle16(m_data + 4, l2 >> 16);
    putLittle16(m_data + 6, l2 & 0xFFFFu);
    putBig32(m_data + 8, l3);
    putBig32(m_data + 12, l4);
}

FUID::FUID(const FUID& other)
{
    std::memcpy(m_data, other.m_data, sizeof(m_data));
}

FUID& FUID::operator=(const FUID& other)
{
    std::memmove(m_data, other.m_data, sizeof(m_data));
    return *this;
}

FUID::~FUID() = default;

void FUID::fromRaw(const uint8_t* raw)
{
    if (raw)
        std::memmove(m_data, raw, sizeof(m_data));
}

void FUID::toRaw(uint8_t* destination) const
{
    if (destination)
        std::memmove(destination, m_data, sizeof(m_data));
}

bool FUID::generate()
{
    uint8_t fresh[16];
    if (!platform::randomBytes(fresh, sizeof(fresh)))
        return false;
    std::memcpy(m_data, fresh, sizeof(m_data));
    return true;
}

bool FUID::isValid() const
{
    for (uint8_t byte : m_data) {
        if (byte != 0)
            return true;
    }
    return false;
}

uint32_t FUID::getLong1() const
{
    return getLittle16(m_data) | getLittle16(m_data + 2) << 16;
}

uint32_t FUID::getLong2() const
{
    return getLittle16(m_data + 4) << 16 | getLittle16(m_data + 6);
}

uint32_t FUID::getLong3() const
{
    return getBig32(m_data + 8);
}

uint32_t FUID::getLong4() const
{
    return getBig32(m_data + 12);
}

void FUID::toString(char* destination) const
{
    if (!destination)
        return;
    std::snprintf(destination, kStringSize, "%08X%08X%08X%08X", getLong1(), getLong2(), getLong3(),
                  getLong4());
}

bool FUID::fromString(const char* text)
{
    if (!text || std::strlen(text) != 32)
        return false;
    static const Group groups[5] = {{0, 8}, {8, 4}, {12, 4}, {16, 4}, {20, 12}};
    uint8_t bytes[16];
    if (!parseGroups(text, groups, bytes))
        return false;
    std::memcpy(m_data, bytes, sizeof(m_data));
    return true;
}

void FUID::toRegistryString(char* destination) const
{
    if (!destination)
        return;
    std::snprintf(destination, kRegistryStringSize, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  getLong1(), getLittle16(m_data + 4), getLittle16(m_data + 6), m_data[8], m_data[9],
                  m_data[10], m_data[11], m_data[12], m_data[13], m_data[14], m_data[15]);
}

bool FUID::fromRegistryString(const char* text)
{
    if (!text || std::strlen(text) != 38)
        return false;
    static const Group groups[5] = {{1, 8}, {10, 4}, {15, 4}, {20, 4}, {25, 12}};
    uint8_t bytes[16];
    if (!parseGroups(text, groups, bytes))
        return false;
    std::memcpy(m_data, bytes, sizeof(m_data));
    return true;
}

void FUID::print(char* destination, int32_t style) const
{
    const char* format;
    switch (style) {
    case 0:
        format = "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    case 1:
        format = "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    case 2:
        format = "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    default:
        format = "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    }
    char buffer[kPrintSize];
    char* target = destination ? destination : buffer;
    std::snprintf(target, kPrintSize, format, getLong1(), getLong2(), getLong3(), getLong4());
    if (!destination)
        std::fprintf(stderr, "%s\n", buffer);
}

bool FUID::operator==(const FUID& other) const
{
    return std::memcmp(m_data, other.m_data, sizeof(m_data)) == 0;
}

int32_t atomicAdd(int32_t* count, int32_t delta)
{
    if (!count)
        return 0;
    return std::atomic_ref<int32_t>(*count).fetch_add(delta) + delta;
}

void interfaceObjectCreated()
{
    s_interfaceObjects.fetch_add(1, std::memory_order_relaxed);
}

void interfaceObjectDestroyed()
{
    s_interfaceObjects.fetch_sub(1, std::memory_order_relaxed);
}

int32_t interfaceObjectCount()
{
    return s_interfaceObjects.load(std::memory_order_relaxed);
}
