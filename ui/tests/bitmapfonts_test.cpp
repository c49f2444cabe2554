// Bitmap fonts: cells from the character list, glyphs copied (and scaled) onto a port, aligned in a
// rectangle, clipped, and double-byte text handed to the fallback font.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/graphics/ufont.h"
#include "foundation/text/ulanguageinfo.h"
#include "platform/draw.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/uphysicaldrawdevice.h"

namespace bitmapfonts_test {

namespace {

struct Copy {
    platform::Rect source;
    platform::Rect destination;
    int32_t mode = 0;
};

// Records bitmap copies and strings instead of drawing them; the clip can be narrowed.
class CopyRecorder : public UPhysicalDrawDevice {
public:
    explicit CopyRecorder(platform::Surface& surface) : UPhysicalDrawDevice(platform::PixelView(surface)) {}
    void drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t mode) override
    {
        (void)bitmap;
        copies.push_back({source, rect, mode});
    }
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                          int32_t margin) override
    {
        (void)rect;
        (void)alignment;
        (void)margin;
        strings.emplace_back(text);
    }
    void getClip(platform::Rect& clip) override { clip = clipArea; }

    std::vector<Copy> copies;
    std::vector<std::string> strings;
    platform::Rect clipArea{-10000, -10000, 20000, 20000};
};

struct FontFixture {
    FontFixture(int32_t width, int32_t height, const std::string& list, int32_t columns, int32_t advance = 0)
        : bitmap(Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(width, height)))),
          font(Orvantide::IPtr<UBitmapFont>::adopt(createBitmapFont(bitmap.get(), list, columns, advance))),
          surface(64, 64), device(Orvantide::IPtr<CopyRecorder>::adopt(new CopyRecorder(surface)))
    {
    }
    Orvantide::IPtr<UBitmap> bitmap;
    Orvantide::IPtr<UBitmapFont> font;
    platform::Surface surface;
    Orvantide::IPtr<CopyRecorder> device;
};

bool sameRect(const platform::Rect& a, const platform::Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Puts the language of this run back after a test changed it.
class LanguageGuard {
public:
    LanguageGuard() : m_saved(ULanguageInfo::instance()) {}
    ~LanguageGuard() { ULanguageInfo::instance() = m_saved; }

private:
    ULanguageInfo::Record m_saved;
};

} // namespace

TEST(BitmapFontCells, TenCharactersOverFourColumnsMakeThreeRows)
{
    FontFixture f(40, 30, "0123456789", 4);
    ASSERT_TRUE(f.font);
    EXPECT_EQ(f.font->getCellWidth(), 10);
    EXPECT_EQ(f.font->getCellHeight(), 10);
    f.font->drawGlyphs("9", *f.device, {0, 0}, 4);
    ASSERT_EQ(f.device->copies.size(), 1u);
    EXPECT_TRUE(sameRect(f.device->copies[0].source, {10, 20, 10, 10})); // row 2, column 1
    EXPECT_EQ(f.device->copies[0].mode, 4);
}

TEST(BitmapFontCells, CharacterSetsResolveByName)
{
    EXPECT_EQ(UBitmapFont::characterSet("standard").size(), 95u);
    EXPECT_EQ(UBitmapFont::characterSet("standard").front(), ' ');
    EXPECT_EQ(UBitmapFont::characterSet("standard").back(), '~');
    EXPECT_EQ(UBitmapFont::characterSet("extended").size(), 216u);
    EXPECT_EQ(UBitmapFont::characterSet("capitals"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(UBitmapFont::characterSet("+-0123"), "+-0123");

    FontFixture f(216 * 4, 8, "extended", 216);
    // "?" occurs in ASCII and several times in the tail: the last cell wins.
    EXPECT_EQ(f.font->getGlyph('?'), 204);
    EXPECT_EQ(f.font->getGlyph('A'), 'A' - 0x20);
    EXPECT_EQ(f.font->getGlyph(0xC4), 163);
    EXPECT_EQ(f.font->getGlyph(0x01), UBitmapFont::kNoGlyph);
}

TEST(BitmapFontCells, RefusedOrEmptyInput)
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(40, 30)));
    EXPECT_EQ(createBitmapFont(nullptr, "standard", 4, 0), nullptr);
    EXPECT_EQ(createBitmapFont(bitmap.get(), "standard", 0, 0), nullptr);
    EXPECT_EQ(createBitmapFont(bitmap.get(), "standard", -3, 0), nullptr);

    // An empty list has no rows: no cell height, nothing drawn, no division by zero.
    FontFixture f(40, 30, "", 4);
    EXPECT_EQ(f.font->getCellHeight(), 0);
    f.font->setHeight(20);
    EXPECT_EQ(f.font->getHeight(), 0);
    f.font->drawString("abc", *f.device, {0, 0, 64, 64}, 0, 0, 4);
    EXPECT_TRUE(f.device->copies.empty());
}

TEST(BitmapFontDrawing, GlyphlessCharactersAdvanceOneCellAndDrawNothing)
{
    FontFixture f(20, 10, "AB", 2);
    f.font->drawGlyphs(std::string("A\x01" "B"), *f.device, {5, 3}, 4);
    ASSERT_EQ(f.device->copies.size(), 2u);
    EXPECT_TRUE(sameRect(f.device->copies[0].destination, {5, 3, 10, 10}));
    EXPECT_TRUE(sameRect(f.device->copies[1].destination, {25, 3, 10, 10}));
    EXPECT_TRUE(sameRect(f.device->copies[1].source, {10, 0, 10, 10}));
}

