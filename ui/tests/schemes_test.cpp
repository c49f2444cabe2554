#include <gtest/gtest.h>

#include "foundation/object/funknown.h"
#include "platform/draw.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"

namespace schemes_test {

namespace {

using platform::Color;

constexpr Color kGrey = platform::rgb(128, 128, 128);
constexpr Color kWhite = platform::rgb(255, 255, 255);

// Every item its own colour (item i is (i, 2i, 3i)), except 17 grey and 18 white; counts loads.
class TestScheme : public UScheme {
public:
    TestScheme()
    {
        for (int32_t i = 0; i < kItemCount; ++i)
            m_colors[size_t(i)] = platform::rgb(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i));
        m_colors[17] = kGrey;
        m_colors[18] = kWhite;
        m_fonts[3].face = "Third";
        m_fonts[0].face = "Zeroth";
    }
    bool loadColors() override
    {
        ++loads;
        return true;
    }
    bool loadFontsAndMetrics() override
    {
        ++loads;
        return true;
    }
    int loads = 0;
};

Color itemColor(int32_t i)
{
    return platform::rgb(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i));
}

} // namespace

TEST(Schemes, DialogSchemeSwapsItemSeventeenOnly)
{
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    auto dialog = Orvantide::IPtr<UDialogScheme>::adopt(new UDialogScheme(wrapped.get()));
    EXPECT_EQ(dialog->getColor(17), kWhite);
    EXPECT_EQ(dialog->getBrush(17).color, kWhite);
    EXPECT_EQ(dialog->getPen(17).color, kWhite);
    for (int32_t item : {0, 5, 16, 18, 19, 39}) {
        EXPECT_EQ(dialog->getColor(item), wrapped->getColor(item)) << item;
        EXPECT_EQ(dialog->getPen(item), wrapped->getPen(item)) << item;
    }
    EXPECT_EQ(dialog->getFont(17).face, wrapped->getFont(17).face) << "fonts are not swapped";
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
        for (int32_t item = 0; item < UScheme::kItemCount; ++item)
            ASSERT_EQ(copy->getColor(item), dialog->getColor(item)) << item;
    }
    EXPECT_EQ(wrapped->getRefCount(), 2);
    EXPECT_EQ(dialog->getColor(17), kWhite);
    EXPECT_EQ(wrapped->getColor(17), kGrey);
}

TEST(Schemes, DelegatingSchemeLoadsNothing)
{
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    UDelegatingScheme delegating(wrapped.get());
    EXPECT_FALSE(delegating.loadColors());
    EXPECT_FALSE(delegating.loadFontsAndMetrics());
    EXPECT_EQ(wrapped->loads, 0);
    EXPECT_EQ(delegating.getColor(17), kGrey);
}

TEST(Schemes, BaseDrawingsOfADelegatingSchemeAskItForTheirPens)
{
    // A raised frame is drawn in pens 3 (top, left) and 4 (bottom, right) of the wrapped scheme.
    auto wrapped = Orvantide::IPtr<TestScheme>::adopt(new TestScheme);
    auto dialog = Orvantide::IPtr<UDialogScheme>::adopt(new UDialogScheme(wrapped.get()));
    platform::Surface surface(20, 20);
    UPhysicalDrawDevice device{platform::PixelView(surface)};
    dialog->drawFrame3D(device, {2, 2, 10, 10}, false);
    EXPECT_EQ(surface.pixel(2, 5), itemColor(3));
    EXPECT_EQ(surface.pixel(5, 2), itemColor(3));
    EXPECT_EQ(surface.pixel(11, 5), itemColor(4));
    EXPECT_EQ(surface.pixel(5, 11), itemColor(4));
    dialog->drawFrame3D(device, {2, 2, 10, 10}, true);
    EXPECT_EQ(surface.pixel(2, 5), itemColor(4));
    EXPECT_EQ(surface.pixel(11, 5), itemColor(3));
}

TEST(Schemes, SystemSchemeBevelUsesItemSeventeenForEight)
{
    USystemScheme scheme;
    platform::Surface surface(20, 20);
    UPhysicalDrawDevice device{platform::PixelView(surface)};
    scheme.drawBevel(device, {2, 2, 10, 10}, 0);
    EXPECT_EQ(surface.pixel(2, 2), scheme.getColor(17)) << "outer ring";
    EXPECT_EQ(surface.pixel(11, 7), scheme.getColor(17));
    EXPECT_EQ(surface.pixel(3, 3), scheme.getColor(6)) << "inner ring";
    EXPECT_NE(scheme.getColor(17), scheme.getColor(8));
    EXPECT_FALSE(scheme.isBevelActive());
    EXPECT_EQ(scheme.getPen(8).color, scheme.getColor(8)) << "outside the bevel pen 8 is pen 8";

    UScheme plain;
    platform::Surface other(20, 20);
    UPhysicalDrawDevice otherDevice{platform::PixelView(other)};
    plain.drawBevel(otherDevice, {2, 2, 10, 10}, 0);
    EXPECT_EQ(other.pixel(2, 2), plain.getColor(8));
}

TEST(Schemes, SystemSchemeFontsFourAndFiveAreFontZero)
{
    USystemScheme scheme;
    scheme.loadFontsAndMetrics();
    EXPECT_EQ(scheme.getFont(5).pixelSize, scheme.getFont(0).pixelSize);
    EXPECT_NE(UScheme().getFont(5).pixelSize, UScheme().getFont(0).pixelSize) << "the base keeps its own font 5";

    auto copy = Orvantide::IPtr<CmObject>::adopt(scheme.clone());
    ASSERT_NE(castTo<USystemScheme>(copy.get()), nullptr);
}

} // namespace schemes_test
