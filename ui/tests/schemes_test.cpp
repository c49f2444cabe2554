#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/funknown.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ulanguageinfo.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/fxmlparser.h"
#include "platform/draw.h"
#include "platform/file.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/ucursor.h"
#include "ui/view/useparatorview.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/umatrixclient.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uview.h"
#include "ui/view/uscheme.h"

namespace schemes_test {

namespace {

using platform::Color;

constexpr Color kGrey = platform::rgb(128, 128, 128);
constexpr Color kWhite = platform::rgb(255, 255, 255);
constexpr Color kBackground = platform::rgb(1, 2, 3);
constexpr const char* kItemChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM";

Color itemColor(int32_t i)
{
    return platform::rgb(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i));
}

// Every item its own colour (item i is (i, 2i, 3i)), except 17 grey and 18 white.
class TestScheme : public UScheme {
public:
    TestScheme()
    {
        for (int32_t i = 0; i < kColorCount; ++i)
            setColor(i, itemColor(i));
        setColor(17, kGrey);
        setColor(18, kWhite);
        m_fonts[3].setFace(0x0022, "Third");
        m_fonts[0].setFace(0x0022, "Zeroth");
    }
    bool initColors() override
    {
        ++loads;
        return true;
    }
    bool initFonts() override
    {
        ++loads;
        return true;
    }
    int loads = 0;
};

// Every item a colour no standard entry has, for pixel maps: item i prints as kItemChars[i].
class MapScheme : public UScheme {
public:
    MapScheme()
    {
        for (int32_t i = 0; i < kColorCount; ++i)
            setColor(i, mapColor(i));
        setMetric(6, 3); // a notch that fits a small field
    }
    static Color mapColor(int32_t i) { return platform::rgb(uint8_t(3 + 6 * i), 77, 155); }
};

// A small surface on the background colour, drawn through a physical device.
struct Canvas {
    Canvas(int32_t width, int32_t height) : surface(width, height)
    {
        platform::fillRect(surface, {0, 0, width, height}, kBackground);
        device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice{platform::PixelView(surface)});
    }

    // '.' background, an item's letter, '#' the device's colour entry 11, '?' anything else.
    std::string map()
    {
        std::string out;
        device->setPenColorIndex(11);
        const Color entry11 = udraw::toPlatform(device->getPen().color);
        for (int32_t y = 0; y < surface.height(); ++y) {
            for (int32_t x = 0; x < surface.width(); ++x) {
                const Color pixel = surface.pixel(x, y);
                char c = '?';
                if (pixel == kBackground)
                    c = '.';
                for (int32_t i = 0; i < UScheme::kColorCount && c == '?'; ++i) {
                    if (pixel == MapScheme::mapColor(i))
                        c = kItemChars[i];
                }
                if (c == '?' && pixel == entry11)
                    c = '#';
                out += c;
            }
            out += '\n';
        }
        return out;
    }

    platform::Surface surface;
    Orvantide::IPtr<UPhysicalDrawDevice> device;
};


} // namespace

// --- The window layer's variants

TEST(Schemes, DialogSchemeSwapsItemSeventeenOnly)
{
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    auto dialog = Orvantide::IPtr<UDialogScheme>::adopt(new UDialogScheme(wrapped.get()));
    EXPECT_EQ(dialog->getColor(17), kWhite);
    EXPECT_EQ(udraw::toPlatform(dialog->getBrush(17).color), kWhite);
    EXPECT_EQ(udraw::toPlatform(dialog->getPen(17).color), kWhite);
    for (int32_t item : {0, 5, 16, 18, 19, 38, 39}) {
        EXPECT_EQ(dialog->getColor(item), wrapped->getColor(item)) << item;
        EXPECT_TRUE(dialog->getPen(item).equals(wrapped->getPen(item))) << item;
    }
    EXPECT_STREQ(dialog->getFont(17).getFaceName(), wrapped->getFont(17).getFaceName()) << "fonts are not swapped";
    dialog->setMetric(9, 42);
    EXPECT_EQ(wrapped->getMetric(9), 42) << "metrics are the wrapped scheme's";

    // A dialog scheme over a dialog scheme swaps once more at its own level.
    auto second = Orvantide::IPtr<UDialogScheme>::adopt(new UDialogScheme(dialog.get()));
    EXPECT_EQ(second->getColor(17), kWhite);
    EXPECT_EQ(second->getColor(3), itemColor(3));
}

TEST(Schemes, CloneOfADialogSchemeAnswersAlikeAndLeavesTheOriginalUsable)
{
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    auto dialog = Orvantide::IPtr<UDialogScheme>::adopt(new UDialogScheme(wrapped.get()));
    EXPECT_EQ(wrapped->getRefCount(), 2);
    {
        auto clone = Orvantide::IPtr<CmObject>::adopt(dialog->clone());
        auto* copy = castTo<UDialogScheme>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->wrappedScheme(), wrapped.get());
        EXPECT_EQ(wrapped->getRefCount(), 3);
        for (int32_t item = 0; item < UScheme::kColorCount; ++item)
            ASSERT_EQ(copy->getColor(item), dialog->getColor(item)) << item;
    }
    EXPECT_EQ(wrapped->getRefCount(), 2);
    EXPECT_EQ(dialog->getColor(17), kWhite);
    EXPECT_EQ(wrapped->getColor(17), kGrey);
}

TEST(Schemes, DelegatingSchemeLoadsNothingAndForwardsTheRest)
{
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    UDelegatingScheme delegating(wrapped.get());
    EXPECT_FALSE(delegating.initColors());
    EXPECT_FALSE(delegating.initFonts());
    EXPECT_EQ(wrapped->loads, 0);
    EXPECT_EQ(delegating.getColor(17), kGrey);

    wrapped->setSkinColor("rolloverButton", UColor::UColorWithRGB(0x123456));
    UColor found;
    EXPECT_TRUE(delegating.findSkinColor("rolloverButton", found));
    EXPECT_EQ(found.getRGB(), 0x123456u);
}

