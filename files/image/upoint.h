#pragma once

#include <cstdint>

// A point or a size in pixels. Plain value.
struct UPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const UPoint&) const = default;
};
