#include "ui/draw/udrawport.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/uoffscreen.h"
#include "ui/draw/uphysicaldrawdevice.h"

CM_CLASS_WITHOUT_RECORD(UDrawPort)
CM_CLASS_WITHOUT_RECORD(UTransform2D)

UDrawPort::UDrawPort(platform::Surface& surface)
{
    m_device = new UPhysicalDrawDevice(platform::PixelView(surface));
    begin({0, 0}, surface.bounds());
}

UDrawPort::UDrawPort(UDrawDevice* device, platform::Point origin, const platform::Rect& visibleArea,
                     platform::Point scrollPosition, platform::Color viewColor)
    : m_device(device), m_scrollPosition(scrollPosition), m_viewColor(viewColor)
{
    if (m_device)
        m_device->addReference();
    begin(origin, visibleArea);
}

UDrawPort::UDrawPort(UDrawDevice* window, UOffscreen* offscreen, platform::Point origin,
                     const platform::Rect& visibleArea, const platform::Rect* targetRect, int16_t copyMode)
    : m_copyMode(copyMode)
{
    if (offscreen && offscreen->isValid()) {
        m_device = offscreen;
        m_device->addReference();
        m_window = window;
        if (m_window)
            m_window->addReference();
        m_copyToWindow = true;
        if (targetRect) {
            m_hasTargetRect = true;
            m_targetRect = *targetRect;
        }
        // The offscreen draws in its own coordinates: its area's top left is its (0, 0).
        begin({origin.x - offscreen->area().x, origin.y - offscreen->area().y}, visibleArea);
        return;
    }
    m_device = window;
    if (m_device)
        m_device->addReference();
    begin(origin, visibleArea);
    if (m_device && offscreen) {
        platform::Rect clip;
        m_device->getClip(clip);
        (void)m_device->clipRect(clip.intersected(offscreen->area()));
    }
    if (offscreen)
        offscreen->releaseReference();
}

UDrawPort::UDrawPort(const UDrawPort& other)
    : UDrawDevice(other), m_device(other.m_device), m_window(other.m_window), m_offsetApplied(other.m_offsetApplied),
      m_copyToWindow(other.m_copyToWindow), m_savedClip(other.m_savedClip), m_visibleArea(other.m_visibleArea),
      m_transform(other.m_transform), m_hasTargetRect(other.m_hasTargetRect), m_targetRect(other.m_targetRect),
      m_copyMode(other.m_copyMode), m_scrollPosition(other.m_scrollPosition), m_viewColor(other.m_viewColor)
{
    if (m_device)
        m_device->addReference();
    if (m_window)
        m_window->addReference();
}

void UDrawPort::begin(platform::Point origin, const platform::Rect& visibleArea)
{
    m_transform.reset();
    m_transform.translate(origin);
    if (!m_device)
        return;
    if (auto* native = dynamic_cast<UPhysicalDrawDevice*>(m_device))
        native->beginDrawing();
    m_device->getClip(m_savedClip);
    const platform::Rect savedInView{m_savedClip.x - origin.x, m_savedClip.y - origin.y, m_savedClip.width,
                                     m_savedClip.height};
    m_visibleArea = visibleArea.intersected(savedInView);
    (void)clipRect(m_visibleArea);
}

UDrawPort::~UDrawPort()
{
    if (!m_device)
        return;
    (void)m_device->clipRect(m_savedClip);
    if (m_copyToWindow && m_window) {
        platform::Rect windowClip;
        m_window->getClip(windowClip);
        auto* offscreen = static_cast<UOffscreen*>(m_device);
        // Offscreen coordinates back to the window's.
        platform::Rect drawn = m_transform.map(m_hasTargetRect ? m_targetRect : m_visibleArea);
        drawn.x += offscreen->area().x;
        drawn.y += offscreen->area().y;
        (void)offscreen->copyTo(m_window, drawn, UOffscreen::rasterOpForMode(m_copyMode));
        (void)m_window->clipRect(windowClip);
    }
    if (auto* native = dynamic_cast<UPhysicalDrawDevice*>(m_device))
        native->endDrawing();
    m_device->releaseReference();
    if (m_window)
        m_window->releaseReference();
}

platform::Rect UDrawPort::clip() const
{
    platform::Rect clip;
    if (m_device)
        m_device->getClip(clip);
    return clip;
}

void UDrawPort::setClip(const platform::Rect& deviceRect)
{
    if (m_device)
        (void)m_device->clipRect(deviceRect);
}

