// Text laid out in lines: breaking at spaces and line breaks, the block's placement, shortening with
// "...", and the pixels a block leaves, all measured with DejaVu Sans alone through a fontconfig
// configuration of the test's own. Fonts of the symbol set draw without grey edges.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "foundation/text/ulanguageinfo.h"
#include "platform/draw.h"
#include "platform/tests/tempfolder.h"
#include "platform/text.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/draw/utextlayout.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace textlayout_test {

// Only DejaVu, with a cache of the test's own, for the life of the object.
class PinnedDejaVu {
public:
    PinnedDejaVu()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler disabler;
#endif
        const std::string file = m_temp.file("fonts.conf");
        std::ofstream(file)
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
            << "<cachedir>" << m_temp.path() << "/cache</cachedir></fontconfig>\n";
        FcInit();
        m_previous = FcConfigReference(nullptr);
        m_config = FcConfigCreate();
        m_ok = FcConfigParseAndLoad(m_config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ==
                   FcTrue &&
               FcConfigBuildFonts(m_config) == FcTrue && FcConfigSetCurrent(m_config) == FcTrue;
    }
    ~PinnedDejaVu()
    {
        FcConfigSetCurrent(m_previous);
        FcConfigDestroy(m_previous);
        FcConfigDestroy(m_config);
    }
    bool ok() const
    {
        return m_ok;
    }

private:
    TempFolder m_temp;
    FcConfig* m_previous = nullptr;
    FcConfig* m_config = nullptr;
    bool m_ok = false;
};

class TextLayoutFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fonts.ok());
        m_savedLanguage = ULanguageInfo::getLanguage();
    }
    void TearDown() override { ULanguageInfo::setLanguage(m_savedLanguage); }

    int32_t width(const char* text) { return UFontEngine::standard().measure(font.createFont(), text); }
    int32_t fontHeight() { return UFontEngine::standard().metrics(font.createFont()).height; }

    PinnedDejaVu m_fonts;
    int32_t m_savedLanguage = 0;
    UFont font{0, 14};
};

using Lines = std::vector<std::string>;

// Keeps the rectangles lines are drawn in instead of drawing them.
class RecordingLayout : public UTextLayout {
public:
    using UTextLayout::UTextLayout;
    void drawLine(UDrawDevice&, std::string_view text, const URect& rect, int32_t alignment,
                  int32_t option) override
    {
        drawn.push_back({std::string(text), rect, alignment, option});
    }
    struct Drawn {
        std::string text;
        URect rect;
        int32_t alignment;
        int32_t option;
    };
    std::vector<Drawn> drawn;
};

TEST_F(TextLayoutFixture, LineBreaksCountInPairsAndRepeatsGiveEmptyLines)
{
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"\tx\ty", {"     x\ty"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTextLayout(c.text, URect(0, 0, 1000, 100), font).lines(), c.lines) << c.text;
    EXPECT_EQ(UTextLayout(nullptr, URect(0, 0, 1000, 100), font).countLines(), 0);
}

TEST_F(TextLayoutFixture, WrapsAfterTheLastWordThatFitsAndKeepsALongWordWhole)
{
    const int32_t twoWords = width("one two");
    ASSERT_LT(twoWords, width("one two three"));
    EXPECT_EQ(UTextLayout("one two three", URect(0, 0, twoWords, 10), font).lines(),
              (Lines{"one two", "three"}));
    EXPECT_EQ(UTextLayout("one two three", URect(0, 0, twoWords - 1, 10), font).lines(),
              (Lines{"one", "two", "three"}));
    EXPECT_EQ(UTextLayout("abcdefghijklmnop xy", URect(0, 0, width("abc"), 10), font).lines(),
              (Lines{"abcdefghijklmnop", "xy"}));
    // Spaces where a line was broken do not start the next one; a width below anything still ends.
    EXPECT_EQ(UTextLayout("one    two", URect(0, 0, width("one"), 10), font).lines(), (Lines{"one", "two"}));
    EXPECT_EQ(UTextLayout("\t\tab cd", URect(0, 0, -5, 10), font).lines(), (Lines{"ab", "cd"}));
}

TEST_F(TextLayoutFixture, BlockHeightIsLinesTimesTheFontHeightAndOnePixel)
{
    const int32_t line = fontHeight() + 1;
    EXPECT_EQ(measureTextBlockHeight("a\nb\nc", 500, font), 3 * line);
    EXPECT_EQ(measureTextBlockHeight("", 500, font), 0);
    UPoint size;
    EXPECT_TRUE(measureTextBlock("wide line\nw", font, size));
    EXPECT_EQ(size.x, width("wide line"));
    EXPECT_EQ(size.y, 2 * line);
    EXPECT_FALSE(measureTextBlock("", font, size));
}

