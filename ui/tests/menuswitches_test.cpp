// Menu switches (kinds 5 and 6): a click opens the value's choices through the menus, the choice is
// set and sent inside an edit gesture, and a command menu shows no mark and falls back to 0 without
// telling the target. The pop-ups run the real menu engine under a headless display.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/value/uintvalue.h"
#include "foundation/value/umenuvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/menu.h"
#include "ui/control/uswitchbase.h"
#include "ui/control/utransparentbutton.h"
#include "ui/menu/umenu.h"
#include "ui/control/uoptionmenu.h"
#include "ui/menu/usystemmenu.h"
#include "ui/window/ucontroller.h"

namespace menuswitches_test {

using Step = std::function<void(platform::MenuTracker&)>;

// Records each change sent to the target and the edit gestures around it.
class Target : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == 1)
            if (auto* value = castTo<UValue>(sender))
                sent.push_back(value->getValue());
    }
    std::vector<int32_t> sent;
};

class MenuSwitches : public ::testing::Test {
protected:
    MenuSwitches() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Menu switches";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        UOptionMenu::installSwitchMenus();
        USystemMenu::setTrackIdleHook([this] {
            if (next >= steps.size())
                return false;
            steps[next++](*USystemMenu::activeTracker());
            return true;
        });
    }
    ~MenuSwitches() override
    {
        USystemMenu::setTrackIdleHook(nullptr);
        USwitchBase::setValueMenuHook(nullptr);
    }

    void press(uint8_t keyIndex)
    {
        platform::DisplayEvent e;
        e.type = platform::EventType::KeyDown;
        e.window = controller.getFrameWindow();
        e.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(e));
    }
    // Notes what the open menu shows, then Down `downs` times and Return (Escape for -1).
    Step chooseAfterLooking(int32_t downs)
    {
        return [this, downs](platform::MenuTracker& tracker) {
            shown.clear();
            checked.clear();
            for (const auto& entry : tracker.levelMenu(0)->entries) {
                shown.push_back(entry.text);
                checked.push_back(entry.checked);
            }
            if (downs < 0) {
                press(UKeyCode::kEscape);
                return;
            }
            for (int32_t i = 0; i < downs; ++i)
                press(UKeyCode::kDown);
            press(UKeyCode::kReturn);
        };
    }
    Orvantide::IPtr<UTransparentButton> switchOver(UValue* value, int32_t kind)
    {
        return Orvantide::IPtr<UTransparentButton>::adopt(
            new UTransparentButton(URect(0, 0, 40, 20), value, nullptr, uint32_t(kind), "Menu"));
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::vector<Step> steps;
    size_t next = 0;
    std::vector<std::string> shown;
    std::vector<bool> checked;
};

TEST_F(MenuSwitches, AMenuSwitchOpensTheChoicesAndSetsTheChosenOne)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    value->setValue(1);
    Target target;
    value->setTarget(&target, 3, false);
    auto button = switchOver(value.get(), USwitchBase::kMenu);
    steps = {chooseAfterLooking(4)};
    EXPECT_TRUE(button->onMouseDown({5, 5}));
    EXPECT_EQ(next, 1u);
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(value->getValue(), 3);
    EXPECT_EQ(target.sent, (std::vector<int32_t>{3}));
    EXPECT_FALSE(button->isPressed());
}

TEST_F(MenuSwitches, ACommandMenuShowsNoMarkAndFallsBackToZeroQuietly)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    value->setValue(2);
    Target target;
    value->setTarget(&target, 3, false);
    auto button = switchOver(value.get(), USwitchBase::kCommandMenu);
    steps = {chooseAfterLooking(2)};
    EXPECT_TRUE(button->onMouseDown({5, 5}));
    EXPECT_EQ(checked, (std::vector<bool>(4, false)));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{1}));   // the choice, not the fall-back
    EXPECT_EQ(value->getValue(), 0);
}

TEST_F(MenuSwitches, NothingChosenLeavesTheValueAlone)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    value->setValue(2);
    Target target;
    value->setTarget(&target, 3, false);
    auto button = switchOver(value.get(), USwitchBase::kMenu);
    steps = {chooseAfterLooking(-1)};
    EXPECT_TRUE(button->onMouseDown({5, 5}));
    EXPECT_EQ(value->getValue(), 2);
    EXPECT_TRUE(target.sent.empty());
}

TEST_F(MenuSwitches, AMenuValueInTagModeGetsTheChosenTag)
{
    auto* menu = new UMenu("Modes");
    menu->addNewItem("Slow", 40);
    menu->addNewItem("Fast", 70);
    auto value = Orvantide::IPtr<UMenuValue>::adopt(new UMenuValue(menu, true));
    menu->releaseReference();
    value->setValue(40);
    auto button = switchOver(value.get(), USwitchBase::kMenu);
    steps = {chooseAfterLooking(2)};
    EXPECT_TRUE(button->onMouseDown({5, 5}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Slow", "Fast"}));
    EXPECT_EQ(checked, (std::vector<bool>{true, false}));
    EXPECT_EQ(value->getValue(), 70);
    EXPECT_FALSE(menu->getItem(0)->isChecked());   // the mark was only for the pop-up
}

TEST_F(MenuSwitches, WithoutTheMenusAMenuSwitchChoosesNothing)
{
    USwitchBase::setValueMenuHook(nullptr);
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    value->setValue(2);
    auto button = switchOver(value.get(), USwitchBase::kMenu);
    steps = {chooseAfterLooking(1)};
    EXPECT_TRUE(button->onMouseDown({5, 5}));
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(value->getValue(), 2);
}

} // namespace menuswitches_test
