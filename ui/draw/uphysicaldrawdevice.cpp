#include "ui/draw/uphysicaldrawdevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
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
      m_fontSpec(other.m_fontSpec), m_colorTable(other.m_colorTable), m_clipRect(other.m_clipRect),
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
    m_clipRect = kNoClip;
}

void UPhysicalDrawDevice::applyPen(const platform::Pen& pen)
{
    if (!(m_painter->pen() == pen))
        m_painter->setPen(pen);
}

bool UPhysicalDrawDevice::preparePen()
{
    applyPen(udraw::toPlatform(m_pen));
    return applyClip();
}

void UPhysicalDrawDevice::resetState()
{
    m_pen = udraw::makePen(colorAt(0));
    m_fill = udraw::makeBrush(colorAt(1));
    m_clipRect = kNoClip;
    m_painter->resetClip();
    applyPen(udraw::toPlatform(m_pen));
}

int32_t UPhysicalDrawDevice::getMinCoordinate() const
{
    const int64_t low = std::min(m_clipRect.x, m_clipRect.y);
    return static_cast<int32_t>(std::max<int64_t>(low - 5, INT32_MIN));
}

int32_t UPhysicalDrawDevice::getMaxCoordinate() const
{
    const int64_t high = std::max(int64_t(m_clipRect.x) + m_clipRect.width, int64_t(m_clipRect.y) + m_clipRect.height);
    return static_cast<int32_t>(std::min<int64_t>(high + 10, INT32_MAX));
}

platform::Color UPhysicalDrawDevice::colorAt(int32_t entry) const
{
    if (entry < 0 || static_cast<size_t>(entry) >= m_colorTable.size())
        return platform::rgb(0, 0, 0);
    return m_colorTable[static_cast<size_t>(entry)];
}

void UPhysicalDrawDevice::lineTo(platform::Point point)
{
    const platform::Point from = m_painter->position();
    if (!preparePen()) {
        m_painter->moveTo(point);
        return;
    }
    // A straight line wholly outside the range is dropped before any stepping; the painter walks
    // only the clipped part of the others.
    const int32_t low = getMinCoordinate();
    const int32_t high = getMaxCoordinate();
    const bool horizontalOutside = from.y == point.y && (point.y < low || point.y > high);
    const bool verticalOutside = from.x == point.x && (point.x < low || point.x > high);
    if (horizontalOutside || verticalOutside) {
        m_painter->moveTo(point);
        return;
    }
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
    if (!coordinates || count < 4 || !preparePen())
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
    if (!rect.isEmpty() && prepareFill())
        m_painter->fillRect(rect, m_viewColor);
}

void UPhysicalDrawDevice::frameRect(const platform::Rect& rect)
{
    if (rect.isEmpty() || !preparePen())
        return;
    // Far edges are pulled into the coordinate range so that the outline's pixels stay countable.
    const int64_t left = std::max<int64_t>(rect.x, getMinCoordinate());
    const int64_t right = std::min<int64_t>(rect.right(), getMaxCoordinate());
    if (right <= left)
        return;
    m_painter->frameRect({static_cast<int32_t>(left), rect.y, static_cast<int32_t>(right - left), rect.height});
}

void UPhysicalDrawDevice::fillRect(const platform::Rect& rect)
{
    if (rect.isEmpty() || !prepareFill())
        return;
    if (auto* pattern = dynamic_cast<UBitmap*>(m_fill.getBitmap()); pattern && pattern->getWidth() > 0 &&
                                                                     pattern->getHeight() > 0)
        fillWithPattern(rect, *pattern);
    else
        fillWithBrush(rect);
}

void UPhysicalDrawDevice::fillWithPattern(const platform::Rect& rect, UBitmap& pattern)
{
    UDIBitmap* picture = pattern.getHandle();
    if (!picture)
        return;
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView tile = bitmapPixels(*picture, scratch);
    if (tile.isEmpty())
        return;
    // Tiles start at the rectangle's top left and are cut at its far edges.
    const platform::Rect saved = m_painter->clip();
    const platform::Rect area = rect.intersected(saved);
    if (area.isEmpty())
        return;
    m_painter->setClip(area);
    const int64_t firstColumn = (int64_t(area.x) - rect.x) / tile.width;
    const int64_t firstRow = (int64_t(area.y) - rect.y) / tile.height;
    for (int64_t y = int64_t(rect.y) + firstRow * tile.height; y < area.bottom(); y += tile.height)
        for (int64_t x = int64_t(rect.x) + firstColumn * tile.width; x < area.right(); x += tile.width)
            m_painter->copy({static_cast<int32_t>(x), static_cast<int32_t>(y)}, tile, tile.bounds());
    m_painter->setClip(saved);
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
    m_pen = udraw::makePen(colorAt(entry));
    applyPen(udraw::toPlatform(m_pen));
}