void UDrawPort::fillRect(const platform::Rect& rect, platform::Color color)
{
    if (!m_device)
        return;
    const UBrush saved = m_device->getFill();
    m_device->setFill(udraw::makeBrush(color));
    m_device->fillRect(m_transform.map(rect));
    m_device->setFill(saved);
}

void UDrawPort::frameRect(const platform::Rect& rect, platform::Color color)
{
    if (rect.isEmpty())
        return;
    fillRect({rect.x, rect.y, rect.width, 1}, color);
    fillRect({rect.x, rect.bottom() - 1, rect.width, 1}, color);
    fillRect({rect.x, rect.y, 1, rect.height}, color);
    fillRect({rect.right() - 1, rect.y, 1, rect.height}, color);
}

void UDrawPort::removeViewOffset()
{
    if (!m_offsetApplied)
        return;
    m_offsetApplied = false;
    m_transform.translate(m_scrollPosition);
    m_visibleArea.x -= m_scrollPosition.x;
    m_visibleArea.y -= m_scrollPosition.y;
    (void)clipRect(m_visibleArea);
}

void UDrawPort::applyViewOffset()
{
    if (m_offsetApplied)
        return;
    m_offsetApplied = true;
    // The visible area moves with the scroll position, so the clip on the device stays where it was.
    m_transform.translate({-m_scrollPosition.x, -m_scrollPosition.y});
    m_visibleArea.x += m_scrollPosition.x;
    m_visibleArea.y += m_scrollPosition.y;
    (void)clipRect(m_visibleArea);
}

void UDrawPort::scaleZoom(platform::Point factors)
{
    m_transform.scale(factors);
}

void UDrawPort::prepareFont()
{
    if (auto* native = dynamic_cast<UPhysicalDrawDevice*>(m_device))
        native->prepareFont();
}

void UDrawPort::prepareFill()
{
    if (auto* native = dynamic_cast<UPhysicalDrawDevice*>(m_device))
        native->prepareFill();
}

std::vector<platform::Point> UDrawPort::mapped(const std::vector<platform::Point>& points) const
{
    std::vector<platform::Point> out;
    out.reserve(points.size());
    for (const platform::Point& p : points)
        out.push_back(m_transform.map(p));
    return out;
}

platform::Path UDrawPort::mapped(const platform::Path& path) const
{
    platform::Path out = path;
    const platform::Point zoom = m_transform.zoom();
    const platform::Point offset = m_transform.offset();
    out.transform(zoom.x, zoom.y, offset.x, offset.y);
    return out;
}

void UDrawPort::lineTo(platform::Point point)
{
    if (m_device)
        m_device->lineTo(m_transform.map(point));
}

void UDrawPort::moveTo(platform::Point point)
{
    if (m_device)
        m_device->moveTo(m_transform.map(point));
}

void UDrawPort::moveBy(platform::Point distance)
{
    if (m_device)
        m_device->moveBy(m_transform.scaleOnly(distance));
}

void UDrawPort::drawLineSegments(const int32_t* coordinates, int32_t count)
{
    if (!m_device || !coordinates || count <= 0)
        return;
    std::vector<int32_t> out(coordinates, coordinates + count);
    for (int32_t i = 0; i + 1 < count; i += 2) {
        const platform::Point p = m_transform.map(platform::Point{coordinates[i], coordinates[i + 1]});
        out[size_t(i)] = p.x;
        out[size_t(i) + 1] = p.y;
    }
    m_device->drawLineSegments(out.data(), count);
}

void UDrawPort::eraseRect(const platform::Rect& rect)
{
    if (!m_device)
        return;
    m_device->setFill(udraw::makeBrush(m_viewColor));
    m_device->fillRect(m_transform.map(rect));
}

void UDrawPort::frameRect(const platform::Rect& rect)
{
    if (m_device)
        m_device->frameRect(m_transform.map(rect));
}

void UDrawPort::fillRect(const platform::Rect& rect)
{
    if (m_device)
        m_device->fillRect(m_transform.map(rect));
}

void UDrawPort::frameRoundRect(const platform::Rect& rect, int32_t corner)
{
    if (m_device)
        m_device->frameRoundRect(m_transform.map(rect), corner);
}

void UDrawPort::invertRect(const platform::Rect& rect)
{
    if (m_device)
        m_device->invertRect(m_transform.map(rect));
}

void UDrawPort::frameEllipse(const platform::Rect& rect)
{
    if (m_device)
        m_device->frameEllipse(m_transform.map(rect));
}

