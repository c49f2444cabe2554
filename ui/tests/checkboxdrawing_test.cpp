// Check box and radio button drawing: the six states of bitmap boxes, their sizes, the scheme kind's
// mark, and the look scheme's choice between skin pictures and framework drawing.

#include <gtest/gtest.h>

#include "files/image/udibitmap.h"
#include "foundation/object/funknown.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/uradiobutton.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/uscheme.h"

namespace checkboxdrawing_test {

using Orvantide::IPtr;

constexpr platform::Color kWhite = platform::rgb(255, 255, 255);

// The colour of state s of a six-state picture.
platform::Color stateColor(int32_t s)
{
    return platform::rgb(uint8_t(40 * s + 10), uint8_t(200 - 30 * s), 77);
}

// A picture of six stacked states, `stateHeight` rows each, in the colours above; `extraRows` more
// rows at the bottom in black.
IPtr<UDIBitmap> statePicture(int32_t width, int32_t stateHeight, int32_t extraRows = 0)
{
    const int32_t height = 6 * stateHeight + extraRows;
    auto bitmap = IPtr<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_TRUE(bitmap->setSizeAndCreateBlock({width, height}, 32, nullptr));
    for (int32_t y = 0; y < height; ++y) {
        const platform::Color color = y < 6 * stateHeight ? stateColor(y / stateHeight) : platform::rgb(0, 0, 0);
        uint8_t* row = bitmap->getMemoryRow(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            row[4 * x + 0] = uint8_t(color);
            row[4 * x + 1] = uint8_t(color >> 8);
            row[4 * x + 2] = uint8_t(color >> 16);
            row[4 * x + 3] = 255;
        }
    }
    return bitmap;
}

platform::Surface drawn(UView& view)
{
    platform::Surface surface(view.getWidth(), view.getHeight());
    platform::fillRect(surface, surface.bounds(), kWhite);
    {
        UDrawPort port(surface);
        view.draw(port, surface.bounds());
    }
    return surface;
}

// Lets a test hold the pressed look.
class PressableBox : public UBitmapCheckBox {
public:
    using UBitmapCheckBox::UBitmapCheckBox;
    using UBitmapCheckBox::setPressed;
};

TEST(CheckBoxDrawing, BitmapBoxesShowOneOfSixStates)
{
    struct Case {
        bool enabled;
        bool on;
        bool pressed;
        int32_t state;
    };
    const Case cases[] = {
        {true, false, false, 0}, {true, false, true, 1}, {false, false, false, 2},
        {true, true, false, 3},  {true, true, true, 4},  {false, true, false, 5},
        {false, true, true, 5},  {false, false, true, 2},
    };
    auto picture = statePicture(8, 10);
    for (const Case& c : cases) {
        auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
        PressableBox box(URect(0, 0, 30, 20), value.get(), nullptr, picture.get());
        value->setValue(c.on ? 1 : 0);
        value->setEnabled(c.enabled);
        box.update(value.get(), UValue::kMessageChanged);
        box.setPressed(c.pressed);
        EXPECT_EQ(box.currentState(), c.state) << c.enabled << c.on << c.pressed;
        // The mark: the state's strip, 10 rows centred in 20.
        const platform::Surface s = drawn(box);
        EXPECT_EQ(s.pixel(3, 5), stateColor(c.state)) << c.state;
        EXPECT_EQ(s.pixel(3, 14), stateColor(c.state)) << c.state;
        EXPECT_EQ(s.pixel(3, 4), kWhite) << c.state;
        EXPECT_EQ(s.pixel(3, 15), kWhite) << c.state;
        ASSERT_EQ(box.getWidth(), 9);
        EXPECT_EQ(s.pixel(8, 10), kWhite) << "the mark is as wide as the picture";
    }
}

TEST(CheckBoxDrawing, StatesAreASixthOfThePictureAndLeftoverRowsAreNeverShown)
{
    // 62 rows: states of 10 rows; the last two rows (black) belong to no state.
    auto picture = statePicture(8, 10, 2);
    auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    value->setValue(1);
    value->setEnabled(false);
    UBitmapCheckBox box(URect(0, 0, 30, 30), value.get(), nullptr, picture.get());
    box.update(value.get(), UValue::kMessageChanged);
    const platform::Surface s = drawn(box);
    for (int32_t y = 10; y < 20; ++y)
        EXPECT_EQ(s.pixel(3, y), stateColor(5)) << y;
    EXPECT_EQ(s.pixel(3, 20), kWhite);
}

TEST(CheckBoxDrawing, BoxesSizeToTheirMark)
{
    auto picture = statePicture(17, 4);
    auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    struct Case {
        const char* what;
        IPtr<UCheckBoxBase> box;
        int32_t width;
    };
    const Case cases[] = {
        {"framework box", IPtr<UCheckBoxBase>::adopt(new UCheckBox(URect(0, 0, 50, 20), value.get(), nullptr)), 14},
        {"scheme box", IPtr<UCheckBoxBase>::adopt(new USchemeCheckBox(URect(0, 0, 50, 20), value.get(), nullptr)), 14},
        {"bitmap box", IPtr<UCheckBoxBase>::adopt(new UBitmapCheckBox(URect(0, 0, 50, 20), value.get(), nullptr, picture.get())), 18},
        {"bitmap radio", IPtr<UCheckBoxBase>::adopt(new UBitmapRadioButton(URect(0, 0, 50, 20), value.get(), nullptr, picture.get())), 18},
        {"bitmap box without picture", IPtr<UCheckBoxBase>::adopt(new UBitmapCheckBox(URect(0, 0, 50, 20), value.get(), nullptr, nullptr)), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box->getWidth(), c.width) << c.what;
    // The kinds without a class name of their own answer to the base's; the radio one is a radio.
    EXPECT_STREQ(cases[2].box->getClassName(), "UCheckBoxBase");
    EXPECT_TRUE(cases[3].box->getOptions() & UCheckBoxBase::kRadio);
    EXPECT_FALSE(cases[2].box->getOptions() & UCheckBoxBase::kRadio);
}

TEST(CheckBoxDrawing, TheSchemeBoxDrawsTheSchemesCheckMarkWhenOn)
{
    auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    USchemeCheckBox box(URect(0, 0, 20, 20), value.get(), nullptr);
    (void)box.setFrame(URect(0, 0, 20, 20), false);
    const platform::Color mark = box.getScheme().getColor(13);
    auto count = [&](const platform::Surface& s) {
        int32_t n = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 13; ++x)
                n += s.pixel(x, y) == mark ? 1 : 0;
        return n;
    };
    const int32_t off = count(drawn(box));
    value->setValue(1);
    EXPECT_GE(count(drawn(box)), off + 9) << "three strokes of the tick";
}

TEST(CheckBoxDrawing, TheLookSchemeUsesTheSkinsPicturesWhenItHasThem)
{
    auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    const auto make = [&](bool radio) {
        return IPtr<UCheckBoxBase>::adopt(makeSchemeCheckBox(URect(0, 0, 50, 20), value.get(), nullptr, radio));
    };
    // No skin: framework drawing.
    EXPECT_TRUE(make(false)->isA("UCheckBox"));
    EXPECT_TRUE(make(true)->isA("URadioButton"));

    UIWizard& wizard = UIWizard::getOrCreate();
    auto skin = IPtr<USkinDescription>::adopt(new USkinDescription);
    auto box = statePicture(12, 4);
    auto radio = statePicture(15, 4);
    skin->addBitmap("bmCheckBox", box.get());
    skin->addBitmap("bmRadioButton", radio.get());
    wizard.setDescription(skin.get());
    auto madeBox = make(false);
    auto madeRadio = make(true);
    wizard.setDescription(nullptr);
    UIWizard::destroy();
    ASSERT_NE(dynamic_cast<UBitmapCheckBox*>(madeBox.get()), nullptr);
    EXPECT_EQ(static_cast<UBitmapCheckBox*>(madeBox.get())->getBitmap(), box.get());
    ASSERT_NE(dynamic_cast<UBitmapRadioButton*>(madeRadio.get()), nullptr);
    EXPECT_EQ(madeRadio->getWidth(), 16);
}

} // namespace checkboxdrawing_test
