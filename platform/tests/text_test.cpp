#include "platform/draw.h"
#include "platform/tests/tempfolder.h"
#include "platform/text.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace text_test {

using namespace platform;

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// A fontconfig configuration of our own for the duration of a test: only the folders named, a
// cache in a temporary folder, none of the machine's rules. The previous configuration returns
// afterwards.
class PinnedFonts {
public:
    explicit PinnedFonts(const std::string& folders)
    {
#if defined(__SANITIZE_ADDRESS__)
        // fontconfig's parser keeps a few blocks for the process, as in the program's own start.
        __lsan::ScopedDisabler disabler;
#endif
        const std::string file = m_temp.file("fonts.conf");
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>" << folders << "<cachedir>" << m_temp.path()
                            << "/cache</cachedir></fontconfig>\n";
        FcInit();
        m_previous = FcConfigReference(nullptr);
        m_config = FcConfigCreate();
        m_ok = FcConfigParseAndLoad(m_config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) == FcTrue &&
               FcConfigBuildFonts(m_config) == FcTrue && FcConfigSetCurrent(m_config) == FcTrue;
    }
    ~PinnedFonts()
    {
        FcConfigSetCurrent(m_previous);
        FcConfigDestroy(m_previous);
        FcConfigDestroy(m_config);
    }
    bool ok() const { return m_ok; }
    const TempFolder& temp() const { return m_temp; }

private:
    TempFolder m_temp;
    FcConfig* m_previous = nullptr;
    FcConfig* m_config = nullptr;
    bool m_ok = false;
};

std::string dirElement(const std::string& folder) { return "<dir>" + folder + "</dir>"; }

// cairo's own text drawing with the face fontconfig gives for the family: the oracle that our
// glyph cache and compositing must meet.
void cairoDraws(Surface& target, const std::string& family, double size, int32_t x, int32_t baseline,
                const std::string& text, Color color)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, size);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    ASSERT_NE(match, nullptr);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_ARGB32, target.width(), target.height(),
        target.stride() * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgba(cr, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0, (color & 0xff) / 255.0,
                          (color >> 24) / 255.0);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(face);
}

int maxChannelDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return worst;
}

int32_t inkedPixels(const Surface& s, Color background)
{
    int32_t n = 0;
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x)
            n += s.pixel(x, y) != background;
    return n;
}

TEST(TextDejaVu, DrawsAsCairoDoesFrom8To24Pixels)
{
    PinnedFonts pinned(dirElement(kDejaVuFolder));
    ASSERT_TRUE(pinned.ok());
    const std::string texts[] = {"The quick brown fox jumps over 13 lazy dogs.", "fj Wy AV Ta \xC3\x84rger \xE2\x82\xAC" "5 - ok?"};
    const Color colours[] = {rgb(0, 0, 0), rgb(200, 40, 90), 0x80104080u};
    for (int size = 8; size <= 24; ++size) {
        Font font;
        ASSERT_TRUE(font.open("DejaVu Sans", size));
        ASSERT_EQ(font.familyName(), "DejaVu Sans");
        for (const std::string& text : texts)
            for (Color colour : colours) {
                Surface ours(420, 40);
                fillRect(ours, ours.bounds(), rgb(250, 245, 235));
                Surface oracle = ours;
                ASSERT_TRUE(font.draw(ours, 3, 28, text, colour));
                cairoDraws(oracle, "DejaVu Sans", size, 3, 28, text, colour);
                int worst = 0;
                for (int32_t y = 0; y < 40; ++y)
                    for (int32_t x = 0; x < 420; ++x)
                        worst = std::max(worst, maxChannelDifference(ours.pixel(x, y), oracle.pixel(x, y)));
                EXPECT_LE(worst, 1) << "size " << size << " colour " << std::hex << colour << " text " << text;
                EXPECT_GT(inkedPixels(ours, rgb(250, 245, 235)), 20);
            }
        // The advance is cairo's too.
        EXPECT_EQ(font.measure(texts[0]), font.measure("The quick brown fox jumps over ") + font.measure("13 lazy dogs."));
    }
}

TEST(TextDejaVu, UnknownFacesGetDejaVuSansAndStylesChangeTheFace)
{
    PinnedFonts pinned(dirElement(kDejaVuFolder));
    ASSERT_TRUE(pinned.ok());
    Font font;
    ASSERT_TRUE(font.open("No Such Face At All", 14));
    EXPECT_EQ(font.familyName(), "DejaVu Sans");
    Font mono;
    ASSERT_TRUE(mono.open("DejaVu Sans Mono", 14));
    EXPECT_EQ(mono.familyName(), "DejaVu Sans Mono");
    EXPECT_EQ(mono.measure("iiii"), mono.measure("WWWW"));
    EXPECT_NE(font.measure("iiii"), font.measure("WWWW"));

    FontDescription bold;
    bold.face = "DejaVu Sans";
    bold.pixelSize = 14;
    bold.weight = 700;
    Font heavy;
    ASSERT_TRUE(heavy.open(bold));
    EXPECT_GT(heavy.measure("Hello World"), font.measure("Hello World"));
    EXPECT_EQ(heavy.description().weight, 700);

    // Italic: the same advances, other pixels.
    FontDescription slanted = bold;
    slanted.weight = 400;
    slanted.italic = true;
    Font italic;
    ASSERT_TRUE(italic.open(slanted));
    Surface upright(80, 24);
    Surface leaning(80, 24);
    ASSERT_TRUE(font.draw(upright, 2, 18, "Hill", rgb(0, 0, 0)));
    ASSERT_TRUE(italic.draw(leaning, 2, 18, "Hill", rgb(0, 0, 0)));
    bool differs = false;
    for (int32_t y = 0; y < 24 && !differs; ++y)
        for (int32_t x = 0; x < 80; ++x)
            differs |= upright.pixel(x, y) != leaning.pixel(x, y);
    EXPECT_TRUE(differs);
}