TEST(Schemes, BaseDrawingsOfADelegatingSchemeAskItForTheirPens)
{
    // A raised bevel is pen 4 on the top and left, pen 3 on the bottom and right; the dialog
    // scheme answers its own pens, so its item swap reaches drawings that run here.
    class Swapping : public UDialogScheme {
    public:
        using UDialogScheme::UDialogScheme;
        UPen getPen(int32_t item) const override { return UDialogScheme::getPen(item == 4 ? 17 : item); }
    };
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    auto dialog = Orvantide::IPtr<Swapping>::adopt(new Swapping(wrapped.get()));
    platform::Surface surface(20, 20);
    UPhysicalDrawDevice device{platform::PixelView(surface)};
    dialog->drawBevel(device, {2, 2, 10, 10}, false);
    EXPECT_EQ(surface.pixel(2, 5), kWhite) << "pen 4 is item 17, which the dialog scheme makes 18";
    EXPECT_EQ(surface.pixel(5, 2), kWhite);
    EXPECT_EQ(surface.pixel(12, 5), itemColor(3));
    EXPECT_EQ(surface.pixel(5, 12), itemColor(3));
    dialog->drawBevel(device, {2, 2, 10, 10}, true);
    EXPECT_EQ(surface.pixel(2, 5), itemColor(3));
    EXPECT_EQ(surface.pixel(12, 5), kWhite);
}

TEST(Schemes, SystemSchemeBevelUsesItemSeventeenForEight)
{
    // The base bevel draws in pens 3 and 4; a subclass that asks for pen 8 while it runs sees 17.
    class Probe : public USystemScheme {
    public:
        UPen getPen(int32_t item) const override
        {
            if (item == 3)
                seen = USystemScheme::getPen(8);
            return USystemScheme::getPen(item);
        }
        mutable UPen seen;
    };
    Probe scheme;
    platform::Surface surface(20, 20);
    UPhysicalDrawDevice device{platform::PixelView(surface)};
    scheme.drawBevel(device, {2, 2, 10, 10}, false);
    EXPECT_EQ(udraw::toPlatform(scheme.seen.color), scheme.getColor(17));
    EXPECT_NE(scheme.getColor(17), scheme.getColor(8));
    EXPECT_FALSE(scheme.isBevelActive());
    EXPECT_EQ(udraw::toPlatform(scheme.getPen(8).color), scheme.getColor(8)) << "outside the bevel pen 8 is pen 8";
}

TEST(Schemes, SystemSchemeFontsFourAndFiveAreFontZero)
{
    USystemScheme scheme;
    scheme.initFonts();
    EXPECT_EQ(scheme.getFont(5).getSize(), scheme.getFont(0).getSize());
    EXPECT_NE(UScheme().getFont(5).getSize(), UScheme().getFont(0).getSize()) << "the base keeps its own font 5";

    auto copy = Orvantide::IPtr<CmObject>::adopt(scheme.clone());
    ASSERT_NE(castTo<USystemScheme>(copy.get()), nullptr);
}

// --- Tables and defaults

TEST(Schemes, NameTablesAreExactAndCaseSensitive)
{
    struct Row {
        const char* name;
        int32_t color, font, metric;
    };
    const Row table[] = {
        {"buttonface", 0, -1, -1},        {"datafieldledback", 38, -1, -1}, {"focus", 24, -1, -1},
        {"message", -1, 0, -1},           {"smallsongpos", -1, 13, -1},     {"margin", -1, -1, 0},
        {"scrollbarwidth", -1, -1, 6},    {"columnheaderheight", -1, -1, 15}, {"ButtonFace", -1, -1, -1},
        {"focus ", -1, -1, -1},           {"", -1, -1, -1},                 {"label", -1, 1, -1},
    };
    for (const Row& row : table) {
        EXPECT_EQ(UScheme::findColorItem(row.name), row.color) << row.name;
        EXPECT_EQ(UScheme::findFontItem(row.name), row.font) << row.name;
        EXPECT_EQ(UScheme::findMetricItem(row.name), row.metric) << row.name;
    }
    for (int32_t i = 0; i < UScheme::kColorCount; ++i)
        EXPECT_EQ(UScheme::findColorItem(UScheme::colorName(i)), i);
    EXPECT_EQ(UScheme::colorName(39), nullptr);
    EXPECT_EQ(UScheme::fontName(-1), nullptr);
    EXPECT_EQ(UScheme::metricName(16), nullptr);
}

TEST(Schemes, DefaultsFollowTheTables)
{
    UScheme scheme;
    const Color face = platform::rgb(212, 208, 200);
    EXPECT_EQ(scheme.getColor(0), face);
    EXPECT_EQ(scheme.getColor(17), face);
    EXPECT_EQ(scheme.getColor(1), kWhite);
    EXPECT_EQ(scheme.getColor(3), kGrey);
    EXPECT_EQ(scheme.getColor(35), udraw::toPlatform(UColor::UColorFromTable(18)));
    EXPECT_EQ(scheme.getColor(36), udraw::toPlatform(UColor::UColorFromTable(9)));
    EXPECT_EQ(scheme.getColor(38), udraw::toPlatform(UColor::UColorFromTable(0)));
    for (int32_t i = 0; i < UScheme::kColorCount; ++i)
        EXPECT_TRUE(scheme.getPen(i).color.getRGB() == scheme.getBrush(i).color.getRGB()) << "pen and brush " << i;
    EXPECT_EQ(scheme.getColor(39), platform::rgb(0, 0, 0)) << "outside the table";

    const int32_t metrics[] = {8, 22, 80, 20, 80, 2, 18, 16, 20, 20, 2, 2, 20, 50, 2, 16};
    for (int32_t i = 0; i < UScheme::kMetricCount; ++i)
        EXPECT_EQ(scheme.getMetric(i), metrics[i]) << i;
    EXPECT_EQ(scheme.getMetric(16), 0);

    const int32_t sizes[] = {12, 12, 11, 9, 12, 11, 16, 12, 10, 12, 12, 11, 11, 11};
    const std::set<int32_t> bold = {4, 6, 7, 8, 12};
    for (int32_t i = 0; i < UScheme::kFontCount; ++i) {
        const UFont font = scheme.getFont(i);
        EXPECT_EQ(font.getSize(), sizes[i]) << i;
        EXPECT_EQ(font.getStyle(), bold.count(i) ? 1 : 0) << i;
        EXPECT_EQ(font.getColor().getRGB(), UColor::UColorFromTable(0).getRGB()) << i;
    }
    EXPECT_STREQ(scheme.getFont(7).getFaceName(), "Courier New");
    EXPECT_STREQ(scheme.getFont(0).getFaceName(), UFont().getFaceName()) << "the default face stays";
    EXPECT_EQ(scheme.getExtraColor().getRGB(), UColor::UColorFromTable(1).getRGB());
    EXPECT_FALSE(scheme.isLoadedFromDescription());
}

