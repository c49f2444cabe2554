#include "ui/draw/ubitmapfont.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/graphics/ufont.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ulanguageinfo.h"
#include "ui/draw/udrawdevice.h"

CM_REGISTER_CLASS(UBitmapFont, 0)

namespace {

// The accented letters and symbols that follow the printable ASCII cells of "extended", in cell
// order, as 8-bit codes of the program's code page ("?" where it has none).
constexpr uint8_t kBitmapFontExtendedTail[] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8, 0xEA, 0xEB,
    0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC, 0x3F, 0xB0, 0xA2, 0xA3,
    0xA7, 0xA5, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x96, 0xC6, 0xD8, 0xB0, 0xB1, 0x3F, 0x3F, 0xA5, 0xB5,
    0xB6, 0xB7, 0xB8, 0x3F, 0xBA, 0xAA, 0xBA, 0x3F, 0xE6, 0xF8, 0xBF, 0xA1, 0xAC, 0xC3, 0xC4, 0xC5, 0xC6, 0xAB,
    0xBB, 0xC9, 0xC0, 0xC3, 0xD5, 0xCE, 0x2D, 0xCF, 0x2D, 0x22, 0x27, 0xF7, 0x3F, 0xFF, 0xD9, 0xDA, 0xA4, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0xB7, 0xE2, 0xE3, 0xE4, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCB, 0xCC, 0xD3,
    0xD4, 0x3F, 0xD2, 0xDA, 0xDB, 0xD9, 0xF5, 0xF6, 0xF7, 0xAF, 0xF9, 0xFA, 0xFB};
static_assert(sizeof(kBitmapFontExtendedTail) == 121);

std::string bitmapFontAscii()
{
    std::string list;
    for (int c = 0x20; c <= 0x7E; ++c)
        list.push_back(static_cast<char>(c));
    return list;
}

// Lines split at CR, LF or CR LF.
std::vector<std::string_view> bitmapFontLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    return lines;
}

int32_t bitmapFontTop(const platform::Rect& rect, int32_t alignment, int32_t height)
{
    switch (alignment & 0x30) {
    case 0x10: return rect.y;
    case 0x20: return rect.bottom() - height;
    default: return rect.y + (rect.height - height) / 2;
    }
}

} // namespace

std::string UBitmapFont::characterSet(std::string_view name)
{
    if (name == "standard")
        return bitmapFontAscii();
    if (name == "extended") {
        std::string list = bitmapFontAscii();
        for (uint8_t c : kBitmapFontExtendedTail)
            list.push_back(static_cast<char>(c));
        return list;
    }
    if (name == "capitals")
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return std::string(name);
}

UBitmapFont::UBitmapFont(UBitmap* bitmap, int32_t columns) : UBitmapFont(bitmap, characterSet("standard"), columns, 0)
{
}

UBitmapFont::UBitmapFont(UBitmap* bitmap, std::string_view characters, int32_t columns, int32_t advance)
    : m_bitmap(bitmap), m_columns(static_cast<int16_t>(std::clamp(columns, 0, 0x7fff)))
{
    if (m_bitmap)
        m_bitmap->addReference();
    build(characters, advance);
}

UBitmapFont::UBitmapFont(const UBitmapFont& other)
    : CmObject(other), m_cellWidth(other.m_cellWidth), m_cellHeight(other.m_cellHeight),
      m_drawWidth(other.m_drawWidth), m_drawHeight(other.m_drawHeight), m_bitmap(other.m_bitmap),
      m_columns(other.m_columns), m_glyphIndex(other.m_glyphIndex), m_advance(other.m_advance),
      m_fallbackFont(other.m_fallbackFont ? std::make_unique<UFont>(*other.m_fallbackFont) : nullptr)
{
    if (m_bitmap)
        m_bitmap->addReference();
}

UBitmapFont::~UBitmapFont()
{
    if (m_bitmap)
        m_bitmap->releaseReference();
}

void UBitmapFont::build(std::string_view characters, int32_t advance)
{
    m_glyphIndex.fill(kNoGlyph);
    // Cells past the 16-bit range cannot be named; such a list is cut there.
    const size_t count = std::min<size_t>(characters.size(), 0x7fff);
    for (size_t i = 0; i < count; ++i)
        m_glyphIndex[static_cast<uint8_t>(characters[i])] = static_cast<int16_t>(i);
    const int32_t rows = m_columns > 0 ? static_cast<int32_t>((count + m_columns - 1) / m_columns) : 0;
    m_cellWidth = (m_bitmap && m_columns > 0) ? m_bitmap->getWidth() / m_columns : 0;
    m_cellHeight = (m_bitmap && rows > 0) ? m_bitmap->getHeight() / rows : 0;
    const int32_t width = advance > 0 ? advance : m_cellWidth;
    m_advance.fill(static_cast<int16_t>(std::clamp(width, 0, 0x7fff)));
    m_drawWidth = m_cellWidth;
    m_drawHeight = m_cellHeight;
}

