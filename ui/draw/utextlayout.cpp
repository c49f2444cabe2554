#include "ui/draw/utextlayout.h"

#include <algorithm>

#include "foundation/text/ulanguageinfo.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace {

constexpr int32_t kTextLayoutTabSpaces = 5;

bool textLayoutIsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Leading tabs as five spaces each; the rest as it is.
std::string textLayoutExpandLeadingTabs(std::string_view line)
{
    size_t tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t')
        ++tabs;
    std::string out(tabs * kTextLayoutTabSpaces, ' ');
    out.append(line.substr(tabs));
    return out;
}

} // namespace

int32_t UTextLayout::lineSpacing()
{
    return ULanguageInfo::isDoubleByteLanguage(ULanguageInfo::getLanguage()) ? 2 : 1;
}

UTextLayout::UTextLayout(const char* text, const URect& rect, const UFont& font) : m_font(font), m_rect(rect)
{
    if (!text)
        return;
    const int32_t language = ULanguageInfo::getLanguage();
    if (ULanguageInfo::isDoubleByteLanguage(language))
        breakDoubleByte(text, rect.getWidth(), language);
    else
        breakSingleByte(text, rect.getWidth());
}

int32_t UTextLayout::measureWidth(std::string_view text)
{
    return UFontEngine::standard().measure(m_font.createFont(), text);
}

void UTextLayout::measureBounds(std::string_view text, URect& bounds)
{
    const platform::FontMetrics metrics = UFontEngine::standard().metrics(m_font.createFont());
    bounds = URect(measureWidth(text), metrics.height);
}

void UTextLayout::storeLine(std::string_view line)
{
    if (line.empty())
        return;
    m_lines.push_back(textLayoutExpandLeadingTabs(line));
    if (m_lineHeight == 0) {
        URect bounds;
        measureBounds(m_lines.back(), bounds);
        m_lineHeight = bounds.getHeight() + lineSpacing();
    }
}

size_t UTextLayout::readBreaks(std::string_view text, size_t position, bool escapes)
{
    // Which break a character (or, in double-byte text, a backslash escape) stands for, and its length.
    const auto breakAt = [&](size_t i, char& kind) -> size_t {
        if (i >= text.size())
            return 0;
        if (textLayoutIsBreak(text[i])) {
            kind = text[i];
            return 1;
        }
        if (escapes && text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            kind = text[i + 1] == 'n' ? '\n' : '\r';
            return 2;
        }
        return 0;
    };
    bool first = true;
    char kind = 0;
    for (size_t length = breakAt(position, kind); length != 0; length = breakAt(position, kind)) {
        position += length;
        // "\r\n" and "\n\r" are one break.
        char next = 0;
        const size_t pairLength = breakAt(position, next);
        if (pairLength != 0 && next != kind)
            position += pairLength;
        if (!first)
            m_lines.emplace_back();
        first = false;
    }
    return position;
}

void UTextLayout::breakSingleByte(std::string_view text, int32_t width)
{
    size_t start = 0;
    std::string buffer;
    while (start < text.size()) {
        buffer.clear();
        size_t lastBreak = std::string_view::npos;
        for (size_t i = start;; ++i) {
            const bool atEnd = i >= text.size();
            const char c = atEnd ? '\0' : text[i];
            if (!atEnd && c != ' ' && c != '\t' && !textLayoutIsBreak(c)) {
                buffer.push_back(c);
                continue;
            }
            if (measureWidth(buffer) > width) {
                size_t end = lastBreak != std::string_view::npos ? lastBreak : i;
                storeLine(text.substr(start, end - start));
                // A tab that alone overflows a narrow width must still be passed.
                if (end == start)
                    end = std::min(text.size(), start + 1);
                while (end < text.size() && (text[end] == ' ' || textLayoutIsBreak(text[end])))
                    ++end;
                start = end;
                break;
            }
            if (atEnd) {
                storeLine(text.substr(start, i - start));
                start = text.size();
                break;
            }
            if (textLayoutIsBreak(c)) {
                storeLine(text.substr(start, i - start));
                start = readBreaks(text, i, false);
                break;
            }
            if (c == '\t')
                buffer.append(size_t(kTextLayoutTabSpaces), ' ');
            else
                buffer.push_back(' ');
            lastBreak = i;
        }
    }
}

