#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"

// View to device coordinates: x' = x * zoom x + offset x, the same for y. Integer zoom, 1 = none.
// The same numbers read as a divisor and an offset taken away give transformPoint and
// transformRect (x' = x / scale x - offset x), which views use to map device positions back.
class UTransform2D : public CmObject {
    CM_DECLARE_CLASS(UTransform2D, CmObject)
public:
    UTransform2D() = default;
    explicit UTransform2D(platform::Point offset) : m_offset(offset) {}
    UTransform2D(const UTransform2D& other) = default;
    UTransform2D& operator=(const UTransform2D& other) = default;

    void reset() { m_offset = {}; m_zoom = {1, 1}; }
    void translate(platform::Point by) { m_offset.x += by.x; m_offset.y += by.y; }
    void addOffset(platform::Point by) { translate(by); }
    // A factor of 0 leaves its axis alone: a scale of 0 would divide by zero.
    void multiplyScale(platform::Point by)
    {
        if (by.x != 0)
            m_zoom.x *= by.x;
        if (by.y != 0)
            m_zoom.y *= by.y;
    }
    void scale(platform::Point by) { multiplyScale(by); }
    platform::Point getScale() const { return m_zoom; }
    platform::Point offset() const { return m_offset; }
    void setOffset(platform::Point offset) { m_offset = offset; }
    platform::Point zoom() const { return m_zoom; }

    platform::Point map(platform::Point p) const
    {
        return {(m_zoom.x == 1 ? p.x : p.x * m_zoom.x) + m_offset.x, (m_zoom.y == 1 ? p.y : p.y * m_zoom.y) + m_offset.y};
    }
    // Both corners mapped.
    platform::Rect map(const platform::Rect& r) const
    {
        const platform::Point a = map(platform::Point{r.x, r.y});
        const platform::Point b = map(platform::Point{r.right(), r.bottom()});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // A distance: scaled, not moved.
    platform::Point scaleOnly(platform::Point d) const
    {
        return {m_zoom.x == 1 ? d.x : d.x * m_zoom.x, m_zoom.y == 1 ? d.y : d.y * m_zoom.y};
    }
    // Integer division; a zoom of 0 divides by nothing.
    platform::Point inverse(platform::Point p) const
    {
        const int32_t x = p.x - m_offset.x;
        const int32_t y = p.y - m_offset.y;
        return {m_zoom.x == 1 || m_zoom.x == 0 ? x : x / m_zoom.x, m_zoom.y == 1 || m_zoom.y == 0 ? y : y / m_zoom.y};
    }
    // Divided by the scale (truncating towards zero), then the offset taken away.
    void transformPoint(platform::Point& p) const
    {
        if (m_zoom.x != 1 && m_zoom.x != 0)
            p.x /= m_zoom.x;
        if (m_zoom.y != 1 && m_zoom.y != 0)
            p.y /= m_zoom.y;
        p.x -= m_offset.x;
        p.y -= m_offset.y;
    }
    // Both corners as transformPoint.
    void transformRect(platform::Rect& r) const
    {
        platform::Point a{r.x, r.y};
        platform::Point b{r.right(), r.bottom()};
        transformPoint(a);
        transformPoint(b);
        r = {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // The opposite way to transformRect, edge by edge: multiplied by the scale (skipped at 1), then
    // the offset added. Views move rectangles into window coordinates with it.
    void inverseTransformRect(Orvantide::Rect& r) const
    {
        const auto along = [](int32_t v, int32_t scale, int32_t offset) {
            return (scale == 1 ? v : v * scale) + offset;
        };
        r.left = along(r.left, m_zoom.x, m_offset.x);
        r.top = along(r.top, m_zoom.y, m_offset.y);
        r.right = along(r.right, m_zoom.x, m_offset.x);
        r.bottom = along(r.bottom, m_zoom.y, m_offset.y);
    }
    platform::Rect inverse(const platform::Rect& r) const
    {
        const platform::Point a = inverse(platform::Point{r.x, r.y});
        const platform::Point b = inverse(platform::Point{r.right(), r.bottom()});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }

private:
    platform::Point m_offset;
    platform::Point m_zoom{1, 1};
};