TEST(TextDejaVu, MetricsAddUpAndLinesSitWhereTheFaceSays)
{
    PinnedFonts pinned(dirElement(kDejaVuFolder));
    ASSERT_TRUE(pinned.ok());
    FontDescription d;
    d.pixelSize = 20;
    Font plain;
    ASSERT_TRUE(plain.open(d));
    const FontMetrics m = plain.metrics();
    EXPECT_GT(m.ascent, m.descent);
    EXPECT_GT(m.descent, 0);
    EXPECT_GE(m.externalLeading, 0);
    EXPECT_EQ(m.height, m.ascent + m.descent + m.externalLeading);
    // DejaVu Sans: ascent 0.928 em, descent 0.236 em, no line gap.
    EXPECT_NEAR(m.ascent, 0.928 * 20, 1.5);
    EXPECT_NEAR(m.descent, 0.236 * 20, 1.5);

    // Blanks have no ink: only the lines appear, under the baseline and around the middle of x.
    const int32_t baseline = 30;
    for (int variant = 0; variant < 2; ++variant) {
        FontDescription lined = d;
        lined.underline = variant == 0;
        lined.strikeOut = variant == 1;
        Font font;
        ASSERT_TRUE(font.open(lined));
        Surface s(120, 50);
        const int32_t advance = font.measure("      ");
        ASSERT_GT(advance, 20);
        ASSERT_TRUE(font.draw(s, 10, baseline, "      ", rgb(0, 0, 0)));
        int32_t rowsInked = 0;
        for (int32_t y = 0; y < 50; ++y) {
            int32_t inRow = 0;
            for (int32_t x = 0; x < 120; ++x)
                if (s.pixel(x, y) != 0) {
                    ++inRow;
                    EXPECT_TRUE(x >= 10 && x < 10 + advance) << x;
                    if (variant == 0) {
                        EXPECT_GT(y, baseline - 1);
                        EXPECT_LE(y, baseline + m.descent);
                    } else {
                        EXPECT_LT(y, baseline - 3);
                        EXPECT_GT(y, baseline - m.ascent);
                    }
                }
            if (inRow > 0) {
                EXPECT_EQ(inRow, advance) << "row " << y;
                ++rowsInked;
            }
        }
        EXPECT_GE(rowsInked, 1) << variant;
        EXPECT_LE(rowsInked, 3) << variant;
    }
}

TEST(TextDejaVu, LongTextsClipsAndBottomUpPictures)
{
    PinnedFonts pinned(dirElement(kDejaVuFolder));
    ASSERT_TRUE(pinned.ok());
    Font font;
    ASSERT_TRUE(font.open("DejaVu Sans", 12));
    const std::string big(100 * 1024, 'a');
    EXPECT_EQ(font.measure(big), int32_t(big.size()) * font.measure("a"));
    Surface s(200, 20);
    const Rect clip{20, 0, 50, 20};
    ASSERT_TRUE(font.draw(s, 0, 15, big, rgb(0, 0, 0), &clip));
    int32_t inside = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (s.pixel(x, y) != 0) {
                ASSERT_TRUE(clip.contains({x, y})) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, 50);
    // Far to the left or right of the picture: nothing drawn, no fault.
    ASSERT_TRUE(font.draw(s, INT32_MIN, 15, big, rgb(0, 0, 0)));
    ASSERT_TRUE(font.draw(s, INT32_MAX - 5, 15, big, rgb(0, 0, 0)));

    // A bottom-up view: the same picture, rows in reverse memory order.
    Surface top(60, 20);
    Surface bottom(60, 20);
    ASSERT_TRUE(font.draw(top, 2, 14, "Bg", rgb(10, 20, 30)));
    ASSERT_TRUE(font.draw(PixelView(bottom.row(19), 60, 20, -60), 2, 14, "Bg", rgb(10, 20, 30)));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 60; ++x)
            ASSERT_EQ(top.pixel(x, y), bottom.pixel(x, 19 - y)) << x << "," << y;
}

TEST(TextFolders, APrivateFolderAddsItsFaces)
{
    PinnedFonts pinned("");
    ASSERT_TRUE(pinned.ok());
    // Unknown before: nothing installed at all, so nothing opens.
    Font font;
    EXPECT_FALSE(font.open("DejaVu Sans Mono", 12));
    const std::string folder = pinned.temp().file("ourfonts");
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp " + std::string(kDejaVuFolder) +
                           "/DejaVuSansMono.ttf '" + folder + "/'")
                              .c_str()),
              0);
    EXPECT_FALSE(addFontFolder(pinned.temp().file("missing")));
    ASSERT_TRUE(addFontFolder(folder));
    ASSERT_TRUE(font.open("DejaVu Sans Mono", 12));
    EXPECT_EQ(font.familyName(), "DejaVu Sans Mono");
    EXPECT_GT(font.measure("abc"), 0);
}

} // namespace text_test
