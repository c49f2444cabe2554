#include "ui/draw/uphysicaldrawdevice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/codepage.h"
#include "ui/draw/ubitmapdevice.h"

CM_REGISTER_ABSTRACT_CLASS(UDrawDevice, 0)
CM_CLASS_WITHOUT_RECORD(UPhysicalDrawDevice)

namespace {

// Black, white, then the usual primaries and greys of a 16-colour table.
const std::vector<platform::Color>& physicalDefaultColorTable()
{
    static const std::vector<platform::Color> s_table = {
        platform::rgb(0, 0, 0),       platform::rgb(255, 255, 255), platform::rgb(255, 0, 0),
        platform::rgb(0, 255, 0),     platform::rgb(0, 0, 255),     platform::rgb(255, 255, 0),
        platform::rgb(0, 255, 255),   platform::rgb(255, 0, 255),   platform::rgb(128, 0, 0),
        platform::rgb(0, 128, 0),     platform::rgb(0, 0, 128),     platform::rgb(128, 128, 0),
        platform::rgb(0, 128, 128),   platform::rgb(128, 0, 128),   platform::rgb(128, 128, 128),
        platform::rgb(192, 192, 192),
    };
    return s_table;
}

bool sameFont(const platform::FontDescription& a, const platform::FontDescription& b)
{
    return a.face == b.face && a.pixelSize == b.pixelSize && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut;
}

// The last few fonts asked for stay open: views switch between a handful of fonts per draw.
class PhysicalStandardFontEngine final : public UFontEngine {
public:
    platform::FontMetrics metrics(const platform::FontDescription& font) override
    {
        const platform::Font* open = use(font);
        return open ? open->metrics() : platform::FontMetrics{};
    }
    int32_t measure(const platform::FontDescription& font, std::string_view text) override
    {
        const platform::Font* open = use(font);
        return open ? open->measure(utf8Of(text)) : 0;
    }
    void draw(platform::PixelView target, const platform::Rect& clip, const platform::FontDescription& font, platform::Point baseline,
              std::string_view text, platform::Color color) override
    {
        if (const platform::Font* open = use(font))
            (void)open->draw(target, baseline.x, baseline.y, utf8Of(text), color, &clip);
    }

private:
    static constexpr size_t kKept = 8;
    struct Entry {
        platform::FontDescription description;
        platform::Font font;
    };

    // Null when no face could be opened for the description.
    const platform::Font* use(const platform::FontDescription& font)
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (sameFont(m_entries[i].description, font)) {
                // The most recent first, so the oldest goes when the list is full.
                std::rotate(m_entries.begin(), m_entries.begin() + static_cast<ptrdiff_t>(i),
                            m_entries.begin() + static_cast<ptrdiff_t>(i) + 1);
                return m_entries.front().font.isOpen() ? &m_entries.front().font : nullptr;
            }
        if (m_entries.size() == kKept)
            m_entries.pop_back();
        Entry entry{font, platform::Font()};
        platform::FontDescription usable = font;
        usable.pixelSize = std::clamp(usable.pixelSize, 1.0, 1000.0);
        (void)entry.font.open(usable);
        m_entries.insert(m_entries.begin(), std::move(entry));
        return m_entries.front().font.isOpen() ? &m_entries.front().font : nullptr;
    }
    const std::string& utf8Of(std::string_view text)
    {
        if (!platform::ansiToUtf8(text, m_utf8))
            m_utf8.clear();
        return m_utf8;
    }

    std::vector<Entry> m_entries;
    std::string m_utf8;
};

} // namespace

UFontEngine& UFontEngine::standard()
{
    static PhysicalStandardFontEngine s_engine;
    return s_engine;
}

UPhysicalDrawDevice::UPhysicalDrawDevice(platform::PixelView target, UFontEngine* fonts)
    : m_target(target), m_painter(std::make_unique<platform::Painter>(target)),
      m_fonts(fonts ? fonts : &UFontEngine::standard()), m_colorTable(physicalDefaultColorTable())
{
    m_painter->setAntialias(false);
}