TEST(Schemes, DoubleByteLanguagesShrinkSmallLabelAndData)
{
    const ULanguageInfo::Record saved = ULanguageInfo::instance();
    for (int32_t language : {3, 9, 17}) {
        ULanguageInfo::instance().systemLanguage = language;
        UScheme scheme;
        EXPECT_EQ(scheme.getFont(4).getSize(), 11) << language;
        EXPECT_EQ(scheme.getFont(2).getSize(), 10) << language;
        EXPECT_EQ(scheme.getFont(5).getSize(), 11) << "others keep their size";
    }
    ULanguageInfo::instance() = saved;
}

TEST(Schemes, GraySchemeTakesStandardColours)
{
    UGrayScheme gray;
    EXPECT_EQ(gray.getColor(24), udraw::toPlatform(UColor::UColorFromTable(19)));
    EXPECT_EQ(gray.getColor(32), udraw::toPlatform(UColor::UColorFromTable(25)));
    EXPECT_EQ(gray.getColor(0), udraw::toPlatform(UColor::UColorFromTable(7)));
    EXPECT_EQ(udraw::toPlatform(gray.getPen(30).color), udraw::toPlatform(UColor::UColorFromTable(18)));
    gray.setColor(24, kWhite);
    EXPECT_TRUE(gray.reset());
    EXPECT_EQ(gray.getColor(24), udraw::toPlatform(UColor::UColorFromTable(19))) << "reset runs the gray colours";
    auto copy = Orvantide::IPtr<CmObject>::adopt(gray.clone());
    ASSERT_NE(castTo<UGrayScheme>(copy.get()), nullptr);
}

// --- Skin colours, copies and colour themes

TEST(Schemes, SkinColoursFallBackAndResetForgetsThem)
{
    UScheme scheme;
    const UColor teal = UColor::UColorWithRGB(0x008080);
    UColor out;
    EXPECT_FALSE(scheme.findSkinColor("ledLabelColor", out));
    EXPECT_EQ(scheme.getNamedColorOrItem("ledLabelColor", 3).getRGB(), UColor::UColorWithRGB(0x808080).getRGB());
    EXPECT_EQ(scheme.getNamedColorOrStandard("ledLabelColor", 18).getRGB(), UColor::UColorFromTable(18).getRGB());
    EXPECT_EQ(scheme.getNamedColorOrRGB("ledLabelColor", 0xff102030).getRGB(), 0x102030u);

    scheme.setSkinColor("ledLabelColor", UColor::UColorWithRGB(0x111111));
    scheme.setSkinColor("ledLabelColor", teal);
    EXPECT_EQ(scheme.skinColorCount(), 1) << "a second set replaces";
    EXPECT_FALSE(scheme.findSkinColor("ledlabelcolor", out)) << "names compare exactly";
    EXPECT_EQ(scheme.getNamedColorOrItem("ledLabelColor", 3).getRGB(), 0x008080u);
    EXPECT_EQ(scheme.getNamedColorOrStandard("ledLabelColor", 18).getRGB(), 0x008080u);

    // A copy owns copies of the entries.
    auto copy = Orvantide::IPtr<CmObject>::adopt(scheme.clone());
    auto* copied = castTo<UScheme>(copy.get());
    ASSERT_NE(copied, nullptr);
    scheme.setSkinColor("ledLabelColor", UColor::UColorWithRGB(0x222222));
    EXPECT_EQ(copied->getNamedColorOrItem("ledLabelColor", 3).getRGB(), 0x008080u);

    scheme.setColor(3, kWhite);
    scheme.setMetric(0, 99);
    EXPECT_TRUE(scheme.reset());
    EXPECT_EQ(scheme.skinColorCount(), 0);
    EXPECT_EQ(scheme.getNamedColorOrItem("ledLabelColor", 3).getRGB(), UColor::UColorWithRGB(0x808080).getRGB());
}

TEST(Schemes, ColourThemeSetsOnlyPrefixedItemNames)
{
    UScheme scheme;
    const UColor red = UColor::UColorWithRGB(0xff0000);
    scheme.applyColorTheme({{"scheme.focus", red},
                            {"focus", UColor::UColorWithRGB(0x00ff00)},
                            {"scheme.Focus", UColor::UColorWithRGB(0x00ff00)},
                            {"scheme.", UColor::UColorWithRGB(0x00ff00)},
                            {"scheme.unknown", UColor::UColorWithRGB(0x00ff00)},
                            {"schemefocus", UColor::UColorWithRGB(0x00ff00)}});
    EXPECT_TRUE(scheme.isLoadedFromDescription());
    EXPECT_EQ(scheme.getColor(24), platform::rgb(255, 0, 0));
    EXPECT_EQ(udraw::toPlatform(scheme.getPen(24).color), platform::rgb(255, 0, 0));
    const UScheme fresh;
    for (int32_t i = 0; i < UScheme::kColorCount; ++i) {
        if (i != 24) {
            EXPECT_EQ(scheme.getColor(i), fresh.getColor(i)) << i;
        }
    }
    EXPECT_EQ(scheme.skinColorCount(), 0);
    scheme.reset();
    EXPECT_FALSE(scheme.isLoadedFromDescription());
}

TEST(Schemes, TemporarySchemeNestsAndRestores)
{
    EXPECT_EQ(&UScheme::currentScheme(), &UScheme::defaultScheme());
    UScheme first;
    UScheme second;
    UScheme* saved = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(&first);
    {
        UScheme* inner = UScheme::getTemporaryScheme();
        UScheme::setTemporaryScheme(&second);
        EXPECT_EQ(&UScheme::currentScheme(), &second);
        UScheme::setTemporaryScheme(inner);
    }
    EXPECT_EQ(&UScheme::currentScheme(), &first);
    UScheme::setTemporaryScheme(saved);
    EXPECT_EQ(&UScheme::currentScheme(), &UScheme::defaultScheme());
}

// --- Drawing, as pixel maps of the point lists

