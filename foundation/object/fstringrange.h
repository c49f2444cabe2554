#pragma once

#include <cstdint>

namespace Orvantide {
class String;
}

// A piece of a string's text, made by String::range: it points into the string and is valid only
// while that string stays unchanged. Strings can be constructed from it.
struct FStringRange {
    const char* start = nullptr;
    int32_t length = 0;
    const Orvantide::String* owner = nullptr;
};
