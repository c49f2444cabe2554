#include "ui/draw/ulinebatch.h"

#include <algorithm>
#include <utility>

void ULineBatch::begin(UDrawDevice* device, int32_t segments)
{
    m_device = device;
    m_capacity = size_t(std::max(segments, 1)) * 4;
    m_coords.clear();
    m_coords.reserve(m_capacity);
    if (device)
        m_pen = device->getPen();
    m_pen.flag = 1;
}

void ULineBatch::setPen(const UPen& pen)
{
    m_pen = pen;
    m_pen.flag = 1;
}

void ULineBatch::add(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const bool vertical = x1 == x2;
    const bool horizontal = y1 == y2;
    if (vertical && y1 > y2)
        std::swap(y1, y2);
    if (horizontal && x1 > x2)
        std::swap(x1, x2);
    if (!m_coords.empty()) {
        int32_t* last = m_coords.data() + m_coords.size() - 4;
        auto inside = [](int32_t v, int32_t from, int32_t to) { return v >= from && v <= to; };
        if (vertical && last[0] == last[2] && last[0] == x1
            && (inside(y1, last[1], last[3]) || inside(y2, last[1], last[3]))) {
            last[1] = std::min(last[1], y1);
            last[3] = std::max(last[3], y2);
            return;
        }
        if (horizontal && last[1] == last[3] && last[1] == y1
            && (inside(x1, last[0], last[2]) || inside(x2, last[0], last[2]))) {
            last[0] = std::min(last[0], x1);
            last[2] = std::max(last[2], x2);
            return;
        }
    }
    m_coords.insert(m_coords.end(), {x1, y1, x2, y2});
    if (m_coords.size() >= m_capacity)
        flush();
}

void ULineBatch::flush()
{
    if (m_coords.empty())
        return;
    if (m_device) {
        m_device->setPen(m_pen);
        m_device->drawLineSegments(m_coords.data(), count());
    }
    m_coords.clear();
}

void ULineBatch::end()
{
    flush();
    m_coords = {};
    m_device = nullptr;
}