TEST(SchemeDrawing, ElementsWithoutTitles)
{
    struct Case {
        int32_t kind;
        int32_t width, height;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {-4, 9, 7,
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"},
        {-3, 9, 7,
         ".............\n"
         ".............\n"
         "..FFFFFFFFF..\n"
         "..F.......F..\n"
         "..F.......F..\n"
         "..F.......F..\n"
         "..F.......F..\n"
         "..F.......F..\n"
         "..FFFFFFFFF..\n"
         ".............\n"
         ".............\n"},
        {-2, 9, 7,
         ".............\n"
         ".............\n"
         "....FFFFF....\n"
         "...F.....F...\n"
         "..F.......F..\n"
         "..F.......F..\n"
         "..F.......F..\n"
         "...F.....F...\n"
         "....FFFFF....\n"
         ".............\n"
         ".............\n"},
        {-1, 9, 7,
         ".............\n"
         ".............\n"
         "..EEEEEEEEE..\n"
         "..EEEEEEEEE..\n"
         "..EEEEEEEEE..\n"
         "..EEEEEEEEE..\n"
         "..EEEEEEEEE..\n"
         "..EEEEEEEEE..\n"
         "..EEEEEEEEE..\n"
         ".............\n"
         ".............\n"},
        {0, 9, 7,
         ".............\n"
         ".............\n"
         "..iiiiiiiih..\n"
         "..iggggggih..\n"
         "..ig.....ih..\n"
         "..ig.....ih..\n"
         "..ig.....ih..\n"
         "..iiiiiiiih..\n"
         "..hhhhhhhhh..\n"
         ".............\n"
         ".............\n"},
        {1, 9, 7,
         ".............\n"
         ".............\n"
         "..iiiiiiiih..\n"
         "..iggggggih..\n"
         "..ig..iiiih..\n"
         "..ig..ihhhh..\n"
         "..ig..ih.....\n"
         "..iiiiih.....\n"
         "..hhhhhh.....\n"
         ".............\n"
         ".............\n"},
        {2, 9, 7,
         ".............\n"
         ".............\n"
         "..hhhhhhhh...\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..hiiiiiiii..\n"
         ".............\n"
         ".............\n"},
        {3, 9, 7,
         ".............\n"
         ".............\n"
         "..iiiiiiii...\n"
         "..ihhhhhhih..\n"
         "..ih.....ih..\n"
         "..ih.....ih..\n"
         "..ih.....ih..\n"
         "..iiiiiiiih..\n"
         "...hhhhhhhh..\n"
         ".............\n"
         ".............\n"},
        {4, 9, 7,
         ".............\n"
         ".............\n"
         "..eeeeeeeef..\n"
         "..eccccccdf..\n"
         "..ecaaaaadf..\n"
         "..ecaaaaadf..\n"
         "..ecaaaaadf..\n"
         "..edddddddf..\n"
         "..fffffffff..\n"
         ".............\n"
         ".............\n"},
        {5, 9, 7,
         ".............\n"
         ".............\n"
         "..dddddddde..\n"
         "..dffffffce..\n"
         "..dfaaaaace..\n"
         "..dfaaaaace..\n"
         "..dfaaaaace..\n"
         "..dccccccce..\n"
         "..eeeeeeeee..\n"
         ".............\n"
         ".............\n"},
        {6, 9, 7,
         ".............\n"
         ".............\n"
         "..dddddddde..\n"
         "..dffffffce..\n"
         "..dfbbbbbce..\n"
         "..dfbbbbbce..\n"
         "..dfbbbbbce..\n"
         "..dccccccce..\n"
         "..eeeeeeeee..\n"
         ".............\n"
         ".............\n"},
        {7, 9, 7,
         ".............\n"
         ".............\n"
         "..iiiiiiiih..\n"
         "..iggggggih..\n"
         "..igmmmmmih..\n"
         "..igmmmmmih..\n"
         "..igmmmmmih..\n"
         "..iiiiiiiih..\n"
         "..hhhhhhhhh..\n"
         ".............\n"
         ".............\n"},
        {8, 9, 7,
         ".............\n"
         ".............\n"
         "..iiiiiiiih..\n"
         "..iggggggih..\n"
         "..igsssssih..\n"
         "..igsssssih..\n"
         "..igsssssih..\n"
         "..iiiiiiiih..\n"
         "..hhhhhhhhh..\n"
         ".............\n"
         ".............\n"},
        {9, 9, 7,
         ".............\n"
         "..........f..\n"
         "..cccccccdf..\n"
         "..ceeeeeedf..\n"
         "..ceaaaaadf..\n"
         "..ceaaaaadf..\n"
         "..ceaaaaadf..\n"
         "..cdddddddf..\n"
         "..fffffffff..\n"
         ".............\n"
         ".............\n"},
        {10, 9, 7,
         ".............\n"
         ".............\n"
         "..fffffffff..\n"
         "..faaaaaaaf..\n"
         "..faaaaaaaf..\n"
         "..faaaaaaaf..\n"
         "..faaaaaaaf..\n"
         "..faaaaaaaf..\n"
         "..fffffffff..\n"
         ".............\n"
         ".............\n"},
        {11, 9, 7,
         ".............\n"
         ".............\n"
         "..hhhhhhhh...\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..hiiiiiiii..\n"
         ".............\n"
         ".............\n"},
        {12, 9, 7,
         ".............\n"
         ".............\n"
         "..hhhhhhhh...\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..h.......i..\n"
         "..hiiiiiiii..\n"
         ".............\n"
         ".............\n"},
        {13, 9, 7,
         ".............\n"
         ".............\n"
         "..rreeeeerr..\n"
         "..rerrrrdrr..\n"
         "..errrrrrdr..\n"
         "..errrrrrdf..\n"
         "..errrrrrdf..\n"
         "..errrrrrdf..\n"
         "..rrrrrrrrr..\n"
         ".............\n"
         ".............\n"},
        {14, 9, 7,
         ".............\n"
         ".............\n"
         "..rreeeeerr..\n"
         "..rerrrrdrr..\n"
         "..errrrrrdr..\n"
         "..errrrrrdf..\n"
         "..errrrrrdf..\n"
         "..eeeeeeeeee.\n"
         "..rrrrrrrrr..\n"
         ".............\n"
         ".............\n"},
        {15, 9, 7,
         ".............\n"
         ".............\n"
         "..rrrrrrrrf..\n"
         "..errrrrrdf..\n"
         "..errrrrrdf..\n"
         "..errrrrrdf..\n"
         "..edrrrrddf..\n"
         "..rddddddfr..\n"
         "..rrfffffrr..\n"
         ".............\n"
         ".............\n"},
        {16, 9, 7,
         ".............\n"
         ".............\n"
         ".ddddddddddd.\n"
         "..fffffffff..\n"
         "..errrrrrdf..\n"
         "..errrrrrdf..\n"
         "..edrrrrddf..\n"
         "..rddddddfr..\n"
         "..rrfffffrr..\n"
         ".............\n"
         ".............\n"},
        {17, 9, 7,
         ".............\n"
         ".............\n"
         "..hhhhhhhhhh.\n"
         "..iiiiiiiiii.\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"},
        {18, 9, 7,
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"
         ".............\n"},
    };
    MapScheme scheme;
    for (const Case& c : cases) {
        Canvas canvas(c.width + 4, c.height + 4);
        canvas.device->setFill(scheme.getBrush(30));
        canvas.device->setPen(scheme.getPen(31));
        EXPECT_TRUE(scheme.drawElement(*canvas.device, {2, 2, c.width, c.height}, c.kind, nullptr));
        const std::string drawn = canvas.map();
        EXPECT_EQ(drawn, c.expected) << "kind " << c.kind << "\n" << drawn;
    }
}

TEST(SchemeDrawing, GlyphsFramesAndProgress)
{
    using Draw = std::function<void(UScheme&, UDrawDevice&)>;
    struct Case {
        const char* name;
        int32_t width, height;
        Draw draw;
        std::string expected;
    };
    const Color cross = MapScheme::mapColor(26);
    const std::vector<Case> cases = {
        {"raised bevel", 8, 7, [](UScheme& s, UDrawDevice& d) { s.drawBevel(d, {2, 2, 4, 3}, false); },
         "........\n"
         "........\n"
         "..eeeed.\n"
         "..e...d.\n"
         "..e...d.\n"
         "..ddddd.\n"
         "........\n"},
        {"sunken bevel", 8, 7, [](UScheme& s, UDrawDevice& d) { s.drawBevel(d, {2, 2, 4, 3}, true); },
         "........\n"
         "........\n"
         "..dddde.\n"
         "..d...e.\n"
         "..d...e.\n"
         "..eeeee.\n"
         "........\n"},
        {"raised thin frame", 8, 7, [](UScheme& s, UDrawDevice& d) { s.drawRaisedThinFrame(d, {1, 1, 6, 5}, 0); },
         "........\n"
         ".hhhhhi.\n"
         ".h....i.\n"
         ".h....i.\n"
         ".h....i.\n"
         ".hiiiii.\n"
         "........\n"},
        {"sunken thin frame", 8, 7, [](UScheme& s, UDrawDevice& d) { s.drawThinFrame(d, {1, 1, 6, 5}, false); },
         "........\n"
         ".iiiiih.\n"
         ".i....h.\n"
         ".i....h.\n"
         ".i....h.\n"
         ".ihhhhh.\n"
         "........\n"},
        {"inset field", 8, 7, [](UScheme& s, UDrawDevice& d) { s.drawInsetField(d, {1, 1, 6, 5}, false); },
         "........\n"
         ".qqqqqqq\n"
         ".qrrrrp.\n"
         ".qrrrrp.\n"
         ".qrrrrp.\n"
         ".pppppp.\n"
         "........\n"},
        {"inset sides", 8, 7, [](UScheme& s, UDrawDevice& d) { s.drawInsetField(d, {1, 1, 6, 5}, true); },
         "........\n"
         ".qrrrrr.\n"
         ".qrrrrp.\n"
         ".qrrrrp.\n"
         ".qrrrrp.\n"
         ".qrrrrr.\n"
         "........\n"},
        {"vertical separator", 6, 8, [](UScheme& s, UDrawDevice& d) { s.drawSeparator(d, {1, 1, 2, 5}); },
         "......\n"
         ".hi...\n"
         ".hi...\n"
         ".hi...\n"
         ".hi...\n"
         ".hi...\n"
         ".hi...\n"
         "......\n"},
        {"glyph down", 12, 11, [](UScheme& s, UDrawDevice& d) { s.drawSmallGlyph(d, {1, 1, 10, 9}, true); },
         "............\n"
         "..........h.\n"
         "..iiiiiiiih.\n"
         "..ii.....h..\n"
         "...i....hh..\n"
         "...ii...h...\n"
         "....i..hh...\n"
         "....ii.h....\n"
         ".....ih.....\n"
         "......i.....\n"
         "............\n"},
        {"glyph up", 12, 11, [](UScheme& s, UDrawDevice& d) { s.drawSmallGlyph(d, {1, 1, 10, 9}, false); },
         "............\n"
         "......i.....\n"
         ".....ih.....\n"
         "....ii.h....\n"
         "....i..hh...\n"
         "...ii...h...\n"
         "...i....hh..\n"
         "..ii.....h..\n"
         "..hhhhhhhhh.\n"
         "..........h.\n"
         "............\n"},
        {"check mark", 11, 11, [cross](UScheme& s, UDrawDevice& d) { s.drawCheckMark(d, {1, 1, 9, 9}, cross); },
         "...........\n"
         ".........A.\n"
         "........AA.\n"
         ".......AAA.\n"
         "..A...AAA..\n"
         "..AA.AAA...\n"
         "..AAAAA....\n"
         "...AAA.....\n"
         "....A......\n"
         "...........\n"
         "...........\n"},
        {"cross", 10, 8, [cross](UScheme& s, UDrawDevice& d) { s.drawCross(d, {1, 1, 9, 7}, cross); },
         "..........\n"
         "..A..A....\n"
         ".AAAAAA...\n"
         "..AAAA....\n"
         "..AAAA....\n"
         ".AAAAAA...\n"
         ".AA..AA...\n"
         "..........\n"},
        {"check box off", 12, 12, [cross](UScheme& s, UDrawDevice& d) { s.drawCheckBox(d, {0, 0, 12, 12}, false, cross, 10); },
         "............\n"
         ".##########.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".##########.\n"
         "............\n"},
        {"check box on", 12, 12, [cross](UScheme& s, UDrawDevice& d) { s.drawCheckBox(d, {0, 0, 12, 12}, true, cross, 10); },
         "............\n"
         ".##########.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCAACCC#.\n"
         ".#CCAAAACC#.\n"
         ".#CCAAAACC#.\n"
         ".#CCAAAACC#.\n"
         ".#CCCCCCCC#.\n"
         ".#CCCCCCCC#.\n"
         ".##########.\n"
         "............\n"},
        {"progress empty state", 10, 3,
         [](UScheme& s, UDrawDevice& d) { s.drawProgressWith(d, {2, 0, 8, 3}, -1.0f, nullptr, s.getBrush(1), s.getFont(4)); },
         "..rrrrrrrr\n"
         "..rrrrrrrr\n"
         "..rrrrrrrr\n"},
        {"progress none", 10, 3,
         [](UScheme& s, UDrawDevice& d) { s.drawProgressWith(d, {2, 0, 8, 3}, 0.0f, nullptr, s.getBrush(1), s.getFont(4)); },
         "..mmmmmmmm\n"
         "..mmmmmmmm\n"
         "..mmmmmmmm\n"},
        {"progress half", 10, 3,
         [](UScheme& s, UDrawDevice& d) { s.drawProgressWith(d, {2, 0, 8, 3}, 0.5f, nullptr, s.getBrush(1), s.getFont(4)); },
         "..bbbmmmmm\n"
         "..bbbmmmmm\n"
         "..bbbmmmmm\n"},
        {"progress full", 10, 3,
         [](UScheme& s, UDrawDevice& d) { s.drawProgressWith(d, {2, 0, 8, 3}, 1.0f, nullptr, s.getBrush(1), s.getFont(4)); },
         "..bbbbbbbb\n"
         "..bbbbbbbb\n"
         "..bbbbbbbb\n"},
    };
    MapScheme scheme;
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height);
        c.draw(scheme, *canvas.device);
        const std::string drawn = canvas.map();
        EXPECT_EQ(drawn, c.expected) << c.name << "\n" << drawn;
    }
}

