#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

// A 16-byte identifier of the component interface scheme: interfaces, creatable classes, host classes
// and component entries. The bytes keep a Windows GUID's memory order; declared as four words
// w1..w4: w1 little-endian, the two 16-bit halves of w2 little-endian each, w3 and w4 big-endian.
// All zero is the empty (invalid) identifier. A plain value; no locking.
class FUID {
public:
    static constexpr int32_t kStringSize = 33;         // 32 hexadecimal digits and the terminator
    static constexpr int32_t kRegistryStringSize = 39; // {8-4-4-4-12} and the terminator
    static constexpr int32_t kPrintSize = 128;

    FUID();
    // Copies 16 bytes; null gives the empty identifier.
    explicit FUID(const uint8_t* raw);
    FUID(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);
    FUID(const FUID& other);
    FUID& operator=(const FUID& other);
    virtual ~FUID();

    // Replaces the bytes; null leaves them as they are.
    void fromRaw(const uint8_t* raw);
    void toRaw(uint8_t* destination) const;
    // The bytes as an interface identifier for queryInterface.
    const uint8_t* data() const { return m_data; }

    // Fills the bytes from the system's random source; false, and nothing changed, when it fails.
    [[nodiscard]] bool generate();
    bool isValid() const;

    uint32_t getLong1() const;
    uint32_t getLong2() const;
    uint32_t getLong3() const;
    uint32_t getLong4() const;

    // 32 upper-case hexadecimal digits into at least kStringSize bytes; nothing for null.
    void toString(char* destination) const;
    // Exactly 32 hexadecimal digits; anything else answers false and changes nothing.
    [[nodiscard]] bool fromString(const char* text);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into at least kRegistryStringSize bytes.
    void toRegistryString(char* destination) const;
    // Exactly 38 characters with hexadecimal digits at the digit places; the braces and hyphens are
    // not examined. Anything else answers false and changes nothing.
    [[nodiscard]] bool fromRegistryString(const char* text);
    // A source-code form (0 INLINE_UID, 1 DECLARE_UID, 2 FUID, other DECLARE_CLASS_IID) into at least
    // kPrintSize bytes; with a null destination the text and a line break go to standard error.
    void print(char* destination, int32_t style) const;

    bool operator==(const FUID& other) const;
    bool operator!=(const FUID& other) const { return !(*this == other); }

private:
    uint8_t m_data[16];
};

// Adds delta to the count atomically and answers the new value. The reference counts of the small
// interface-implementation classes use it.
int32_t atomicAdd(int32_t* count, int32_t delta);

// The program-wide count of live interface-implementation objects: their constructors raise it, their
// destructors lower it. Atomic, since such objects are made and released on several threads.
void interfaceObjectCreated();
void interfaceObjectDestroyed();
int32_t interfaceObjectCount();
