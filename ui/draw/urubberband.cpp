#include "ui/draw/urubberband.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(URubberBand, 0)

namespace {
platform::PixelView s_bandDesktopPixels;
platform::Point s_bandDesktopOrigin;
} // namespace

void URubberBand::setDesktopTarget(platform::PixelView pixels, platform::Point origin)
{
    s_bandDesktopPixels = pixels;
    s_bandDesktopOrigin = origin;
}

URubberBand::URubberBand(platform::PixelView pixels, platform::Point origin, const URect& rect, platform::Point start,
                         uint16_t modeFlags)
    : m_inView(true), m_pixels(pixels), m_origin(origin), m_rect(rect),
      m_grab{start.x - rect.left, start.y - rect.top}, m_mode(modeFlags)
{
}

URubberBand::URubberBand(const URect& rect, platform::Point other, uint16_t modeFlags) : m_rect(rect), m_mode(modeFlags)
{
    if (modeFlags & kMove)
        m_grab = {other.x - rect.left, other.y - rect.top};
}

URubberBand::~URubberBand() = default;

void URubberBand::setRect(const URect& rect, platform::Point point, bool redraw)
{
    if (redraw)
        hide();
    m_rect = rect;
    if (m_mode & kMove)
        m_grab = {point.x - rect.left, point.y - rect.top};
    if (redraw)
        show();
}

void URubberBand::trackTo(platform::Point point)
{
    if (point == m_last) {
        if (!m_shown)
            show();
        return;
    }
    m_last = point;
    hide();
    URect& r = m_rect;
    if (m_mode & kLine) {
        r.right = point.x;
        r.bottom = point.y;
    } else if (m_mode & kMove) {
        const int64_t width = int64_t(r.right) - r.left;
        const int64_t height = int64_t(r.bottom) - r.top;
        int64_t left = int64_t(point.x) - m_grab.x;
        int64_t top = int64_t(point.y) - m_grab.y;
        left = std::min(left, int64_t(m_limits.right) - width);
        left = std::max(left, int64_t(m_limits.left));
        top = std::min(top, int64_t(m_limits.bottom) - height);
        top = std::max(top, int64_t(m_limits.top));
        r = URect{int32_t(left), int32_t(top), int32_t(left + width), int32_t(top + height)};
    } else {
        const bool mayCross = (m_mode & kMayCross) != 0;
        if (m_mode & kLeft)
            r.left = mayCross ? point.x : std::min(point.x, r.right);
        if (m_mode & kRight)
            r.right = mayCross ? point.x : std::max(point.x, r.left);
        if (m_mode & kTop)
            r.top = mayCross ? point.y : std::min(point.y, r.bottom);
        if (m_mode & kBottom)
            r.bottom = mayCross ? point.y : std::max(point.y, r.top);
        // The edge under the mouse keeps following it after crossing the other one.
        if (mayCross && r.left > r.right) {
            std::swap(r.left, r.right);
            if ((m_mode & (kLeft | kRight)) != 0 && (m_mode & (kLeft | kRight)) != (kLeft | kRight))
                m_mode ^= kLeft | kRight;
        }
        if (mayCross && r.top > r.bottom) {
            std::swap(r.top, r.bottom);
            if ((m_mode & (kTop | kBottom)) != 0 && (m_mode & (kTop | kBottom)) != (kTop | kBottom))
                m_mode ^= kTop | kBottom;
        }
        r.clipTo(m_limits);
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
    }
    show();
}

void URubberBand::show()
{
    if (m_shown)
        return;
    if (m_rect.left == m_rect.right && m_rect.top == m_rect.bottom)
        return;
    drawBand();
    m_shown = true;
}

void URubberBand::hide()
{
    if (!m_shown)
        return;
    drawBand();
    m_shown = false;
}

void URubberBand::drawBand()
{
    const platform::PixelView pixels = m_inView ? m_pixels : s_bandDesktopPixels;
    const platform::Point origin = m_inView ? m_origin : s_bandDesktopOrigin;
    if (pixels.isEmpty())
        return;
    platform::Painter painter(pixels);
    platform::Pen pen;
    pen.color = platform::rgb(0, 0, 0);
    pen.mode = platform::PenMode::NotXor;   // with black: every pixel inverted
    painter.setPen(pen);
    const int32_t l = m_rect.left + origin.x;
    const int32_t t = m_rect.top + origin.y;
    const int32_t r = m_rect.right + origin.x;
    const int32_t b = m_rect.bottom + origin.y;
    if (m_mode & kLine) {
        painter.drawLine(platform::Point{l, t}, platform::Point{r, b});
        return;
    }
    painter.frameRect(platform::Rect{std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)});
}