// --- The shipped skin

namespace {

// Collects the scheme section's entries: element name and its "name" attribute.
class SkinReader : public FXmlParser {
public:
    using FXmlParser::FXmlParser;
    bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context) override
    {
        (void)isEmpty;
        (void)context;
        const std::string element = name;
        if (element == "scheme")
            inScheme = true;
        std::string entryName;
        std::string value;
        for (int32_t i = 0; i < attributes.count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
            if (std::string(attribute->getName()) == "name")
                entryName = attribute->getValue();
            if (std::string(attribute->getName()) == "value")
                value = attribute->getValue();
        }
        if (element == "resources")
            inResources = true;
        else if (inResources)
            resources.push_back({element, entryName, fileOf(attributes)});
        if (element == "template")
            currentTemplate = entryName;
        else if (!currentTemplate.empty())
            templateViews.push_back({currentTemplate, element, entryName});
        if (!inScheme || element == "scheme")
            return true;
        entries.push_back({element, entryName, value});
        return true;
    }
    bool endElement(const char* name, void* context) override
    {
        (void)context;
        if (std::string(name) == "scheme")
            inScheme = false;
        if (std::string(name) == "template")
            currentTemplate.clear();
        if (std::string(name) == "resources")
            inResources = false;
        return true;
    }
    static std::string fileOf(CmContainer& attributes)
    {
        for (int32_t i = 0; i < attributes.count(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes.at(i));
            if (std::string(attribute->getName()) == "path")
                return attribute->getValue();
        }
        return {};
    }
    struct Entry {
        std::string element, name, value;
    };
    // Views of templates: template name, element, view name.
    struct TemplateView {
        std::string templateName, element, name;
    };
    std::vector<Entry> entries;
    std::vector<TemplateView> templateViews;
    // Resources: element, name and file.
    std::vector<Entry> resources;
    std::string currentTemplate;
    bool inScheme = false;
    bool inResources = false;
};

