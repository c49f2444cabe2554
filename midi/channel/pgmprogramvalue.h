#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"

// A program number 0 to 127 shown by its General MIDI name ("1 Acoustic Grand Piano"); typing a
// number chooses that program. User-interface thread, as every value.
class PGmProgramValue : public UIntValue {
    CM_DECLARE_CLASS(PGmProgramValue, UIntValue)
public:
    PGmProgramValue() : UIntValue(0, 127) {}
    PGmProgramValue(const PGmProgramValue& other) = default;

    // The General MIDI name of a program 0 to 127; null outside.
    static const char* programName(int32_t program);

    // The number counted from 1, then the name.
    void toString(Orvantide::String& text) const override;
};
