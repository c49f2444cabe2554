#include "platform/draw.h"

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

} // namespace platform
