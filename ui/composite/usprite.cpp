#include "ui/composite/usprite.h"

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"

CM_CLASS_WITHOUT_RECORD(USprite)

namespace usprite_detail {

platform::Rect toPlatform(const URect& r) { return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()}; }

URect fromPlatform(const platform::Rect& r) { return URect(r.x, r.y, r.right(), r.bottom()); }

URect movedBy(const URect& r, int32_t dx, int32_t dy)
{
    URect moved = r;
    moved.offset(dx, dy);
    return moved;
}

// Copies the port's device pixels under `viewRect` into the bitmap at `bitmapRect`.
bool saveDevicePixels(UDrawPort& port, const URect& viewRect, UBitmap& bitmap, const URect& bitmapRect)
{
    auto* device = castTo<UPhysicalDrawDevice>(port.device());
    if (!device)
        return false;
    const URect deviceRect = fromPlatform(port.getTransform().map(toPlatform(viewRect)));
    return bitmap.copyFromDevice(*device, deviceRect, bitmapRect);
}

void drawPart(UDrawPort& port, UBitmap& bitmap, const URect& bitmapRect, const URect& viewRect)
{
    port.drawBitmap(&bitmap, toPlatform(bitmapRect), toPlatform(viewRect), UBitmap::kModeNormal);
}

} // namespace usprite_detail


USprite::USprite(UView* owner, const URect& frame, int32_t flags, DrawFunction drawFunction, const UPoint& grabPoint,
                 void* userData)
    : m_drawFunction(drawFunction),
      m_frame(frame),
      m_grabOffset(grabPoint.x - frame.left, grabPoint.y - frame.top),
      m_userData(userData),
      m_flags(flags)
{
    (void)owner;
    makeBuffers();
}

USprite::USprite() : m_limits(0, 0, 0, 0) {}

USprite::USprite(const USprite& other)
    : CmObject(other),
      m_drawFunction(other.m_drawFunction),
      m_frame(other.m_frame),
      m_limits(other.m_limits),
      m_grabOffset(other.m_grabOffset),
      m_position(other.m_position),
      m_userData(other.m_userData),
      m_shown(other.m_shown),
      m_flags(other.m_flags)
{
    // The copy saves its own background rather than sharing the source's.
    if (other.m_background)
        makeBuffers();
}

USprite::~USprite() { releaseBuffers(); }

void USprite::releaseBuffers()
{
    if (m_background)
        m_background->release();
    if (m_spare)
        m_spare->release();
    m_background = m_spare = nullptr;
}

void USprite::makeBuffers()
{
    releaseBuffers();
    const UPoint size(m_frame.getWidth(), m_frame.getHeight());
    m_background = new UBitmap(size);
    if (m_flags & kFastMove)
        m_spare = new UBitmap(size);
}

void USprite::setSize(const UPoint& size)
{
    if (m_frame.getWidth() == size.x && m_frame.getHeight() == size.y)
        return;
    m_frame.right = m_frame.left + size.x;
    m_frame.bottom = m_frame.top + size.y;
    makeBuffers();
}

void USprite::setPosition(const UPoint& point)
{
    if (point.x == m_position.x && point.y == m_position.y)
        return;
    m_position = point;
    m_frame.moveTo(Orvantide::Point{point.x - m_grabOffset.x, point.y - m_grabOffset.y});
}

void USprite::show(UDrawPort* port, const URect* clip)
{
    m_shown = true;
    if (!m_background || !port)
        return;
    URect area = m_frame;
    if (clip && !area.intersect(*clip))
        return;
    platform::Rect portClip;
    port->getClip(portClip);
    if (!area.intersect(usprite_detail::fromPlatform(portClip)))
        return;
    usprite_detail::saveDevicePixels(*port, area, *m_background, usprite_detail::movedBy(area, -m_frame.left, -m_frame.top));
    if (m_drawFunction) {
        const platform::Rect saved = port->clip();
        port->clipRect(usprite_detail::toPlatform(area));
        m_drawFunction(port, this);
        port->setClip(saved);
    }
}

