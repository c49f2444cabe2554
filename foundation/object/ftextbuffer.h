#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"

// A fixed character buffer of the caller's, filled with strncpy rules: at most capacity characters,
// and no terminator when the text fills the capacity. assign answers the result value given at
// construction, so that a call can fill a buffer and answer its own result in one statement.
struct FTextBuffer {
    char* destination = nullptr;
    int32_t capacity = 0;
    int32_t result = 0;

    // n < 0: the whole text; a count beyond the text stops at its terminator.
    int32_t assign(const char* text, int32_t n = -1) const;
    int32_t assign(const Orvantide::String& text, int32_t n = -1) const;
    int32_t assign(const FStringRange& range) const;
};