void UTextLayout::breakDoubleByte(std::string_view text, int32_t width, int32_t language)
{
    size_t start = 0;
    std::string buffer;
    while (start < text.size()) {
        buffer.clear();
        size_t i = start;
        bool brokeAtLine = false;
        while (i < text.size()) {
            const char c = text[i];
            const bool escape =
                c == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r');
            if (textLayoutIsBreak(c) || escape) {
                brokeAtLine = true;
                break;
            }
            size_t length = 1;
            if (ULanguageInfo::isLeadByte(language, uint8_t(c)) && i + 1 < text.size())
                length = 2;
            buffer.append(text.substr(i, length));
            // The character that overflows starts the next line; the first one of a line always stays.
            if (measureWidth(buffer) > width && i > start) {
                buffer.resize(buffer.size() - length);
                break;
            }
            i += length;
        }
        storeLine(text.substr(start, i - start));
        start = brokeAtLine ? readBreaks(text, i, true) : i;
    }
}

void UTextLayout::drawLine(UDrawDevice& port, std::string_view text, const URect& rect, int32_t alignment,
                           int32_t option)
{
    (void)option; // the port centres each line in its own height
    port.drawStringInRect(text, platform::Rect{rect.left, rect.top, rect.getWidth(), rect.getHeight()},
                          alignment & kAlignMask, 0);
}

void UTextLayout::draw(UDrawDevice& port, int32_t flags)
{
    const int32_t count = countLines();
    if (count == 0)
        return;
    const int32_t alignment = flags & kAlignMask;
    const auto lineRect = [&](int32_t top) {
        return URect(m_rect.left, top, m_rect.right, top + m_lineHeight);
    };
    if (flags & kFromBottom) {
        int32_t top = m_rect.bottom - m_lineHeight;
        for (int32_t i = count - 1; i >= 0; --i, top -= m_lineHeight)
            if (!m_lines[size_t(i)].empty())
                drawLine(port, m_lines[size_t(i)], lineRect(top), alignment, 1);
        return;
    }
    int32_t top = m_rect.top;
    const int32_t block = getBlockHeight();
    if ((flags & ~kAlignMask) == 0 && block < m_rect.getHeight())
        top += (m_rect.getHeight() - block) / 2;
    for (const std::string& line : m_lines) {
        if (!line.empty())
            drawLine(port, line, lineRect(top), alignment, 1);
        top += m_lineHeight;
    }
}

int32_t UTextLayout::getWidestLine()
{
    int32_t widest = 0;
    for (const std::string& line : m_lines)
        if (!line.empty())
            widest = std::max(widest, measureWidth(line));
    return widest;
}

int32_t UTextLayout::removeLeadingLines(int32_t count)
{
    size_t removed = size_t(std::clamp(count, 0, countLines()));
    while (removed < m_lines.size() && m_lines[removed].empty())
        ++removed;
    m_lines.erase(m_lines.begin(), m_lines.begin() + ptrdiff_t(removed));
    return int32_t(removed);
}

void UTextLayout::limitLineCount(int32_t count)
{
    if (count >= 0 && count < countLines())
        m_lines.resize(size_t(count));
}

int32_t drawTextBlock(UDrawDevice& port, const char* text, const URect& rect, const UFont& font,
                      int32_t flags)
{
    UTextLayout layout(text, rect, font);
    layout.draw(port, flags);
    return layout.getBlockHeight();
}

int32_t measureTextBlockHeight(const char* text, int32_t width, const UFont& font)
{
    UTextLayout layout(text, URect(0, 0, width, 10), font);
    return layout.getBlockHeight();
}

bool measureTextBlock(const char* text, const UFont& font, UPoint& size)
{
    UTextLayout layout(text, URect(0, 0, 100000, 10), font);
    size.x = layout.getWidestLine();
    size.y = layout.getBlockHeight();
    return size.x != 0 && size.y != 0;
}

bool shortenToFit(UDrawDevice& port, std::string& text, const URect& rect, int32_t mode)
{
    const int32_t length = int32_t(text.size());
    if (length < 8)
        return false;
    const int32_t width = rect.getWidth();
    if (port.getStringWidth(text) <= width)
        return true;
    std::string candidate;
    const auto tryCandidate = [&](std::string_view head, std::string_view tail) {
        candidate.assign(head);
        candidate += "...";
        candidate += tail;
        if (port.getStringWidth(candidate) < width) {
            text = candidate;
            return true;
        }
        return false;
    };
    const std::string_view whole(text);
    if (mode == 0) {
        const std::string tail(whole.substr(size_t(length - 2)));
        for (int32_t n = length - 5; n >= 3; --n)
            if (tryCandidate(whole.substr(0, size_t(n)), tail))
                return true;
        return true;
    }
    const int32_t half = length / 2;
    const std::string source = text; // the candidates are cut from the original
    for (int32_t k = 0; half - 2 - k >= 0; ++k) {
        const size_t from = size_t(std::min(length, half + 2 + k));
        if (tryCandidate(std::string_view(source).substr(0, size_t(half - 2 - k)),
                         std::string_view(source).substr(from)))
            return true;
    }
    return true;
}
