// Colour cells, the standard-colour palette and the program's own colour dialog, headless: palette
// picks per row, the Value slider against the hue base, and which buttons store into the selector.

#include <gtest/gtest.h>

#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/ucolorvalue.h"
#include "foundation/value/uintvalue.h"
#include "ui/colour/ucolorcell.h"
#include "ui/colour/ucolorselectordialog.h"
#include "ui/control/uslider.h"
#include "ui/view/uscheme.h"

namespace colourcells_test {

TEST(ColourCells, PalettePicksStayInTheClickedRow)
{
    UIntValue index(0, 32);
    auto palette = Orvantide::IPtr<UColorCellArray>::adopt(new UColorCellArray(URect(0, 0, 330, 40), &index));
    const int32_t w = palette->getCellWidth();
    ASSERT_EQ(w, 20);
    const struct {
        platform::Point at;
        int32_t entry;
    } cases[] = {
        {{3 * w, 30}, 19}, {{3 * w, 5}, 3}, {{0, 5}, 0}, {{0, 30}, 16},
        {{16 * w + 5, 5}, 15}, {{16 * w + 5, 30}, 32}, {{20, 20}, 1},
    };
    for (const auto& c : cases) {
        palette->onMouseDown(c.at);
        EXPECT_EQ(index.getValue(), c.entry) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(palette->countSubviews(), UColorCellArray::kEntries);
}

TEST(ColourCells, StyleWordsNeedNoTouchingLetters)
{
    const struct {
        const char* style;
        uint32_t bits;
    } cases[] = {
        {"selection dblclick", UColorCell::kSelection | UColorCell::kDoubleClick},
        {"clickthrough", UColorCell::kClickThrough},
        {"border,outline", UColorCell::kBorder | UColorCell::kOutline},
        {"offscreenx click", UColorCell::kClick},
        {"schemelookup border", UColorCell::kBorder},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UColorCell::parseStyle(c.style), c.bits) << c.style;
}

class Listener : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        ++messages;
        name = message.getName().getText();
        cell = message.getObjectArg("ColorCell");
        doubleClick = message.getInt64Arg("Dbl Click");
        return 1;
    }
    int messages = 0;
    std::string name;
    CmObject* cell = nullptr;
    int64_t doubleClick = -1;
};

TEST(ColourCells, ClicksReportToTheValuesTargetUnlessClickThrough)
{
    Listener listener;
    UColorValue value;
    value.setTarget(&listener, 5, false);
    auto through = Orvantide::IPtr<UColorCell>::adopt(UColorCell::UColorCellWithValue(URect(0, 0, 10, 10), &value, UColorCell::kClickThrough, 0));
    EXPECT_FALSE(through->onMouseDown({2, 2}));
    EXPECT_EQ(listener.messages, 0);
    auto cell = Orvantide::IPtr<UColorCell>::adopt(UColorCell::UColorCellWithValue(URect(0, 0, 10, 10), &value, UColorCell::kDoubleClick, 0));
    EXPECT_TRUE(cell->onMouseDown({2, 2}));
    EXPECT_EQ(listener.messages, 1);
    EXPECT_EQ(listener.name, "ColorCell Selected");
    EXPECT_EQ(listener.cell, cell.get());
    EXPECT_EQ(listener.doubleClick, 0) << "no second press under a headless host";

    FMessage wheel("Wheel");
    EXPECT_EQ(cell->notify(wheel), -1);
    const UColor red = UColor::UColorWithRGB(0xff0000);
    cell->setColor(red);
    EXPECT_EQ(cell->getColor().getRGB(), 0xff0000u);
    EXPECT_EQ(through->getColor().getRGB(), 0xff0000u) << "both cells show the one value";
}

class NamedValues : public IController {
public:
    UValue* findValue(const char* name) override
    {
        const std::string n = name;
        return n == "colour" ? static_cast<UValue*>(&colour) : n == "number" ? &number : nullptr;
    }
    UColorValue colour;
    UIntValue number;
};