// One file of the skin's folder: skin.xml, or one of the files it includes.
bool readShippedSkin(SkinReader*& out, std::unique_ptr<SkinReader>& holder, Orvantide::IPtr<FMemoryStream>& stream,
                     const char* file = "skin.xml")
{
    std::string text;
    if (!platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/Skins/skin/" + file, text, 1 << 20))
        return false;
    stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (stream->write(text.data(), static_cast<int64_t>(text.size())) != static_cast<int64_t>(text.size()))
        return false;
    stream->rewind();
    holder = std::make_unique<SkinReader>(stream.get());
    out = holder.get();
    return out->parse(nullptr);
}

} // namespace

TEST(Schemes, ShippedSkinNamesEveryItemOnce)
{
    std::string text;
    ASSERT_TRUE(platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/Skins/skin/skin.xml", text, 1 << 20));
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    ASSERT_EQ(stream->write(text.data(), static_cast<int64_t>(text.size())), static_cast<int64_t>(text.size()));
    stream->rewind();
    SkinReader reader(stream.get());
    ASSERT_TRUE(reader.parse(nullptr));

    std::set<int32_t> colors;
    std::set<int32_t> fonts;
    std::set<int32_t> metrics;
    // Named skin colours the controls ask for beside the scheme's items.
    std::set<std::string> named;
    const std::set<std::string> wantedNamed = {"rolloverButton", "datafielddefault", "datafieldledgadget",
                                               "ledLabelColor", "valuebarback", "valuebar", "valuebarhandle",
                                               "lightstrip", "windowTransparency"};
    const UScheme defaults;
    for (const auto& entry : reader.entries) {
        if (entry.element == "color" && UScheme::findColorItem(entry.name) < 0) {
            EXPECT_TRUE(wantedNamed.count(entry.name)) << "unknown colour " << entry.name;
            EXPECT_TRUE(named.insert(entry.name).second) << "twice: " << entry.name;
            UColor parsed;
            EXPECT_TRUE(UColor::parse(entry.value.c_str(), parsed)) << entry.name << " " << entry.value;
        } else if (entry.element == "color") {
            const int32_t item = UScheme::findColorItem(entry.name);
            ASSERT_GE(item, 0) << entry.name;
            EXPECT_TRUE(colors.insert(item).second) << "twice: " << entry.name;
            UColor parsed;
            ASSERT_TRUE(UColor::parse(entry.value.c_str(), parsed)) << entry.value;
            EXPECT_EQ(udraw::toPlatform(parsed), defaults.getColor(item)) << entry.name;
        } else if (entry.element == "font") {
            const int32_t item = UScheme::findFontItem(entry.name);
            ASSERT_GE(item, 0) << entry.name;
            EXPECT_TRUE(fonts.insert(item).second) << "twice: " << entry.name;
        } else if (entry.element == "size") {
            const int32_t item = UScheme::findMetricItem(entry.name);
            ASSERT_GE(item, 0) << entry.name;
            EXPECT_TRUE(metrics.insert(item).second) << "twice: " << entry.name;
            EXPECT_EQ(std::stoi(entry.value), defaults.getMetric(item)) << entry.name;
        } else {
            ADD_FAILURE() << "unexpected element " << entry.element;
        }
    }
    EXPECT_EQ(colors.size(), size_t(UScheme::kColorCount));
    EXPECT_EQ(named, wantedNamed);
    EXPECT_EQ(fonts.size(), size_t(UScheme::kFontCount));
    EXPECT_EQ(metrics.size(), size_t(UScheme::kMetricCount));
}

TEST(Schemes, ShippedSkinHasTheDialogTemplatesAndAlertIcons)
{
    SkinReader* reader = nullptr;
    std::unique_ptr<SkinReader> holder;
    Orvantide::IPtr<FMemoryStream> stream;
    ASSERT_TRUE(readShippedSkin(reader, holder, stream, "templates/dialogs.xml"));
    SkinReader* popups = nullptr;
    std::unique_ptr<SkinReader> popupsHolder;
    Orvantide::IPtr<FMemoryStream> popupsStream;
    ASSERT_TRUE(readShippedSkin(popups, popupsHolder, popupsStream, "templates/popups.xml"));
    reader->templateViews.insert(reader->templateViews.end(), popups->templateViews.begin(), popups->templateViews.end());
    struct Wanted {
        const char* templateName;
        const char* element;
        const char* view;
    };
    // The views the dialogs look up by name in each template.
    const Wanted wanted[] = {
        {"CustomAlert", "text", "message"},
        {"PopupSliderVertical", "slider", "popupSlider"},
        {"PopupSliderHorizontal", "slider", "popupSlider"},
        {"ProgressDialog", "progressbar", "progress"},
        {"ProgressDialog", "button", "abort"},
        {"CustomViewSetup", "view", "visibleItems"},
        {"CustomViewSetup", "view", "hiddenItems"},
        {"CustomViewSetup", "button", "showItems"},
        {"CustomViewSetup", "button", "hideItems"},
        {"CustomViewSetup", "button", "moveUp"},
        {"CustomViewSetup", "button", "moveDown"},
    };
    for (const Wanted& w : wanted) {
        int32_t found = 0;
        for (const auto& view : reader->templateViews)
            if (view.templateName == w.templateName && view.name == w.view && view.element == w.element)
                ++found;
        EXPECT_EQ(found, 1) << w.templateName << " " << w.view;
    }

    // The alert's two icons are generated pictures the skin ships beside the description.
    std::string list;
    ASSERT_TRUE(platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/skingen.list", list, 1 << 20));
    for (const int32_t icon : {UBuiltinPictures::kQuestion, UBuiltinPictures::kWarning}) {
        const std::string file = UBuiltinPictures::iconFileName(icon);
        ASSERT_FALSE(file.empty()) << icon;
        EXPECT_NE(list.find(file + "\n"), std::string::npos) << file;
        platform::Surface picture(UBuiltinPictures::kIconSide, UBuiltinPictures::kIconSide);
        ASSERT_TRUE(UBuiltinPictures::drawIcon(icon, picture)) << file;
        int32_t opaque = 0;
        for (int32_t y = 0; y < picture.height(); ++y)
            for (int32_t x = 0; x < picture.width(); ++x)
                opaque += (picture.pixel(x, y) >> 24) != 0 ? 1 : 0;
        EXPECT_GT(opaque, 0) << file;
    }

    // The bitmap text scene's font strip and shaped background: listed, sized, and keyed on the
    // transparent colour where the glyphs and the shape are not.
    struct GeneratedPicture {
        const char* file;
        bool (*draw)(platform::Surface&);
        int32_t width, height;
        platform::Point transparentAt, paintedAt;
    };
    const int32_t cell = UBuiltinPictures::kFontCellWidth;
    const GeneratedPicture pictures[] = {
        // The space cell is empty; 'I' has its stem in its middle column.
        {UBuiltinPictures::kBitmapFontFile, &UBuiltinPictures::drawBitmapFontStrip,
         UBuiltinPictures::kFontCells * cell, UBuiltinPictures::kFontCellHeight, {3, 5}, {('I' - 0x20) * cell + 3, 5}},
        {UBuiltinPictures::kShapedWindowFile, &UBuiltinPictures::drawShapedWindow, UBuiltinPictures::kShapedWindowWidth,
         UBuiltinPictures::kShapedWindowHeight, {0, 0},
         {UBuiltinPictures::kShapedWindowWidth / 2, UBuiltinPictures::kShapedWindowHeight / 2}},
    };
    for (const GeneratedPicture& p : pictures) {
        EXPECT_NE(list.find(std::string(p.file) + "\n"), std::string::npos) << p.file;
        platform::Surface picture;
        ASSERT_TRUE(p.draw(picture)) << p.file;
        EXPECT_EQ(picture.width(), p.width) << p.file;
        EXPECT_EQ(picture.height(), p.height) << p.file;
        EXPECT_EQ(picture.pixel(p.transparentAt.x, p.transparentAt.y), UBuiltinPictures::kTransparentColor) << p.file;
        const platform::Color painted = picture.pixel(p.paintedAt.x, p.paintedAt.y);
        EXPECT_NE(painted, UBuiltinPictures::kTransparentColor) << p.file;
        EXPECT_EQ(painted >> 24, 0xFFu) << p.file;   // opaque: the strip draws in the plain copy mode
    }
}

TEST(Schemes, ShippedSkinNamesTheGeneratedMarksAndBoundaryCursors)
{
    SkinReader* reader = nullptr;
    std::unique_ptr<SkinReader> holder;
    Orvantide::IPtr<FMemoryStream> stream;
    ASSERT_TRUE(readShippedSkin(reader, holder, stream));
    std::string list;
    ASSERT_TRUE(platform::readWholeFile(std::string(WS_SOURCE_DIR) + "/resources/skingen.list", list, 1 << 20));
    // The group view's row and column boundary cursors.
    for (const char* cursor : {"cursor1006.cur", "cursor1007.cur"})
        EXPECT_NE(list.find(std::string(cursor) + "\n"), std::string::npos) << cursor;
    // The text editor's beam, the link cursor of address cells and the separator bars' cursors:
    // generated, listed, and the shapes their names say.
    const struct {
        int32_t id;
        const char* file;
        const char* name;
    } textCursors[] = {{2, "cursor1002.cur", "beam"},
                       {4, "cursor1004.cur", "pointhand"},
                       {USeparatorView::kVerticalBarCursor, "cursor1008.cur", "split-horizontal"},
                       {USeparatorView::kHorizontalBarCursor, "cursor1009.cur", "split-vertical"}};
    for (const auto& cursor : textCursors) {
        EXPECT_NE(list.find(std::string(cursor.file) + "\n"), std::string::npos) << cursor.file;
        EXPECT_STREQ(UCursor::cursorName(cursor.id), cursor.name);
        EXPECT_EQ(UCursor::cursorIdentifier(cursor.name), cursor.id);
        EXPECT_FALSE(UBuiltinPictures::cursorFile(cursor.id).empty()) << cursor.name;
    }

    const struct {
        const char* name;
        const char* file;
        bool (*draw)(platform::Surface&);
    } marks[] = {
        {"bmCheckBox", UBuiltinPictures::kCheckBoxFile, &UBuiltinPictures::drawCheckBoxStates},
        {"bmRadioButton", UBuiltinPictures::kRadioButtonFile, &UBuiltinPictures::drawRadioButtonStates},
    };
    const int32_t side = UBuiltinPictures::kMarkSide;
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.name);
        int32_t named = 0;
        for (const auto& resource : reader->resources)
            if (resource.element == "bitmap" && resource.name == mark.name) {
                ++named;
                EXPECT_EQ(resource.value, std::string("bitmaps/") + mark.file);
            }
        EXPECT_EQ(named, 1);
        EXPECT_NE(list.find(std::string(mark.file) + "\n"), std::string::npos);
        platform::Surface picture;
        ASSERT_TRUE(mark.draw(picture));
        ASSERT_EQ(picture.width(), side);
        ASSERT_EQ(picture.height(), UBuiltinPictures::kMarkStates * side);
        // Six states stacked from the top, each opaque and each drawn differently.
        std::set<std::vector<platform::Color>> states;
        for (int32_t state = 0; state < UBuiltinPictures::kMarkStates; ++state) {
            std::vector<platform::Color> pixels;
            for (int32_t y = state * side; y < (state + 1) * side; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    pixels.push_back(picture.pixel(x, y));
                    EXPECT_EQ(pixels.back() >> 24, 0xFFu) << state << " " << x << "," << y;
                }
            states.insert(pixels);
        }
        EXPECT_EQ(states.size(), size_t(UBuiltinPictures::kMarkStates));
    }
}

