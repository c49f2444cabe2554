#include "platform/draw.h"
#include "platform/hlscolor.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

int32_t saturatedInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

Rect Rect::intersected(const Rect& other) const
{
    const int64_t left = std::max<int64_t>(x, other.x);
    const int64_t top = std::max<int64_t>(y, other.y);
    const int64_t r = std::min<int64_t>(int64_t(x) + width, int64_t(other.x) + other.width);
    const int64_t b = std::min<int64_t>(int64_t(y) + height, int64_t(other.y) + other.height);
    if (r <= left || b <= top)
        return {};
    return {int32_t(left), int32_t(top), saturatedInt32(r - left), saturatedInt32(b - top)};
}

Rect Rect::united(const Rect& other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    const int64_t left = std::min<int64_t>(x, other.x);
    const int64_t top = std::min<int64_t>(y, other.y);
    const int64_t r = std::max<int64_t>(int64_t(x) + width, int64_t(other.x) + other.width);
    const int64_t b = std::max<int64_t>(int64_t(y) + height, int64_t(other.y) + other.height);
    return {int32_t(left), int32_t(top), saturatedInt32(r - left), saturatedInt32(b - top)};
}

bool Surface::resize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        m_pixels.clear();
        m_width = m_height = 0;
        return false;
    }
    try {
        m_pixels.assign(size_t(width) * size_t(height), 0u);
    } catch (const std::bad_alloc&) {
        m_pixels.clear();
        m_width = m_height = 0;
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

Color Surface::pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return row(y)[x];
}

void fillRect(Surface& target, const Rect& rect, Color color)
{
    const Rect part = rect.intersected(target.bounds());
    for (int32_t y = part.y; y < part.bottom(); ++y)
        std::fill_n(target.row(y) + part.x, part.width, color);
}

void copyRect(Surface& target, int32_t x, int32_t y, const Surface& source, const Rect& from)
{
    // Clip the source first, then the shifted rectangle against the target.
    const Rect src = from.intersected(source.bounds());
    if (src.isEmpty())
        return;
    const int64_t dx = int64_t(x) - from.x;
    const int64_t dy = int64_t(y) - from.y;
    const int64_t left = std::max<int64_t>(src.x + dx, 0);
    const int64_t top = std::max<int64_t>(src.y + dy, 0);
    const int64_t right = std::min<int64_t>(int64_t(src.right()) + dx, target.width());
    const int64_t bottom = std::min<int64_t>(int64_t(src.bottom()) + dy, target.height());
    if (right <= left || bottom <= top)
        return;
    for (int64_t ty = top; ty < bottom; ++ty) {
        const uint32_t* in = source.row(int32_t(ty - dy)) + (left - dx);
        std::memmove(target.row(int32_t(ty)) + left, in, size_t(right - left) * sizeof(uint32_t));
    }
}

double hlsHueToChannel(double m1, double m2, double hue)
{
    if (hue < 0)
        hue += 360.0;
    else if (hue > 360.0)
        hue -= 360.0;
    if (hue < 60.0)
        return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0)
        return m2;
    if (hue < 240.0)
        return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

uint32_t colorFromHLS(int32_t hue, int32_t luminance, int32_t saturation)
{
    const auto channel = [](double value) { return uint32_t(std::clamp(static_cast<int32_t>(value * 255.0), 0, 255)); };
    const double L = luminance / 255.0, S = saturation / 255.0;
    if (saturation == 0) {
        const uint32_t grey = channel(L);
        return 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
    const double m2 = L < 0.5 ? L * (1.0 + S) : L + S - L * S;
    const double m1 = 2.0 * L - m2;
    const double H = hue / 255.0 * 360.0;
    return 0xFF000000u | (channel(hlsHueToChannel(m1, m2, H + 120.0)) << 16) |
           (channel(hlsHueToChannel(m1, m2, H)) << 8) | channel(hlsHueToChannel(m1, m2, H - 120.0));
}

} // namespace platform