void UDrawPort::fillEllipse(const platform::Rect& rect)
{
    if (m_device)
        m_device->fillEllipse(m_transform.map(rect));
}

void UDrawPort::framePolygon(const std::vector<platform::Point>& points)
{
    if (m_device)
        m_device->framePolygon(mapped(points));
}

void UDrawPort::fillPolygon(const std::vector<platform::Point>& points)
{
    if (m_device)
        m_device->fillPolygon(mapped(points));
}

void UDrawPort::drawPolyline(const std::vector<platform::Point>& points)
{
    if (m_device)
        m_device->drawPolyline(mapped(points));
}

void UDrawPort::setPenColorIndex(int32_t entry)
{
    if (m_device)
        m_device->setPenColorIndex(entry);
}

void UDrawPort::setPen(const UPen& pen)
{
    if (m_device)
        m_device->setPen(pen);
}

UPen UDrawPort::getPen() const
{
    return m_device ? m_device->getPen() : UPen{};
}

void UDrawPort::setFillColorIndex(int32_t entry)
{
    if (m_device)
        m_device->setFillColorIndex(entry);
}

void UDrawPort::setFill(const UBrush& brush)
{
    if (m_device)
        m_device->setFill(brush);
}

UBrush UDrawPort::getFill() const
{
    return m_device ? m_device->getFill() : UBrush{};
}

void UDrawPort::setFont(const UFont& font)
{
    if (!m_device)
        return;
    const int32_t zoom = m_transform.zoom().y;
    if (zoom == 1) {
        m_device->setFont(font);
        return;
    }
    UFont scaled(font, font.getSize() * zoom);
    m_device->setFont(scaled);
}

UFont UDrawPort::getFont() const
{
    return m_device ? m_device->getFont() : UFont{};
}

void UDrawPort::drawString(std::string_view text, platform::Point point)
{
    if (m_device)
        m_device->drawString(text, m_transform.map(point));
}

void UDrawPort::drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment, int32_t margin)
{
    if (m_device)
        m_device->drawStringInRect(text, m_transform.map(rect), alignment, margin);
}

void UDrawPort::drawChar(char character, platform::Point point)
{
    if (m_device)
        m_device->drawChar(character, m_transform.map(point));
}

int32_t UDrawPort::getStringWidth(std::string_view text)
{
    return m_device ? m_device->getStringWidth(text) : 0;
}

void UDrawPort::getStringBounds(std::string_view text, platform::Rect& bounds)
{
    bounds = {};
    if (m_device)
        m_device->getStringBounds(text, bounds);
}

void UDrawPort::getFontMetrics(int32_t& height, int32_t& ascent, int32_t& descent, int32_t& leading)
{
    height = ascent = descent = leading = 0;
    if (m_device)
        m_device->getFontMetrics(height, ascent, descent, leading);
}

void UDrawPort::drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t mode)
{
    if (m_device)
        m_device->drawBitmap(bitmap, source, m_transform.map(rect), mode);
}

void UDrawPort::drawBitmapAt(UBitmap* bitmap, platform::Point point, int32_t mode)
{
    if (m_device)
        m_device->drawBitmapAt(bitmap, m_transform.map(point), mode);
}

void UDrawPort::scrollRect(const platform::Rect& rect, platform::Point distance)
{
    if (m_device)
        m_device->scrollRect(m_transform.map(rect), distance);
}

void UDrawPort::drawBitmapSection(UBitmap* bitmap, const platform::Rect& section, const platform::Rect& rect,
                                  int32_t mode, int32_t option)
{
    if (m_device)
        m_device->drawBitmapSection(bitmap, section, m_transform.map(rect), mode, option);
}

void UDrawPort::strokePath(const platform::Path& path, bool build)
{
    if (m_device)
        m_device->strokePath(mapped(path), build);
}

void UDrawPort::fillPath(const platform::Path& path, bool build)
{
    if (m_device)
        m_device->fillPath(mapped(path), build);
}

void UDrawPort::clipToPath(const platform::Path& path)
{
    if (m_device)
        m_device->clipToPath(mapped(path));
}

bool UDrawPort::clipRect(const platform::Rect& rect)
{
    if (!m_device)
        return false;
    return m_device->clipRect(m_transform.map(rect.intersected(m_visibleArea)));
}

void UDrawPort::getClip(platform::Rect& clip)
{
    clip = {};
    if (m_device) {
        m_device->getClip(clip);
        clip = m_transform.inverse(clip);
    }
}