// Gives the main scheme's colour items colours of their own for a while (tables take their colours
// from it when they are made), then puts the old ones back.
class MainSchemeColoursChanged {
public:
    MainSchemeColoursChanged()
    {
        UScheme& main = UScheme::defaultScheme();
        for (int32_t i = 0; i < UScheme::kColorCount; ++i) {
            m_saved.push_back(main.getColor(i));
            m_restorable = m_restorable && udraw::toPlatform(main.getPen(i).color) == m_saved.back();
        }
        if (m_restorable)
            for (int32_t i = 0; i < UScheme::kColorCount; ++i)
                main.setColor(i, itemColor(i + 1));
    }
    ~MainSchemeColoursChanged()
    {
        if (m_restorable)
            for (int32_t i = 0; i < UScheme::kColorCount; ++i)
                UScheme::defaultScheme().setColor(i, m_saved[size_t(i)]);
    }
    bool restorable() const { return m_restorable; }

private:
    std::vector<Color> m_saved;
    bool m_restorable = true;
};

// A parent that hands its views a scheme of its own, as a skinned window does.
class SchemeParentView : public UView {
public:
    explicit SchemeParentView(UScheme& scheme) : UView(platform::Rect{0, 0, 400, 300}), m_scheme(scheme) {}
    UScheme& getScheme() const override { return m_scheme; }

private:
    UScheme& m_scheme;
};