UPhysicalDrawDevice::UPhysicalDrawDevice(const UPhysicalDrawDevice& other)
    : UDrawDevice(other), m_target(other.m_target), m_painter(std::make_unique<platform::Painter>(other.m_target)),
      m_fonts(other.m_fonts), m_pen(other.m_pen), m_fill(other.m_fill), m_font(other.m_font),
      m_fontSpec(other.m_fontSpec), m_colorTable(other.m_colorTable),
      m_viewColor(other.m_viewColor), m_textColor(other.m_textColor)
{
    m_painter->setAntialias(other.m_painter->antialias());
    m_painter->setPen(other.m_painter->pen());
    m_painter->setClip(other.m_painter->clip());
    m_painter->moveTo(other.m_painter->position());
}

UPhysicalDrawDevice::~UPhysicalDrawDevice() = default;

void UPhysicalDrawDevice::retarget(platform::PixelView target)
{
    const platform::Pen pen = m_painter->pen();
    m_target = target;
    m_painter = std::make_unique<platform::Painter>(target);
    m_painter->setAntialias(false);
    m_painter->setPen(pen);
}

platform::Color UPhysicalDrawDevice::colorAt(int32_t entry) const
{
    if (entry < 0 || static_cast<size_t>(entry) >= m_colorTable.size())
        return platform::rgb(0, 0, 0);
    return m_colorTable[static_cast<size_t>(entry)];
}

void UPhysicalDrawDevice::lineTo(platform::Point point)
{
    m_painter->lineTo(point);
}

void UPhysicalDrawDevice::moveTo(platform::Point point)
{
    m_painter->moveTo(point);
}

void UPhysicalDrawDevice::moveBy(platform::Point distance)
{
    const platform::Point at = m_painter->position();
    m_painter->moveTo({at.x + distance.x, at.y + distance.y});
}

void UPhysicalDrawDevice::drawLineSegments(const int32_t* coordinates, int32_t count)
{
    if (!coordinates || count < 4)
        return;
    // The painter takes any number of points at once; the batch bounds the temporary.
    constexpr size_t kBatch = 1024;
    platform::Point batch[kBatch];
    const size_t points = static_cast<size_t>(count / 2) & ~size_t(1);
    for (size_t first = 0; first < points; first += kBatch) {
        const size_t n = std::min(kBatch, points - first);
        for (size_t i = 0; i < n; ++i)
            batch[i] = {coordinates[2 * (first + i)], coordinates[2 * (first + i) + 1]};
        m_painter->drawSegments(batch, n);
    }
}

void UPhysicalDrawDevice::eraseRect(const platform::Rect& rect)
{
    m_fill = udraw::makeBrush(m_viewColor);
    fillRect(rect);
}

void UPhysicalDrawDevice::frameRect(const platform::Rect& rect)
{
    if (!rect.isEmpty())
        m_painter->frameRect(rect);
}

void UPhysicalDrawDevice::fillRect(const platform::Rect& rect)
{
    if (!rect.isEmpty())
        fillWithBrush(rect);
}

void UPhysicalDrawDevice::fillWithBrush(const platform::Rect& rect)
{
    if (m_fill.alpha >= 1.0f) {
        m_painter->fillRect(rect, udraw::toPlatform(m_fill.color));
        return;
    }
    const platform::Rect area = rect.intersected(m_painter->clip());
    if (area.isEmpty() || m_fill.alpha <= 0.0f)
        return;
    // Colour bits mixed, alpha kept, so that window buffers stay opaque.
    const uint32_t f = static_cast<uint32_t>(std::lround(m_fill.alpha * 256.0f));
    const uint32_t c = udraw::toPlatform(m_fill.color);
    for (int32_t y = area.y; y < area.bottom(); ++y) {
        uint32_t* row = m_target.row(y);
        for (int32_t x = area.x; x < area.right(); ++x) {
            const uint32_t d = row[x];
            uint32_t out = d & 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t s = (c >> shift) & 0xffu;
                const uint32_t t = (d >> shift) & 0xffu;
                out |= (((s * f + t * (256 - f)) + 128) >> 8) << shift;
            }
            row[x] = out;
        }
    }
}