TEST_F(TextLayoutFixture, PlacesTheBlockFromTheBottomCentredOrFromTheTop)
{
    const int32_t line = fontHeight() + 1;
    const URect rect(10, 20, 300, 20 + 5 * line);
    struct Case {
        int32_t flags;
        int32_t firstTop; // of line "a"
        int32_t lastTop;  // of line "c"
    };
    const Case cases[] = {
        {UTextLayout::kFromBottom | 1, rect.bottom - 3 * line, rect.bottom - line},
        {1, 20 + line, 20 + 3 * line}, // centred: two free lines split evenly
        {0x40 | 2, 20, 20 + 2 * line}, // another flag: from the top
    };
    for (const Case& c : cases) {
        RecordingLayout layout("a\nb\nc", rect, font);
        platform::Surface surface(1, 1);
        UDrawPort port(surface);
        layout.draw(port, c.flags);
        ASSERT_EQ(layout.drawn.size(), 3u) << c.flags;
        const auto& first = c.flags & UTextLayout::kFromBottom ? layout.drawn[2] : layout.drawn[0];
        const auto& last = c.flags & UTextLayout::kFromBottom ? layout.drawn[0] : layout.drawn[2];
        EXPECT_EQ(first.text, "a");
        EXPECT_EQ(first.rect.top, c.firstTop) << c.flags;
        EXPECT_EQ(last.rect.top, c.lastTop) << c.flags;
        EXPECT_EQ(last.rect.getHeight(), line);
        EXPECT_EQ(last.rect.left, 10);
        EXPECT_EQ(last.rect.right, 300);
        EXPECT_EQ(last.alignment, c.flags & 3);
        EXPECT_EQ(last.option, 1);
    }
}

TEST_F(TextLayoutFixture, LeadingLinesGoWithTheEmptyOnesAfterThemAndCountsAreLimited)
{
    UTextLayout layout("a\n\n\nb\nc", URect(0, 0, 500, 10), font);
    ASSERT_EQ(layout.lines(), (Lines{"a", "", "", "b", "c"}));
    EXPECT_EQ(layout.removeLeadingLines(1), 3);
    EXPECT_EQ(layout.lines(), (Lines{"b", "c"}));
    layout.limitLineCount(1);
    EXPECT_EQ(layout.lines(), (Lines{"b"}));
    EXPECT_EQ(layout.getWidestLine(), width("b"));
}

TEST_F(TextLayoutFixture, DoubleByteLanguagesBreakAfterAnyCharacterAndReadEscapes)
{
    const int32_t japanese = ULanguageInfo::findCode("jp");
    ASSERT_GT(japanese, 0);
    ULanguageInfo::setLanguage(japanese);
    ASSERT_EQ(UTextLayout::lineSpacing(), 2);
    EXPECT_EQ(UTextLayout("abcdef", URect(0, 0, width("abc"), 10), font).lines(), (Lines{"abc", "def"}));
    EXPECT_EQ(UTextLayout("ab\\ncd\\r\\nx", URect(0, 0, 1000, 10), font).lines(), (Lines{"ab", "cd", "x"}));
    EXPECT_EQ(measureTextBlockHeight("a\nb", 1000, font), 2 * (fontHeight() + 2));
}

TEST_F(TextLayoutFixture, ShortenToFitKeepsTheEndsAroundTheDots)
{
    platform::Surface surface(1, 1);
    UDrawPort port(surface);
    port.setFont(font);
    const auto w = [&](const std::string& text) { return port.getStringWidth(text); };

    std::string shortText = "1234567";
    EXPECT_FALSE(shortenToFit(port, shortText, URect(0, 0, 1, 10), 0));
    EXPECT_EQ(shortText, "1234567");

    const std::string original = "The quick brown fox jumps over the lazy dog";
    std::string fits = original;
    EXPECT_TRUE(shortenToFit(port, fits, URect(0, 0, w(original), 10), 0));
    EXPECT_EQ(fits, original);

    const URect narrow(0, 0, w(original) / 2, 10);
    std::string end = original;
    ASSERT_TRUE(shortenToFit(port, end, narrow, 0));
    const size_t dots = end.find("...");
    ASSERT_NE(dots, std::string::npos) << end;
    EXPECT_EQ(end.substr(dots), "...og");
    EXPECT_EQ(original.compare(0, dots, end, 0, dots), 0);
    EXPECT_LT(w(end), narrow.getWidth());
    // The longest head that fits was taken.
    EXPECT_GE(w(original.substr(0, dots + 1) + "...og"), narrow.getWidth());

    std::string middle = original;
    ASSERT_TRUE(shortenToFit(port, middle, narrow, 1));
    const size_t mid = middle.find("...");
    ASSERT_NE(mid, std::string::npos) << middle;
    const std::string head = middle.substr(0, mid);
    const std::string tail = middle.substr(mid + 3);
    EXPECT_EQ(original.substr(0, head.size()), head);
    EXPECT_EQ(original.substr(original.size() - tail.size()), tail);
    // Both ends lose the same number of characters around the middle.
    EXPECT_EQ(original.size() / 2 - 2 - head.size(),
              original.size() - tail.size() - (original.size() / 2 + 2));
    EXPECT_LT(w(middle), narrow.getWidth());

    std::string none = original;
    EXPECT_TRUE(shortenToFit(port, none, URect(0, 0, 2, 10), 1));
    EXPECT_EQ(none, original);
}

