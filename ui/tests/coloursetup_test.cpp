// The colour setup headless: inserting, removing and confirming through the controller's values,
// channel and HLS values of 0, the cell view that scrolls only while the cells do not fit, and the
// hue and saturation disc's geometry on a view that is not square.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/message/fmessage.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrol.h"
#include "ui/colour/ucolorcell.h"
#include "ui/colour/ucolorset.h"
#include "ui/colour/ucolorsetup.h"
#include "ui/composite/ucolorcircle.h"
#include "ui/draw/uidescription.h"

namespace coloursetup_test {

class NoticedSet : public UColorSet {
public:
    using UColorSet::UColorSet;
    void onChanged() override { ++notices; }
    int notices = 0;
};

Orvantide::IPtr<NoticedSet> makeCustom(int32_t count)
{
    auto set = Orvantide::IPtr<NoticedSet>::adopt(new NoticedSet("coloursetup_test"));
    for (int32_t i = 0; i < count; ++i) {
        const UColor color = UColor::UColorWithRGB(uint32_t(0x010101 * (i + 1)));
        set->addColor(("e" + std::to_string(i)).c_str(), &color, -1);
    }
    set->notices = 0;
    return set;
}

void press(UColorSetupController& setup, const char* button)
{
    UValue* value = setup.findValue(button);
    ASSERT_NE(value, nullptr) << button;
    value->setValue(1);
    value->sendChange();
    value->setValue(0);
    value->sendChange();
}

struct SetupDialog {
    explicit SetupDialog(int32_t count) : custom(makeCustom(count))
    {
        controller = Orvantide::IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, custom.get(), "ColorSetupDialog"));
        view = Orvantide::IPtr<UView>::adopt(controller->createNamedView("CustomColors", URect(0, 0, 120, 60)));
    }
    UColorSetController& cells() { return *controller->getCustomController(); }
    Orvantide::IPtr<NoticedSet> custom;
    Orvantide::IPtr<UColorSetupController> controller;
    Orvantide::IPtr<UView> view;
};

TEST(ColourSetup, InsertAppendsNewColorAndRemoveKeepsASelection)
{
    SetupDialog s(3);
    press(*s.controller, "insert");
    UColorSet& working = *s.controller->getWorkingSet();
    ASSERT_EQ(working.getCount(), 4);
    EXPECT_EQ(working.getColorName(3), "New Color");
    EXPECT_EQ(s.cells().countCells(), 4);
    EXPECT_EQ(s.cells().getSelectedIndex(), 3);
    EXPECT_TRUE(s.cells().getCell(3)->isSelected());
    EXPECT_EQ(s.custom->getCount(), 3) << "the custom set waits for confirmation";

    press(*s.controller, "remove");
    EXPECT_EQ(working.getCount(), 3);
    EXPECT_EQ(s.cells().getSelectedIndex(), 2) << "removing the last selects the new last";
    s.cells().selectCell(0);
    press(*s.controller, "remove");
    press(*s.controller, "remove");
    press(*s.controller, "remove");
    EXPECT_EQ(working.getCount(), 0);
    EXPECT_EQ(s.cells().getSelectedIndex(), -1);
    press(*s.controller, "remove");
    EXPECT_EQ(working.getCount(), 0);
}

TEST(ColourSetup, ConfirmReplacesTheCustomSetInOneNoticeCancelKeepsIt)
{
    for (int32_t tag : {1, -1}) {
        SetupDialog s(2);
        press(*s.controller, "insert");
        s.controller->finish(tag);
        EXPECT_EQ(s.controller->isAccepted(), tag == 1);
        EXPECT_EQ(s.custom->notices, tag == 1 ? 1 : 0) << tag;
        EXPECT_EQ(s.custom->getCount(), tag == 1 ? 3 : 2) << tag;
        if (tag == 1) {
            EXPECT_EQ(s.custom->getColorName(2), "New Color");
        }
    }
}