TEST(ColourCells, DescriptionsMakeCellsOnlyFromColours)
{
    NamedValues controller;
    UScheme::defaultScheme().setSkinColor("colourcells_test.skin", UColor::UColorWithRGB(0x123456));
    const URect frame(0, 0, 20, 20);
    auto fromScheme = Orvantide::IPtr<UColorCell>::adopt(createColorCellControl(frame, "colourcells_test.skin", "schemelookup outline", 3, &controller));
    ASSERT_TRUE(fromScheme);
    EXPECT_EQ(fromScheme->getColor().getRGB(), 0x123456u);
    EXPECT_EQ(fromScheme->getStyle(), UColorCell::kOutline);
    EXPECT_EQ(fromScheme->getRadius(), 3);
    auto bound = Orvantide::IPtr<UColorCell>::adopt(createColorCellControl(frame, "colour", "border", 0, &controller));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->getValueObject(), &controller.colour);
    EXPECT_EQ(createColorCellControl(frame, "colourcells_test.none", "schemelookup", 0, &controller), nullptr);
    EXPECT_EQ(createColorCellControl(frame, "number", "", 0, &controller), nullptr);
    EXPECT_EQ(createColorCellControl(frame, "missing", "", 0, &controller), nullptr);
}

struct Dialog {
    explicit Dialog(uint32_t start)
    {
        const UColor color = UColor::UColorWithRGB(start);
        selector.setColor(&color);
        dialog = Orvantide::IPtr<UColorSelectorDialog>::adopt(new UColorSelectorDialog(platform::Rect{0, 0, 400, 310}, &selector));
    }
    uint32_t channels() const
    {
        return uint32_t(dialog->getRedValue()->getValue()) << 16 | uint32_t(dialog->getGreenValue()->getValue()) << 8 |
               uint32_t(dialog->getBlueValue()->getValue());
    }
    void moveValueSlider(int32_t v)
    {
        UValue* slider = dialog->getValueSlider()->getValueObject();
        slider->setValue(v);
        slider->sendChange();
    }
    UColorSelector selector;
    Orvantide::IPtr<UColorSelectorDialog> dialog;
};

TEST(ColourSelectorDialog, ValueScalesTheHueBase)
{
    Dialog d(0x336699);
    EXPECT_EQ(d.channels(), 0x336699u);
    EXPECT_EQ(d.dialog->getBrightnessValue()->getValue(), 0x99);

    static_cast<UColorValue*>(d.dialog->getTextValue())->setColor(UColor::UColorWithRGB(0xff0000));
    d.dialog->getTextValue()->sendChange();
    EXPECT_EQ(d.channels(), 0xff0000u);
    d.moveValueSlider(128);
    EXPECT_EQ(d.channels(), 0x800000u);
    EXPECT_EQ(d.dialog->getHueBase().getRGB(), 0xff0000u) << "the Value leaves the hue base";
    EXPECT_EQ(d.dialog->getBrightnessValue()->getValue(), 128);
    EXPECT_EQ(d.dialog->getPreview()->getColor().getRGB(), 0x800000u);

    d.dialog->getIndexValue()->setValue(0);
    d.dialog->getIndexValue()->sendChange();
    EXPECT_EQ(d.channels(), 0u) << "table entry 0 is black";
    EXPECT_EQ(d.dialog->getBrightnessValue()->getValue(), 0);
    EXPECT_EQ(d.dialog->getHueBase().getRGB(), 0xffffffu) << "black makes the hue base white";
    d.moveValueSlider(100);
    EXPECT_EQ(d.channels(), 0x646464u) << "greys from then on";
}

TEST(ColourSelectorDialog, ChannelsMoveTheHueBaseAndValue)
{
    Dialog d(0x000000);
    d.dialog->getGreenValue()->setValue(200);
    d.dialog->getGreenValue()->sendChange();
    EXPECT_EQ(d.dialog->getHueBase().getRGB(), 0x00c800u);
    EXPECT_EQ(d.dialog->getBrightnessValue()->getValue(), 200);
    UColor text;
    static_cast<UColorValue*>(d.dialog->getTextValue())->getColor(text);
    EXPECT_EQ(text.getRGB(), 0x00c800u);
}

TEST(ColourSelectorDialog, OkAndApplyStoreCancelDoesNot)
{
    const struct {
        int32_t tag;
        bool stores;
        bool closes;
    } cases[] = {
        {UColorSelectorDialog::kTagOk, true, true},
        {UColorSelectorDialog::kTagApply, true, false},
        {UColorSelectorDialog::kTagCancel, false, true},
        {9, false, false},
    };
    for (const auto& c : cases) {
        Dialog d(0x102030);
        d.dialog->getBlueValue()->setValue(0xee);
        d.dialog->getBlueValue()->sendChange();
        d.dialog->pressButton(c.tag);
        EXPECT_EQ(d.selector.getColor().getRGB(), c.stores ? 0x1020eeu : 0x102030u) << c.tag;
        EXPECT_EQ(d.dialog->isClosed(), c.closes) << c.tag;
    }
}

} // namespace colourcells_test