void USprite::hide(UDrawPort* port)
{
    if (!m_shown)
        return;
    m_shown = false;
    if (m_background && port)
        usprite_detail::drawPart(*port, *m_background, URect(0, 0, m_frame.getWidth(), m_frame.getHeight()), m_frame);
}

void USprite::moveTo(UDrawPort* port, const UPoint& point)
{
    if (point.x == m_position.x && point.y == m_position.y)
        return;
    // A hidden sprite only moves: the fast path would paint it and save pixels it does not cover.
    if (m_shown && (m_flags & kFastMove) && moveFast(port, point))
        return;
    const bool wasShown = m_shown;
    if (wasShown)
        hide(port);
    setPosition(point);
    if (wasShown)
        show(port, &m_frame);
}

bool USprite::moveFast(UDrawPort* port, const UPoint& point)
{
    if (!port || !m_background || !m_spare)
        return false;
    const URect oldFrame = m_frame;
    URect newFrame = m_frame;
    newFrame.moveTo(Orvantide::Point{point.x - m_grabOffset.x, point.y - m_grabOffset.y});
    if (!oldFrame.overlaps(newFrame))
        return false;
    URect leaving[2];
    URect entering[2];
    URect overlap;
    URect unused;
    splitSpriteRects(oldFrame, newFrame, leaving[0], leaving[1], overlap);
    splitSpriteRects(newFrame, oldFrame, entering[0], entering[1], unused);

    for (const URect& strip : leaving) {
        if (!strip.isEmpty())
            usprite_detail::drawPart(*port, *m_background, usprite_detail::movedBy(strip, -oldFrame.left, -oldFrame.top), strip);
    }
    if (!overlap.isEmpty())
        m_spare->copyFromBitmap(*m_background, usprite_detail::movedBy(overlap, -oldFrame.left, -oldFrame.top),
                                usprite_detail::movedBy(overlap, -newFrame.left, -newFrame.top));
    for (const URect& strip : entering) {
        if (!strip.isEmpty())
            usprite_detail::saveDevicePixels(*port, strip, *m_spare, usprite_detail::movedBy(strip, -newFrame.left, -newFrame.top));
    }
    std::swap(m_background, m_spare);
    m_position = point;
    m_frame = newFrame;
    if (m_drawFunction) {
        const platform::Rect saved = port->clip();
        port->clipRect(usprite_detail::toPlatform(newFrame));
        m_drawFunction(port, this);
        port->setClip(saved);
    }
    return true;
}

void USprite::splitSpriteRects(const URect& a, const URect& b, URect& strip1, URect& strip2, URect& overlap)
{
    const int32_t dy = b.top - a.top;
    const int32_t dx = b.left - a.left;
    if (!a.overlaps(b) || (dx == 0 && dy == 0)) {
        strip1 = URect(0, 0, 0, 0);
        strip2 = URect(0, 0, 0, 0);
        overlap = a;
        return;
    }
    if (dy < 0 && dx < 0) {
        strip1 = URect(a.left, b.bottom, a.right, a.bottom);
        strip2 = URect(b.right, a.top, a.right, b.bottom);
        overlap = URect(a.left, a.top, b.right, b.bottom);
    } else if (dy < 0) {
        strip1 = URect(a.left, b.bottom, a.right, a.bottom);
        strip2 = URect(a.left, a.top, b.left, b.bottom);
        overlap = URect(b.left, a.top, a.right, b.bottom);
    } else if (dx < 0) {
        strip1 = URect(a.left, a.top, a.right, b.top);
        strip2 = URect(b.right, b.top, a.right, a.bottom);
        overlap = URect(a.left, b.top, b.right, a.bottom);
    } else {
        strip1 = URect(a.left, a.top, a.right, b.top);
        strip2 = URect(a.left, b.top, b.left, a.bottom);
        overlap = URect(b.left, b.top, a.right, a.bottom);
    }
}