void UBitmapFont::setHeight(int32_t height)
{
    if (height <= 0 || m_cellHeight <= 0)
        return;
    m_drawHeight = height;
    m_drawWidth = static_cast<int32_t>(int64_t(height) * m_cellWidth / m_cellHeight);
}

void UBitmapFont::setAdvance(uint8_t character, int32_t width)
{
    m_advance[character] = static_cast<int16_t>(std::clamp(width, 0, 0x7fff));
}

void UBitmapFont::setAdvanceScaled(uint8_t character, double factor)
{
    const double width = m_cellWidth * factor;
    setAdvance(character, width > 0x7fff ? 0x7fff : static_cast<int32_t>(width));
}

void UBitmapFont::setFallbackFont(const UFont& font)
{
    m_fallbackFont = std::make_unique<UFont>(font);
}

int32_t UBitmapFont::getTextWidth(std::string_view text) const
{
    if (m_cellWidth <= 0)
        return 0;
    int64_t sum = 0;
    for (char c : text)
        sum += m_advance[static_cast<uint8_t>(c)];
    return static_cast<int32_t>(std::min<int64_t>(sum * m_drawWidth / m_cellWidth, 0x7fffffff));
}

void UBitmapFont::drawString(std::string_view text, UDrawDevice& port, const platform::Rect& rect, int32_t alignment,
                             int32_t margin, int32_t mode)
{
    const int32_t language = ULanguageInfo::getLanguage();
    if (m_fallbackFont && ULanguageInfo::isDoubleByteLanguage(language)) {
        const bool doubleByte = std::any_of(text.begin(), text.end(), [language](char c) {
            return ULanguageInfo::isLeadByte(language, static_cast<uint8_t>(c));
        });
        if (doubleByte) {
            drawSystemString(text, port, rect, alignment, margin, mode);
            return;
        }
    }
    drawBitmapString(text, port, rect, alignment, margin, mode);
}

void UBitmapFont::drawBitmapString(std::string_view text, UDrawDevice& port, const platform::Rect& rect,
                                   int32_t alignment, int32_t margin, int32_t mode)
{
    if (alignment & 0x40) {
        const auto lines = bitmapFontLines(text);
        const int32_t height = static_cast<int32_t>(lines.size()) * m_drawHeight;
        platform::Rect line{rect.x, bitmapFontTop(rect, alignment, height), rect.width, m_drawHeight};
        for (std::string_view part : lines) {
            drawString(part, port, line, alignment & ~0x40, margin, UBitmap::kModeNormal);
            line.y += m_drawHeight;
        }
        return;
    }
    const int32_t width = getTextWidth(text);
    int32_t x = 0;
    switch (alignment & 0x0F) {
    case 1: x = rect.x + margin; break;
    case 2: x = rect.right() - width - margin; break;
    default: x = rect.x + (rect.width - width) / 2; break;
    }
    drawGlyphs(text, port, {x, bitmapFontTop(rect, alignment, m_drawHeight)}, mode);
}

void UBitmapFont::drawGlyphs(std::string_view text, UDrawDevice& port, platform::Point point, int32_t mode)
{
    if (!m_bitmap || m_columns <= 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return;
    platform::Rect clip;
    port.getClip(clip);
    platform::Rect destination{point.x, point.y, 0, m_drawHeight};
    for (char c : text) {
        const int16_t glyph = m_glyphIndex[static_cast<uint8_t>(c)];
        if (glyph == kNoGlyph) {
            destination.x += m_drawWidth;
            continue;
        }
        const int32_t advance = m_advance[static_cast<uint8_t>(c)];
        const platform::Rect source{m_cellWidth * (glyph % m_columns), m_cellHeight * (glyph / m_columns), advance,
                                    m_cellHeight};
        destination.width = static_cast<int32_t>(int64_t(advance) * m_drawWidth / m_cellWidth);
        if (!destination.intersected(clip).isEmpty())
            port.drawBitmap(m_bitmap, source, destination, mode);
        destination.x += destination.width;
    }
}

void UBitmapFont::drawSystemString(std::string_view text, UDrawDevice& port, const platform::Rect& rect,
                                   int32_t alignment, int32_t margin, int32_t mode)
{
    (void)mode;
    if (m_fallbackFont)
        port.setFont(*m_fallbackFont);
    if (!(alignment & 0x40)) {
        port.drawStringInRect(text, rect, alignment, margin);
        return;
    }
    int32_t height = 0, ascent = 0, descent = 0, leading = 0;
    port.getFontMetrics(height, ascent, descent, leading);
    const auto lines = bitmapFontLines(text);
    platform::Rect line{rect.x, bitmapFontTop(rect, alignment, height * static_cast<int32_t>(lines.size())),
                        rect.width, height};
    for (std::string_view part : lines) {
        port.drawStringInRect(part, line, (alignment & 0x0F) | 0x10, margin);
        line.y += height;
    }
}

UBitmapFont* createBitmapFont(UBitmap* bitmap, std::string_view characterSet, int32_t columns, int32_t advance)
{
    if (!bitmap || columns < 1)
        return nullptr;
    return new UBitmapFont(bitmap, UBitmapFont::characterSet(characterSet), columns, advance);
}