void UPhysicalDrawDevice::frameRoundRect(const platform::Rect& rect, int32_t corner)
{
    if (!rect.isEmpty())
        m_painter->frameRoundRect(rect, corner);
}

void UPhysicalDrawDevice::invertRect(const platform::Rect& rect)
{
    if (!rect.isEmpty())
        m_painter->invertRect(rect);
}

void UPhysicalDrawDevice::frameEllipse(const platform::Rect& rect)
{
    if (!rect.isEmpty())
        m_painter->frameEllipse(rect);
}

void UPhysicalDrawDevice::fillEllipse(const platform::Rect& rect)
{
    if (!rect.isEmpty())
        m_painter->fillEllipse(rect, udraw::toPlatform(m_fill.color));
}

void UPhysicalDrawDevice::framePolygon(const std::vector<platform::Point>& points)
{
    m_painter->framePolygon(points.data(), points.size());
}

void UPhysicalDrawDevice::fillPolygon(const std::vector<platform::Point>& points)
{
    m_painter->fillPolygon(points.data(), points.size(), udraw::toPlatform(m_fill.color));
}

void UPhysicalDrawDevice::drawPolyline(const std::vector<platform::Point>& points)
{
    m_painter->drawPolyline(points.data(), points.size());
}

void UPhysicalDrawDevice::setPenColorIndex(int32_t entry)
{
    m_pen.color = udraw::fromPlatform(colorAt(entry));
    m_painter->setPen(udraw::toPlatform(m_pen));
}

void UPhysicalDrawDevice::setPen(const UPen& pen)
{
    m_pen = pen;
    m_painter->setPen(udraw::toPlatform(pen));
}

void UPhysicalDrawDevice::setFont(const UFont& font)
{
    m_font = font;
    m_textColor = udraw::toPlatform(font.getColor());
    if (font.getFaceName())
        m_fontSpec = font.createFont();
}

void UPhysicalDrawDevice::setFillColorIndex(int32_t entry)
{
    m_fill = udraw::makeBrush(colorAt(entry));
}

void UPhysicalDrawDevice::drawString(std::string_view text, platform::Point point)
{
    if (text.empty() || point.x < -32768 || point.x > 32767 || point.y < -32768 || point.y > 32767)
        return;
    if (m_font.getTextMode() == UFont::kOpaque) {
        // Opaque text: the text cells are filled with the fill colour first.
        const platform::FontMetrics metrics = m_fonts->metrics(m_fontSpec);
        const platform::Rect cells{point.x, point.y - metrics.ascent, m_fonts->measure(m_fontSpec, text),
                                   metrics.ascent + metrics.descent};
        if (!cells.isEmpty())
            m_painter->fillRect(cells, udraw::toPlatform(m_fill.color));
    }
    m_fonts->draw(m_target, m_painter->clip(), m_fontSpec, point, text, m_textColor);
}

void UPhysicalDrawDevice::drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                                           int32_t margin)
{
    const int64_t width = m_fonts->measure(m_fontSpec, text);
    const platform::FontMetrics metrics = m_fonts->metrics(m_fontSpec);
    int64_t x = 0;
    switch (alignment & 0xf) {
    case 1: x = int64_t(rect.x) + margin; break;
    case 2: x = int64_t(rect.right()) - width - margin - 1; break;
    default: x = int64_t(rect.x) + (int64_t(rect.width) - width) / 2; break;
    }
    int64_t y = 0;
    switch ((alignment >> 4) & 0xf) {
    case 1: y = int64_t(rect.y) + metrics.ascent - metrics.descent; break;
    case 2: y = rect.bottom(); break;
    default: y = int64_t(rect.y) + metrics.ascent + (int64_t(rect.height) - metrics.ascent - metrics.descent) / 2; break;
    }
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        return;
    drawString(text, {static_cast<int32_t>(x), static_cast<int32_t>(y)});
}

void UPhysicalDrawDevice::drawChar(char character, platform::Point point)
{
    drawString(std::string_view(&character, 1), point);
}

