#pragma once

#include <algorithm>
#include <cstdint>

// A rectangle in pixels, right and bottom exclusive. Plain value.
struct URect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    // Shrinks this rectangle to its overlap with the other (empty when they do not meet).
    void clipTo(const URect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
    }

    bool operator==(const URect&) const = default;
};
