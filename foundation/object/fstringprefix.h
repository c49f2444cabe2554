#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"

// The first n characters of a text, compared with the start of other texts (strncmp/strnicmp result,
// -1, 0 or 1). A null text counts as empty.
struct FStringPrefix {
    const char* text = nullptr;
    int32_t length = 0;

    int32_t compare(const char* other, int32_t mode = Orvantide::kCompareCaseSensitive) const;
    int32_t compare(const Orvantide::String& other, int32_t mode = Orvantide::kCompareCaseSensitive) const;
};