TEST(Schemes, TablesTakeTheirColoursAndSizesFromTheItemsTheSkinNames)
{
    SkinReader* reader = nullptr;
    std::unique_ptr<SkinReader> holder;
    Orvantide::IPtr<FMemoryStream> stream;
    ASSERT_TRUE(readShippedSkin(reader, holder, stream));
    auto shipped = [&](const std::string& element, const std::string& name) {
        int32_t found = 0;
        for (const auto& entry : reader->entries)
            found += entry.element == element && entry.name == name ? 1 : 0;
        return found;
    };

    // Every item its own colour and an unusual bar width, so a table that reads a wrong item shows it.
    const MainSchemeColoursChanged coloured;
    ASSERT_TRUE(coloured.restorable());
    TestScheme scheme;
    scheme.setMetric(UScheme::findMetricItem("scrollbarwidth"), 11);
    SchemeParentView parent(scheme);
    auto* table = new UMatrixView(URect(0, 0, 300, 200), UMatrixView::kVerticalBar, nullptr, nullptr, -1, 0);
    ASSERT_TRUE(parent.addView(table));
    UMatrixClient* client = table->getClient();
    const UScheme& main = UScheme::defaultScheme();

    struct Slot {
        int32_t slot;
        const char* name;
    };
    const Slot slots[] = {
        {UMatrixClient::kColorBackground, "listback"}, {UMatrixClient::kColorText, "listfore"},
        {UMatrixClient::kColorSelection, "listselect"}, {UMatrixClient::kColorSelectedText, "listselecttext"},
        {UMatrixClient::kColorSortText, "listfore"},   {UMatrixClient::kColorGrid, "framebottom"},
        {UMatrixClient::kColorGridHighlight, "frametop"}, {UMatrixClient::kColorFocus, "focus"},
        {UMatrixClient::kColorStripe, "framebottom"},
    };
    for (const Slot& s : slots) {
        const int32_t item = UScheme::findColorItem(s.name);
        ASSERT_GE(item, 0) << s.name;
        EXPECT_EQ(shipped("color", s.name), 1) << s.name;
        EXPECT_EQ(client->color(s.slot), main.getColor(item)) << "slot " << s.slot << " is " << s.name;
    }
    // The chooser's check marks: hideable and fixed columns.
    for (const char* name : {"datafieldfore", "labelcolorinactive"})
        EXPECT_EQ(shipped("color", name), 1) << name;
    for (const char* name : {"list", "column"})
        EXPECT_EQ(shipped("font", name), 1) << name;
    for (const char* name : {"margin", "scrollbarwidth", "listrowheight", "columnheaderheight"})
        EXPECT_EQ(shipped("size", name), 1) << name;

    EXPECT_EQ(table->getDataWidth(), 300 - 11) << "the vertical bar is the scheme's width";
}

} // namespace schemes_test
