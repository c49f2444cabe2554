#pragma once

#include "foundation/object/fstring.h"

class PConnDesc;
class PPort;

// The text that names a port from one run of the program to the next: a direction letter ("I" when
// the port brings data into the program, "O" when it carries data out), "|", the device name, "|",
// the port name. Stored connections, mappings and port lists name ports by it; comparisons use the
// program's default text rule.
//
// A "|" inside a name would make two different ports share one ID. Where the plain form reads back
// to the same names (always so when no name holds a "|") the ID is exactly the plain form; otherwise
// both names are written with "\" before each "\" and "|" of theirs. Reading: an ID with two "|" is
// split at them; one with more is split at its unescaped "|" when that gives three parts (and those
// are unescaped), else the device name runs from the first to the last "|".
//
// A value; one thread at a time.
class PPortID : public FString {
public:
    static constexpr const char* kClassName = "PPortID";

    using FString::FString;
    using FString::operator=;
    PPortID() = default;
    PPortID(const PPortID& other) = default;
    PPortID& operator=(const PPortID& other) = default;

    // Empties the ID and answers false when either name is null or empty.
    bool compose(const char* deviceName, const char* portName, bool isInput);
    // From the port's device name, name and IPort::isInput.
    bool setFromPort(const PPort* port);
    // From an address naming device and port (kind 3); false for any other kind.
    bool setFromAddress(const PConnDesc& address, bool isInput);

    // Begins with "I|" or "O|" (byte-wise, upper case).
    bool isValid() const;
    bool isInputID() const;

    // False (out untouched) when the ID has no two separate "|".
    bool extractDeviceName(Orvantide::String& out) const;
    bool extractPortName(Orvantide::String& out) const;

private:
    // The positions of the separators after the letter and before the port name, and whether the
    // names are escaped. False when there are no two separate "|".
    bool split(int32_t& first, int32_t& last, bool& escaped) const;
};