void UPhysicalDrawDevice::setPen(const UPen& pen)
{
    m_pen = pen;
    applyPen(udraw::toPlatform(pen));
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
    if (text.empty() || point.x < -32768 || point.x > 32767 || point.y < -32768 || point.y > 32767 || !prepareFont())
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
    platform::Rect clip = rect;
    if (clip.width < 0) {
        clip.x = static_cast<int32_t>(std::max<int64_t>(int64_t(clip.x) + clip.width, INT32_MIN));
        clip.width = 0;
    }
    if (clip.height < 0) {
        clip.y = static_cast<int32_t>(std::max<int64_t>(int64_t(clip.y) + clip.height, INT32_MIN));
        clip.height = 0;
    }
    m_clipRect = clip;
    m_painter->setClip(clip);
    return applyClip();
}

namespace {

// The converted source of the last blends, kept so that repeated blends of one size allocate once.
platform::Surface& physicalBlendSource()
{
    static platform::Surface s_source;
    return s_source;
}

// One colour channel of each formula for a premultiplied source; the shifts truncate as the
// stored results expect, and a source that is not premultiplied saturates. Kept channel-wise:
// the compiler turns these loops into vector code.
struct PhysicalBlendPartial {
    uint32_t a;
    uint32_t channel(uint32_t s, uint32_t d, uint32_t sa) const
    {
        // Both products fit 16 bits, their sum does not: it is shifted in halves so that the
        // vector code can stay in 16-bit lanes.
        const uint16_t p = uint16_t((65025 - sa * a) >> 8);
        const uint16_t u = uint16_t(a * s);
        const uint16_t v = uint16_t(p * d);
        const uint16_t sum = uint16_t((u >> 8) + (v >> 8) + (((u & 0xffu) + (v & 0xffu)) >> 8));
        return std::min<uint16_t>(255, sum);
    }
};
struct PhysicalBlendFull {
    uint32_t channel(uint32_t s, uint32_t d, uint32_t sa) const
    {
        const uint16_t kept = uint16_t(uint16_t(d * (255 - sa)) >> 8);
        return std::min<uint16_t>(255, uint16_t(kept + s));
    }
};

template <typename Formula>
void physicalBlendRow32(uint32_t* out, const uint32_t* in, int32_t count, Formula formula)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t d = out[i];
        const uint32_t s = in[i];
        const uint32_t sa = s >> 24;
        out[i] = (d & 0xff000000u) | (formula.channel((s >> 16) & 0xffu, (d >> 16) & 0xffu, sa) << 16) |
                 (formula.channel((s >> 8) & 0xffu, (d >> 8) & 0xffu, sa) << 8) |
                 formula.channel(s & 0xffu, d & 0xffu, sa);
    }
}

// The three colour bytes of a four-byte load, in memory order, whatever the host's byte order.
inline uint32_t littleEndianPixel(uint32_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u);
    return v & 0xffffffu;
}

// Three bytes a pixel, blue first. A short run is first widened to whole pixels so that the
// blend itself works channel-wise in 16-bit lanes: a * s + (255 - a) * d never passes 16 bits.
void physicalBlendRow24(uint32_t* out, const uint8_t* in, int32_t count, uint32_t alpha)
{
    if (alpha == 255) {
        for (int32_t i = 0; i < count; ++i, in += 3)
            out[i] = (out[i] & 0xff000000u) | (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | in[0];
        return;
    }
    const uint16_t a = uint16_t(alpha);
    const uint16_t rest = uint16_t(255 - alpha);
    constexpr int32_t kRun = 256;
    uint32_t wide[kRun];
    for (int32_t done = 0; done < count; done += kRun) {
        const int32_t n = std::min(kRun, count - done);
        // Four bytes read at once reach one into the next pixel, so the run's last is read bytewise.
        for (int32_t i = 0; i < n - 1; ++i, in += 3) {
            uint32_t v;
            std::memcpy(&v, in, 4);
            wide[i] = littleEndianPixel(v);
        }
        wide[n - 1] = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
        in += 3;
        uint32_t* o = out + done;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t d = o[i];
            const uint32_t s = wide[i];
            const auto mix = [&](int shift) {
                const uint16_t sum = uint16_t(uint16_t(a * uint16_t((s >> shift) & 0xffu)) +
                                              uint16_t(rest * uint16_t((d >> shift) & 0xffu)));
                return uint32_t(sum >> 8) << shift;
            };
            o[i] = (d & 0xff000000u) | mix(16) | mix(8) | mix(0);
        }
    }
}

} // namespace