TEST(ColourSetup, ChannelAndHlsValuesOfZeroTakeEffect)
{
    SetupDialog s(1);
    UValue* red = s.controller->findValue("red");
    UValue* lum = s.controller->findValue("lum");
    EXPECT_EQ(red->getValue(), 255);
    EXPECT_EQ(lum->getValue(), 255);
    red->setValue(0);
    red->sendChange();
    int32_t h = 0, l = 0, sat = 0;
    UColor::UColorWithRGB(0x00ffff).getHLS(h, l, sat);
    EXPECT_EQ(s.controller->findValue("hue")->getValue(), h) << "a red of 0 gives cyan";
    EXPECT_EQ(lum->getValue(), l);

    lum->setValue(0);
    lum->sendChange();
    EXPECT_EQ(s.controller->findValue("green")->getValue(), 0) << "luminance 0 is black";
    EXPECT_EQ(s.controller->findValue("blue")->getValue(), 0);
}

TEST(ColourSetup, CellClicksShowTheColourDoubleClicksStop)
{
    SetupDialog s(3);
    auto chosen = Orvantide::IPtr<UView>::adopt(s.controller->createNamedView("ChooseColorCell", URect(0, 0, 20, 20)));
    ASSERT_NE(s.controller->getChosenCell(), nullptr);
    UColorCell* cell = s.cells().getCell(1);
    cell->onMouseDown({3, 3});
    EXPECT_EQ(s.cells().getSelectedIndex(), 1);
    EXPECT_EQ(s.controller->getChosenCell()->getColor().getRGB(), 0x020202u);

    FMessage twice("ColorCell Selected");
    twice.setObjectArg("ColorCell", s.cells().getCell(2));
    twice.setInt64Arg("Dbl Click", 1);
    EXPECT_EQ(s.cells().notify(twice), 1);
    EXPECT_EQ(s.cells().getSelectedIndex(), 2);
    EXPECT_EQ(s.controller->getChosenCell()->getColor().getRGB(), 0x020202u) << "not passed on";
    (void)chosen;
}

TEST(ColourSetup, CellViewScrollsOnlyWhileCellsDoNotFit)
{
    SetupDialog s(1);
    EXPECT_FALSE(s.cells().isScrolling());
    UColorSet& working = *s.controller->getWorkingSet();
    const UColor grey = UColor::UColorWithRGB(0x808080);
    while (!s.cells().isScrolling() && working.getCount() < 200)
        working.addColor("more", &grey, -1);
    ASSERT_TRUE(s.cells().isScrolling());
    EXPECT_EQ(s.cells().countCells(), working.getCount());
    while (s.cells().isScrolling() && working.getCount() > 0)
        working.removeAt(working.getCount() - 1);
    EXPECT_FALSE(s.cells().isScrolling());
    EXPECT_GT(working.getCount(), 1);
    EXPECT_EQ(s.view->countSubviews(), 1);
}

TEST(ColourSetup, StandardColorsAndTitle)
{
    auto standard = UColorSetupController::makeStandardColors();
    ASSERT_EQ(standard->getCount(), 30);
    EXPECT_EQ(standard->getColorName(10), "Gray 80");
    EXPECT_EQ(standard->getPackedColor(29), 0x9f6700u);
    SetupDialog s(0);
    EXPECT_EQ(s.controller->getTitle(), "coloursetup_test");
    UColorSet fixed("fixed");
    fixed.setFixedSize(true);
    UColorSetupController locked(nullptr, &fixed, "ColorSetupDialog");
    EXPECT_FALSE(locked.findValue("insert")->isEnabled());
    EXPECT_TRUE(s.controller->findValue("insert")->isEnabled());
}