int32_t UPhysicalDrawDevice::getStringWidth(std::string_view text)
{
    return m_fonts->measure(m_fontSpec, text);
}

void UPhysicalDrawDevice::getStringBounds(std::string_view text, platform::Rect& bounds)
{
    bounds = {0, 0, getStringWidth(text), m_fonts->metrics(m_fontSpec).height};
}

void UPhysicalDrawDevice::getFontMetrics(int32_t& height, int32_t& ascent, int32_t& descent, int32_t& leading)
{
    const platform::FontMetrics metrics = m_fonts->metrics(m_fontSpec);
    height = metrics.height;
    ascent = metrics.ascent;
    descent = metrics.descent;
    leading = metrics.externalLeading;
}

void UPhysicalDrawDevice::drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect,
                                     int32_t mode)
{
    if (!bitmap || rect.isEmpty())
        return;
    (void)bitmap->draw(*this, URect{source.x, source.y, source.right(), source.bottom()},
                       URect{rect.x, rect.y, rect.right(), rect.bottom()}, mode);
}

UColor UPhysicalDrawDevice::getDefaultTransparentColor()
{
    return UBitmapDevice::defaultTransparentColor();
}

void UPhysicalDrawDevice::drawBitmapAt(UBitmap* bitmap, platform::Point point, int32_t mode)
{
    if (!bitmap)
        return;
    const int32_t w = bitmap->getWidth();
    const int32_t h = bitmap->getHeight();
    drawBitmap(bitmap, {0, 0, w, h}, {point.x, point.y, w, h}, mode);
}

void UPhysicalDrawDevice::drawBitmapSection(UBitmap* bitmap, const platform::Rect& section, const platform::Rect& rect,
                                            int32_t mode, int32_t option)
{
    (void)option;
    drawBitmap(bitmap, section, rect, mode);
}

void UPhysicalDrawDevice::scrollRect(const platform::Rect& rect, platform::Point distance)
{
    const platform::Rect area = rect.intersected(m_painter->clip());
    if (area.isEmpty())
        return;
    // Copied out first: source and destination overlap.
    std::vector<uint32_t> copy(size_t(area.width) * size_t(area.height));
    for (int32_t y = 0; y < area.height; ++y)
        std::copy_n(m_target.row(area.y + y) + area.x, area.width, copy.data() + size_t(y) * size_t(area.width));
    const platform::Rect saved = m_painter->clip();
    m_painter->setClip(area);
    m_painter->copy({area.x + distance.x, area.y + distance.y},
                    platform::ConstPixelView(copy.data(), area.width, area.height, area.width),
                    {0, 0, area.width, area.height});
    m_painter->setClip(saved);
}

void UPhysicalDrawDevice::strokePath(const platform::Path& path, bool build)
{
    (void)build;
    m_painter->strokePath(path);
}

void UPhysicalDrawDevice::fillPath(const platform::Path& path, bool build)
{
    (void)build;
    m_painter->fillPath(path, udraw::toPlatform(m_fill.color));
}

void UPhysicalDrawDevice::clipToPath(const platform::Path& path)
{
    // The painter clips to rectangles: the path's bounding box is the clip.
    if (path.isEmpty())
        return;
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    for (const platform::Path::Element& e : path.elements()) {
        const int n = e.kind == platform::Path::Element::Curve ? 3 : (e.kind == platform::Path::Element::Close ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            left = std::min(left, e.x[i]);
            right = std::max(right, e.x[i]);
            top = std::min(top, e.y[i]);
            bottom = std::max(bottom, e.y[i]);
        }
    }
    if (left > right)
        return;
    const auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
    const int32_t l = clamp(std::floor(left)), t = clamp(std::floor(top));
    m_painter->setClip(m_painter->clip().intersected({l, t, clamp(std::ceil(right)) - l, clamp(std::ceil(bottom)) - t}));
}

bool UPhysicalDrawDevice::clipRect(const platform::Rect& rect)
{
    m_painter->setClip(rect);
    return !m_painter->clip().isEmpty();
}