TEST_F(TextLayoutFixture, ABlockLeavesThePixelsOfItsLinesDrawnOneByOne)
{
    const int32_t line = fontHeight() + 1;
    const URect rect(4, 3, 4 + width("one two"), 3 + 4 * line);
    platform::Surface block(120, 80);
    platform::Surface single(120, 80);
    {
        UDrawPort port(block);
        port.fillRect(block.bounds(), platform::rgb(255, 255, 255));
        port.setFont(font);
        EXPECT_EQ(drawTextBlock(port, "one two three", rect, font, 0x40 | 1), 2 * line);
    }
    {
        UDrawPort port(single);
        port.fillRect(single.bounds(), platform::rgb(255, 255, 255));
        port.setFont(font);
        port.drawStringInRect("one two", {rect.left, rect.top, rect.getWidth(), line}, 1, 0);
        port.drawStringInRect("three", {rect.left, rect.top + line, rect.getWidth(), line}, 1, 0);
    }
    int32_t inked = 0;
    for (int32_t y = 0; y < block.height(); ++y)
        for (int32_t x = 0; x < block.width(); ++x) {
            ASSERT_EQ(block.pixel(x, y), single.pixel(x, y)) << x << "," << y;
            inked += block.pixel(x, y) != platform::rgb(255, 255, 255) ? 1 : 0;
        }
    EXPECT_GT(inked, 50);
}

TEST_F(TextLayoutFixture, SymbolFontsDrawWithoutGreyEdges)
{
    UFont symbol(int16_t(UFont::kSymbolCharSet << 8), "Wingdings", 20);
    const platform::FontDescription spec = symbol.createFont();
    EXPECT_FALSE(spec.antialias);
    EXPECT_EQ(spec.charSet, UFont::kSymbolCharSet);
    EXPECT_TRUE(font.createFont().antialias);

    const auto shades = [](const platform::FontDescription& description) {
        platform::Font face;
        EXPECT_TRUE(face.open(description));
        platform::Surface surface(80, 40);
        platform::PixelView view(surface);
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                view.row(y)[x] = platform::rgb(255, 255, 255);
        EXPECT_TRUE(face.draw(view, 2, 30, "Aw@", platform::rgb(0, 0, 0)));
        int32_t black = 0;
        int32_t grey = 0;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x) {
                const platform::Color c = surface.pixel(x, y);
                black += c == platform::rgb(0, 0, 0) ? 1 : 0;
                grey += c != platform::rgb(0, 0, 0) && c != platform::rgb(255, 255, 255) ? 1 : 0;
            }
        return std::pair{black, grey};
    };
    const auto [symbolBlack, symbolGrey] = shades(spec);
    EXPECT_GT(symbolBlack, 20);
    EXPECT_EQ(symbolGrey, 0);
    platform::FontDescription smooth = spec;
    smooth.antialias = true;
    EXPECT_GT(shades(smooth).second, 0);
}

TEST(FontCharSets, MapToTheFontconfigLanguages)
{
    struct Case {
        uint8_t charSet;
        const char* language;
    };
    const Case cases[] = {{0, ""},        {1, ""},     {2, ""},     {128, "ja"}, {129, "ko"}, {134, "zh-cn"},
                          {136, "zh-tw"}, {161, "el"}, {204, "ru"}, {238, "pl"}, {255, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::languageOfCharSet(c.charSet), c.language) << int(c.charSet);
    // The face word's character set and pitch reach the text engine as they were asked for.
    UFont cyrillic(int16_t(204 << 8 | 0x31), "DejaVu Sans", 12);
    const platform::FontDescription spec = cyrillic.createFont();
    EXPECT_EQ(spec.pitchAndFamily, 0x31);
    EXPECT_TRUE(spec.antialias);
    platform::Font face;
    EXPECT_TRUE(face.open(spec));
}

} // namespace textlayout_test
