#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"

class UDrawDevice;

// A text broken into lines for a width: at spaces and tabs, at explicit line breaks ("\r\n" and
// "\n\r" count as one), a word wider than the width on a line of its own. Double-byte interface
// languages break after any character instead. Lines are 8-bit program text, measured in the
// layout's font. A layout is built, drawn or measured, and dropped; UI thread.
class UTextLayout {
public:
    // Alignment in the low two bits of the draw flags: 0 centre, 1 left, 2 right.
    static constexpr int32_t kAlignMask = 0x3;
    // Lines start at the bottom of the rectangle.
    static constexpr int32_t kFromBottom = 0x20;
    // Extra pixels between lines: 1, or 2 in a double-byte interface language.
    static int32_t lineSpacing();

    // A null text gives no lines.
    UTextLayout(const char* text, const URect& rect, const UFont& font);
    virtual ~UTextLayout() = default;

    // The lines top to bottom; with kFromBottom the last line sits on the bottom edge. Without it,
    // and with no flag beyond the alignment, a block lower than the rectangle is centred vertically.
    virtual void draw(UDrawDevice& port, int32_t flags);
    virtual int32_t measureWidth(std::string_view text);
    virtual void measureBounds(std::string_view text, URect& bounds);
    virtual void drawLine(UDrawDevice& port, std::string_view text, const URect& rect, int32_t alignment,
                          int32_t option);

    const std::vector<std::string>& lines() const { return m_lines; }
    int32_t countLines() const { return int32_t(m_lines.size()); }
    // 0 until a non-empty line was measured.
    int32_t getLineHeight() const { return m_lineHeight; }
    int32_t getBlockHeight() const { return countLines() * m_lineHeight; }
    // The widest non-empty line.
    int32_t getWidestLine();
    // Removes the first n lines and the empty lines after them; answers how many went.
    int32_t removeLeadingLines(int32_t count);
    void limitLineCount(int32_t count);

private:
    void breakSingleByte(std::string_view text, int32_t width);
    void breakDoubleByte(std::string_view text, int32_t width, int32_t language);
    // Reads the run of line breaks starting at `position` (one break, then an empty line for each
    // further one) and answers where the next line starts.
    size_t readBreaks(std::string_view text, size_t position, bool escapes);
    void storeLine(std::string_view line);

    std::vector<std::string> m_lines;
    int32_t m_lineHeight = 0;
    UFont m_font;
    URect m_rect;
};

// Lays the text out in the rectangle, draws it, and answers the block's height.
int32_t drawTextBlock(UDrawDevice& port, const char* text, const URect& rect, const UFont& font,
                      int32_t flags);
// The block's height at a width.
int32_t measureTextBlockHeight(const char* text, int32_t width, const UFont& font);
// The widest line and the block's height, unwrapped; true when both are above 0.
bool measureTextBlock(const char* text, const UFont& font, UPoint& size);

// Shortens a one-line text with "..." until it is narrower than the rectangle in the port's font:
// mode 0 keeps the start and the last two characters, mode 1 the start and the end around the
// middle. A text under 8 characters is left alone (false); otherwise true, also when nothing fits
// (the text then stays as it was).
bool shortenToFit(UDrawDevice& port, std::string& text, const URect& rect, int32_t mode);