TEST(ColourSetup, FadeViewsNeedBothEndsAndFollowTheSet)
{
    auto set = makeCustom(3);
    UColorSetController cells(set.get());
    UIDescriptionNode node(0, "colorfadeview");
    node.setAttribute("frame", "0,0,100,10");
    node.setAttribute("cellA", "0");
    EXPECT_EQ(cells.createView(&node, nullptr), nullptr);
    node.setAttribute("cellB", "2");
    auto view = Orvantide::IPtr<UView>::adopt(cells.createView(&node, nullptr));
    auto* fade = castTo<UColorFadeView>(view.get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->columnColor(0).getRGB(), 0x010101u);
    EXPECT_EQ(fade->columnColor(50).getRGB(), 0x020202u);
    const UColor white = UColor::UColorWithRGB(0xffffff);
    set->setColor(2, &white);
    EXPECT_EQ(fade->columnColor(50).getRGB(), 0x808080u) << "reloaded on the set's notice";
}

TEST(ColourSetup, NameFieldsEditTheSetAndFollowIt)
{
    auto set = makeCustom(2);
    UColorSetController cells(set.get());
    UIDescriptionNode node(0, "ColorSet EditNamesSetupView");
    node.setAttribute("frame", "0,0,300,200");
    auto view = Orvantide::IPtr<UView>::adopt(cells.createView(&node, nullptr));
    ASSERT_TRUE(view);
    UStringValue* second = nullptr;
    std::vector<UView*> all = {view.get()};
    for (size_t i = 0; i < all.size(); ++i) {
        for (UView* child : all[i]->subviews())
            all.push_back(child);
        if (auto* control = castTo<UControl>(all[i]))
            if (auto* text = castTo<UStringValue>(control->getValueObject()))
                if (text->getTag() == UColorSetController::kFirstNameTag + 1)
                    second = text;
    }
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getText(), "e1");
    second->setText("renamed");
    second->sendChange();
    EXPECT_EQ(set->getColorName(1), "renamed");
    set->setColorName(1, "again");
    EXPECT_EQ(second->getText(), "again");
}

TEST(ColourCircle, CentreIsHalfWidthHalfHeight)
{
    auto circle = Orvantide::IPtr<UColorCircle>::adopt(new UColorCircle(URect(0, 0, 200, 120), nullptr));
    EXPECT_EQ(circle->centre().x, 100);
    EXPECT_EQ(circle->centre().y, 60);
    const Orvantide::Point middle = circle->pointForHS(0, 0);
    EXPECT_EQ(middle.x, 100);
    EXPECT_EQ(middle.y, 60);
    const struct {
        Orvantide::Point at;
        int32_t hue, saturation;
        bool inside;
    } cases[] = {
        {{100, 10}, 0, 127, true},  {{50, 60}, 63, 127, true}, {{100, 110}, 127, 127, true},
        {{150, 60}, 191, 127, true}, {{300, 60}, 191, 255, false},
    };
    for (const auto& c : cases) {
        int32_t hue = -1, saturation = -1;
        EXPECT_EQ(circle->hsFromPoint(c.at, hue, saturation), c.inside) << c.at.x << "," << c.at.y;
        EXPECT_EQ(hue, c.hue) << c.at.x << "," << c.at.y;
        EXPECT_EQ(saturation, c.saturation) << c.at.x << "," << c.at.y;
    }
    const Orvantide::Point left = circle->pointForHS(64, 255);
    EXPECT_LE(std::abs(left.x - 0), 1) << "a quarter turn points left";
    EXPECT_LE(std::abs(left.y - 60), 1);
}

TEST(ColourCircle, LuminanceBarRows)
{
    auto bar = Orvantide::IPtr<ULuminanceBar>::adopt(new ULuminanceBar(URect(0, 0, 20, 100)));
    EXPECT_EQ(bar->luminanceAt(0), 255);
    EXPECT_EQ(bar->luminanceAt(50), 127);
    EXPECT_EQ(bar->luminanceAt(100), 0);
    EXPECT_EQ(bar->markerRow(), 0);
    bar->setHLS(0, 0, 0);
    EXPECT_EQ(bar->markerRow(), 98) << "kept inside the view";
}

} // namespace coloursetup_test
