#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Geometry and ARGB32 surfaces: the pixel memory that windows present and that text is drawn on.
// A surface belongs to one thread at a time; nothing here locks.
namespace platform {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left and top inclusive, width and height never negative once normalised.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int32_t right() const { return x + width; }
    int32_t bottom() const { return y + height; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
    // Both in 64 bits, so rectangles near the ends of the range do not wrap.
    Rect intersected(const Rect& other) const;
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& other) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// 0xAARRGGBB, as cairo's ARGB32 keeps a pixel in native byte order.
using Color = uint32_t;
constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Premultiplied ARGB32 pixels, rows of `stride` pixels. Sizes are checked: a request beyond
// kMaxSurfaceSide on either side, or a negative one, leaves the surface empty and answers false.
class Surface {
public:
    static constexpr int32_t kMaxSurfaceSide = 16384;

    Surface() = default;
    Surface(int32_t width, int32_t height) { (void)resize(width, height); }

    // Keeps no pixels; a fresh surface is transparent black.
    [[nodiscard]] bool resize(int32_t width, int32_t height);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t stride() const { return m_width; }   // in pixels
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }

    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }
    uint32_t* row(int32_t y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const uint32_t* row(int32_t y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
    // 0 outside the surface.
    Color pixel(int32_t x, int32_t y) const;

private:
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// Clipped to the surface; the colour replaces the pixels (no blending).
void fillRect(Surface& target, const Rect& rect, Color color);

// Copies `from` of the source to (x, y) of the target, clipped on both sides; pixels replace.
void copyRect(Surface& target, int32_t x, int32_t y, const Surface& source, const Rect& from);

} // namespace platform