bool UPhysicalDrawDevice::blendBitmap(UPhysicalDrawDevice& device, const platform::Rect& destination, UBitmap& bitmap,
                                      const platform::Rect& source, uint8_t alpha)
{
    if (destination.isEmpty())
        return false;
    UDIBitmap* picture = bitmap.getHandle();
    if (!picture || !picture->hasPixels())
        return false;
    if (!device.applyClip())
        return true;
    const int32_t depth = picture->getDepth();
    const platform::Rect pictureBounds{0, 0, picture->getWidth(), picture->getHeight()};
    const bool direct = (depth == 24 || depth == 32) && source.width == destination.width &&
                        source.height == destination.height;

    // Source pixel (sx, sy) lands on (sx + dx, sy + dy).
    int64_t dx = 0;
    int64_t dy = 0;
    platform::Rect visible;
    Orvantide::IPtr<UDIBitmap> scratch;
    platform::ConstPixelView pixels;
    if (direct) {
        dx = int64_t(destination.x) - source.x;
        dy = int64_t(destination.y) - source.y;
        const platform::Rect inSource = source.intersected(pictureBounds);
        const int64_t left = std::max<int64_t>(int64_t(inSource.x) + dx, destination.x);
        const int64_t top = std::max<int64_t>(int64_t(inSource.y) + dy, destination.y);
        if (inSource.isEmpty())
            return true;
        visible = platform::Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), inSource.width, inSource.height}
                      .intersected(device.m_painter->clip());
        if (depth == 32)
            pixels = bitmapPixels(*picture, scratch);
    } else {
        const platform::Rect from = source.intersected(pictureBounds);
        if (from.isEmpty() || destination.width > platform::Surface::kMaxSurfaceSide ||
            destination.height > platform::Surface::kMaxSurfaceSide)
            return false;
        platform::Surface& buffer = physicalBlendSource();
        if (buffer.width() < destination.width || buffer.height() < destination.height)
            if (!buffer.resize(destination.width, destination.height))
                return false;
        const platform::ConstPixelView whole = bitmapPixels(*picture, scratch);
        if (whole.isEmpty())
            return false;
        const platform::PixelView into(buffer.data(), destination.width, destination.height, buffer.stride());
        platform::Painter scaler(into);
        scaler.fillRect(into.bounds(), 0);
        scaler.stretch(into.bounds(), whole, from);
        pixels = platform::ConstPixelView(into);
        dx = destination.x;
        dy = destination.y;
        visible = destination.intersected(device.m_painter->clip());
    }
    if (visible.isEmpty())
        return true;

    const platform::PixelView target = device.m_target;
    const int32_t sourceLeft = static_cast<int32_t>(visible.x - dx);
    for (int32_t y = visible.y; y < visible.bottom(); ++y) {
        uint32_t* out = target.row(y) + visible.x;
        const int32_t sy = static_cast<int32_t>(y - dy);
        if (direct && depth == 24) {
            const uint8_t* in = picture->getMemoryRow(picture->getHeight() - 1 - sy) + 3 * int64_t(sourceLeft);
            physicalBlendRow24(out, in, visible.width, alpha);
            continue;
        }
        const uint32_t* in = pixels.row(sy) + sourceLeft;
        if (alpha == 255)
            physicalBlendRow32(out, in, visible.width, PhysicalBlendFull{});
        else
            physicalBlendRow32(out, in, visible.width, PhysicalBlendPartial{alpha});
    }
    return true;
}

void UPhysicalDrawDevice::drawBitmapBlended(UBitmap* bitmap, const platform::Rect& destination,
                                            const platform::Rect& source, uint8_t alpha, int32_t mode)
{
    (void)mode;
    if (bitmap)
        (void)blendBitmap(*this, destination, *bitmap, source, alpha);
}

void UPhysicalDrawDevice::releaseBlendBuffers()
{
    physicalBlendSource() = platform::Surface();
}

namespace {

struct PhysicalMeasuringContext {
    platform::Surface pixels{500, 100};
    Orvantide::IPtr<UPhysicalDrawDevice> device =
        Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(pixels)));
};

std::unique_ptr<PhysicalMeasuringContext>& physicalMeasuringContext()
{
    static std::unique_ptr<PhysicalMeasuringContext> s_context;
    return s_context;
}

} // namespace

void initMeasuringContext()
{
    if (!physicalMeasuringContext())
        physicalMeasuringContext() = std::make_unique<PhysicalMeasuringContext>();
}

void releaseMeasuringContext()
{
    physicalMeasuringContext().reset();
}

bool hasMeasuringContext()
{
    return physicalMeasuringContext() != nullptr;
}

UPhysicalDrawDevice& measuringDevice()
{
    initMeasuringContext();
    return *physicalMeasuringContext()->device;
}

int32_t measureTextWidth(const UFont& font, const char* text)
{
    if (!text)
        return 0;
    UPhysicalDrawDevice& device = measuringDevice();
    device.setFont(font);
    return device.getStringWidth(text);
}

void measureTextBounds(const UFont& font, const char* text, platform::Rect& bounds)
{
    UPhysicalDrawDevice& device = measuringDevice();
    device.setFont(font);
    device.getStringBounds(text ? std::string_view(text) : std::string_view(), bounds);
}

void measureFontMetrics(const UFont& font, platform::FontMetrics& metrics)
{
    UPhysicalDrawDevice& device = measuringDevice();
    device.setFont(font);
    device.getFontMetrics(metrics.height, metrics.ascent, metrics.descent, metrics.externalLeading);
}