TEST(BitmapFontDrawing, SetHeightScalesEveryGlyph)
{
    FontFixture f(40, 30, "0123456789", 4);
    f.font->setHeight(20);
    EXPECT_EQ(f.font->getHeight(), 20);
    EXPECT_EQ(f.font->getDrawWidth(), 20);
    EXPECT_EQ(f.font->getTextWidth("12"), 40);
    f.font->drawGlyphs("12", *f.device, {0, 0}, 4);
    ASSERT_EQ(f.device->copies.size(), 2u);
    for (const Copy& copy : f.device->copies) {
        EXPECT_EQ(copy.source.width, 10);
        EXPECT_EQ(copy.destination.width, 20);
        EXPECT_EQ(copy.destination.height, 20);
    }
    EXPECT_EQ(f.device->copies[1].destination.x, 20);
}

TEST(BitmapFontDrawing, AdvancesSetTheWidthsMeasuredAndCopied)
{
    FontFixture f(40, 10, "ABCD", 4, 6);
    EXPECT_EQ(f.font->getTextWidth("AB"), 12);
    f.font->setAdvance('A', 3);
    f.font->setAdvanceScaled('B', 0.55); // 10 x 0.55, truncated
    EXPECT_EQ(f.font->getTextWidth("AB"), 8);
    f.font->drawGlyphs("AB", *f.device, {0, 0}, 4);
    ASSERT_EQ(f.device->copies.size(), 2u);
    EXPECT_EQ(f.device->copies[0].source.width, 3);
    EXPECT_EQ(f.device->copies[1].destination.x, 3);
}

TEST(BitmapFontDrawing, AlignmentPlacesTheText)
{
    struct Case {
        int32_t alignment;
        int32_t x;
        int32_t y;
    };
    // Text 20 wide and 10 high in (10, 10, 100, 50), margin 4.
    const Case cases[] = {
        {0x00, 50, 30}, {0x01, 14, 30}, {0x02, 86, 30}, {0x11, 14, 10}, {0x22, 86, 50}, {0x10, 50, 10},
    };
    for (const Case& c : cases) {
        FontFixture f(20, 10, "AB", 2);
        f.font->drawString("AB", *f.device, {10, 10, 100, 50}, c.alignment, 4, 4);
        ASSERT_EQ(f.device->copies.size(), 2u) << c.alignment;
        EXPECT_EQ(f.device->copies[0].destination.x, c.x) << c.alignment;
        EXPECT_EQ(f.device->copies[0].destination.y, c.y) << c.alignment;
    }
}

TEST(BitmapFontDrawing, MultiLineTextDrawsOneRowPerLine)
{
    FontFixture f(20, 10, "AB", 2);
    f.font->drawString("AB\nB", *f.device, {0, 0, 40, 40}, 0x40 | 0x11, 0, 5);
    ASSERT_EQ(f.device->copies.size(), 3u);
    EXPECT_EQ(f.device->copies[0].destination.y, 0);
    EXPECT_EQ(f.device->copies[2].destination.y, 10);
    EXPECT_EQ(f.device->copies[2].mode, 4);
}

TEST(BitmapFontDrawing, GlyphsOutsideTheClipAreSkipped)
{
    FontFixture f(20, 10, "AB", 2);
    f.device->clipArea = {12, 0, 10, 10};
    f.font->drawGlyphs("ABAB", *f.device, {0, 0}, 4);
    ASSERT_EQ(f.device->copies.size(), 2u);
    EXPECT_EQ(f.device->copies[0].destination.x, 10);
    EXPECT_EQ(f.device->copies[1].destination.x, 20);
}

TEST(BitmapFontFallback, DoubleByteTextGoesToTheFallbackFont)
{
    LanguageGuard guard;
    const std::string japanese = "\x82\xA0 A";
    struct Case {
        int32_t language;
        bool withFallback;
        std::string text;
        bool system;
    };
    const Case cases[] = {
        {3, true, japanese, true},   {3, false, japanese, false}, {3, true, "AB", false},
        {0, true, japanese, false},  {17, true, "A\xC0", false},  {17, true, "\x81", true},
    };
    for (const Case& c : cases) {
        ULanguageInfo::setLanguage(c.language);
        FontFixture f(20, 10, "AB", 2);
        if (c.withFallback)
            f.font->setFallbackFont(UFont(0, 12));
        f.font->drawString(c.text, *f.device, {0, 0, 60, 20}, 0, 0, 4);
        EXPECT_EQ(f.device->strings.size(), c.system ? 1u : 0u) << c.language << " " << c.text;
        EXPECT_EQ(f.device->copies.empty(), c.system) << c.language << " " << c.text;
    }
}

TEST(BitmapFontLifetime, CopiesShareTheBitmapAndOwnTheFallback)
{
    FontFixture f(40, 30, "0123456789", 4);
    const int32_t before = f.bitmap->getRefCount();
    f.font->setFallbackFont(UFont(0, 12));
    f.font->setHeight(20);
    {
        auto copy = Orvantide::IPtr<UBitmapFont>::adopt(static_cast<UBitmapFont*>(f.font->clone()));
        EXPECT_EQ(f.bitmap->getRefCount(), before + 1);
        EXPECT_EQ(copy->getHeight(), 20);
        ASSERT_NE(copy->getFallbackFont(), nullptr);
        EXPECT_NE(copy->getFallbackFont(), f.font->getFallbackFont());
        EXPECT_EQ(copy->getGlyph('9'), 9);
    }
    EXPECT_EQ(f.bitmap->getRefCount(), before);
}

} // namespace bitmapfonts_test
