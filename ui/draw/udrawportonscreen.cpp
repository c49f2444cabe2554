#include "ui/draw/udrawportonscreen.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/uphysicaldrawdevice.h"

CM_CLASS_WITHOUT_RECORD(UScreenDrawDevice)

// One window buffer: a native device on it and a port that moves screen coordinates onto it.
struct UScreenDrawDevice::Target {
    explicit Target(const UScreenBuffer& buffer)
        : device(new UPhysicalDrawDevice(buffer.pixels)),
          port(device, {-buffer.screenOrigin.x, -buffer.screenOrigin.y},
               {buffer.screenOrigin.x, buffer.screenOrigin.y, buffer.pixels.width, buffer.pixels.height})
    {
    }
    ~Target() { device->releaseReference(); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    UPhysicalDrawDevice* device;
    UDrawPort port;
};

UScreenDrawDevice::UScreenDrawDevice()
{
    if (s_provider)
        for (const UScreenBuffer& buffer : s_provider()) {
            if (buffer.pixels.isEmpty())
                continue;
            m_targets.push_back(std::make_unique<Target>(buffer));
            m_screen = m_screen.united(
                {buffer.screenOrigin.x, buffer.screenOrigin.y, buffer.pixels.width, buffer.pixels.height});
        }
    m_clip = m_screen;
}

UScreenDrawDevice::~UScreenDrawDevice()
{
    const bool drew = !m_targets.empty();
    m_targets.clear();   // the ports restore the buffers' clips first
    if (drew && s_presenter)
        s_presenter();
}

template <class F> void UScreenDrawDevice::each(F&& f)
{
    for (const std::unique_ptr<Target>& target : m_targets)
        f(target->port);
}

void UScreenDrawDevice::lineTo(platform::Point point) { each([&](UDrawPort& p) { p.lineTo(point); }); }
void UScreenDrawDevice::moveTo(platform::Point point) { each([&](UDrawPort& p) { p.moveTo(point); }); }
void UScreenDrawDevice::moveBy(platform::Point distance) { each([&](UDrawPort& p) { p.moveBy(distance); }); }
void UScreenDrawDevice::drawLineSegments(const int32_t* coordinates, int32_t count)
{
    each([&](UDrawPort& p) { p.drawLineSegments(coordinates, count); });
}
void UScreenDrawDevice::eraseRect(const platform::Rect& rect) { each([&](UDrawPort& p) { p.eraseRect(rect); }); }
void UScreenDrawDevice::frameRect(const platform::Rect& rect) { each([&](UDrawPort& p) { p.frameRect(rect); }); }
void UScreenDrawDevice::fillRect(const platform::Rect& rect) { each([&](UDrawPort& p) { p.fillRect(rect); }); }
void UScreenDrawDevice::frameRoundRect(const platform::Rect& rect, int32_t corner)
{
    each([&](UDrawPort& p) { p.frameRoundRect(rect, corner); });
}
void UScreenDrawDevice::invertRect(const platform::Rect& rect) { each([&](UDrawPort& p) { p.invertRect(rect); }); }
void UScreenDrawDevice::frameEllipse(const platform::Rect& rect) { each([&](UDrawPort& p) { p.frameEllipse(rect); }); }
void UScreenDrawDevice::fillEllipse(const platform::Rect& rect) { each([&](UDrawPort& p) { p.fillEllipse(rect); }); }
void UScreenDrawDevice::framePolygon(const std::vector<platform::Point>& points)
{
    each([&](UDrawPort& p) { p.framePolygon(points); });
}
void UScreenDrawDevice::fillPolygon(const std::vector<platform::Point>& points)
{
    each([&](UDrawPort& p) { p.fillPolygon(points); });
}
void UScreenDrawDevice::drawPolyline(const std::vector<platform::Point>& points)
{
    each([&](UDrawPort& p) { p.drawPolyline(points); });
}
void UScreenDrawDevice::setPenColorIndex(int32_t entry)
{
    each([&](UDrawPort& p) { p.setPenColorIndex(entry); });
    if (!m_targets.empty())
        m_pen = m_targets.front()->port.getPen();
}
void UScreenDrawDevice::setPen(const UPen& pen)
{
    m_pen = pen;
    each([&](UDrawPort& p) { p.setPen(pen); });
}
void UScreenDrawDevice::setFillColorIndex(int32_t entry)
{
    each([&](UDrawPort& p) { p.setFillColorIndex(entry); });
    if (!m_targets.empty())
        m_fill = m_targets.front()->port.getFill();
}
void UScreenDrawDevice::setFill(const UBrush& brush)
{
    m_fill = brush;
    each([&](UDrawPort& p) { p.setFill(brush); });
}
void UScreenDrawDevice::setFont(const UFont& font)
{
    m_font = font;
    each([&](UDrawPort& p) { p.setFont(font); });
}
void UScreenDrawDevice::drawString(std::string_view text, platform::Point point)
{
    each([&](UDrawPort& p) { p.drawString(text, point); });
}
void UScreenDrawDevice::drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                                         int32_t margin)
{
    each([&](UDrawPort& p) { p.drawStringInRect(text, rect, alignment, margin); });
}
void UScreenDrawDevice::drawChar(char character, platform::Point point)
{
    each([&](UDrawPort& p) { p.drawChar(character, point); });
}
int32_t UScreenDrawDevice::getStringWidth(std::string_view text)
{
    return m_targets.empty() ? 0 : m_targets.front()->port.getStringWidth(text);
}
void UScreenDrawDevice::getStringBounds(std::string_view text, platform::Rect& bounds)
{
    bounds = {};
    if (!m_targets.empty())
        m_targets.front()->port.getStringBounds(text, bounds);
}
void UScreenDrawDevice::getFontMetrics(int32_t& height, int32_t& ascent, int32_t& descent, int32_t& leading)
{
    height = ascent = descent = leading = 0;
    if (!m_targets.empty())
        m_targets.front()->port.getFontMetrics(height, ascent, descent, leading);
}
void UScreenDrawDevice::drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t mode)
{
    each([&](UDrawPort& p) { p.drawBitmap(bitmap, source, rect, mode); });
}
void UScreenDrawDevice::drawBitmapAt(UBitmap* bitmap, platform::Point point, int32_t mode)
{
    each([&](UDrawPort& p) { p.drawBitmapAt(bitmap, point, mode); });
}
void UScreenDrawDevice::scrollRect(const platform::Rect& rect, platform::Point distance)
{
    each([&](UDrawPort& p) { p.scrollRect(rect, distance); });
}
void UScreenDrawDevice::drawBitmapSection(UBitmap* bitmap, const platform::Rect& section, const platform::Rect& rect,
                                          int32_t mode, int32_t option)
{
    each([&](UDrawPort& p) { p.drawBitmapSection(bitmap, section, rect, mode, option); });
}
void UScreenDrawDevice::strokePath(const platform::Path& path, bool build)
{
    each([&](UDrawPort& p) { p.strokePath(path, build); });
}
void UScreenDrawDevice::fillPath(const platform::Path& path, bool build)
{
    each([&](UDrawPort& p) { p.fillPath(path, build); });
}
void UScreenDrawDevice::clipToPath(const platform::Path& path)
{
    each([&](UDrawPort& p) { p.clipToPath(path); });
}

bool UScreenDrawDevice::clipRect(const platform::Rect& rect)
{
    m_clip = rect.intersected(m_screen);
    each([&](UDrawPort& p) { (void)p.clipRect(m_clip); });
    return !m_clip.isEmpty();
}

namespace {

UScreenDrawDevice* newScreenDrawDevice()
{
    return new UScreenDrawDevice;
}

// The port holds its own reference to the device; this one is handed back at once.
struct ScreenDeviceReference {
    UScreenDrawDevice* device = newScreenDrawDevice();
    ~ScreenDeviceReference() { device->releaseReference(); }
};

} // namespace

UDrawPortOnScreen::UDrawPortOnScreen(const platform::Rect& screenArea)
    : UDrawPort(ScreenDeviceReference().device, {0, 0}, screenArea)
{
}
