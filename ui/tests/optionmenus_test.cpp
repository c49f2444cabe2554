// Option menus: the three kinds of pop-up (a temporary menu over an integer range, a menu value's
// own menu, the pop-up list), what a choice writes, keys and the wheel, and the looks that change
// what is drawn. The pop-ups run the real menu engine under a headless display, scripted whenever
// the tracking loop has nothing to do.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/umenuvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/menu.h"
#include "ui/draw/udrawport.h"
#include "ui/menu/umenu.h"
#include "ui/control/uoptionmenu.h"
#include "ui/menu/usystemmenu.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

namespace optionmenus_test {

using Step = std::function<void(platform::MenuTracker&)>;

// Hears what a gesture sends: the value at each change sent to the target.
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

class OptionMenus : public ::testing::Test {
protected:
    OptionMenus() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Option menus";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        USystemMenu::setTrackIdleHook([this] {
            if (next >= steps.size())
                return false;
            steps[next++](*USystemMenu::activeTracker());
            return true;
        });
    }
    ~OptionMenus() override { USystemMenu::setTrackIdleHook(nullptr); }

    void press(uint8_t keyIndex)
    {
        platform::DisplayEvent e;
        e.type = platform::EventType::KeyDown;
        e.window = controller.getFrameWindow();
        e.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(e));
    }
    // Down `downs` times from nothing highlighted, then Return.
    Step choose(int32_t downs)
    {
        return [this, downs](platform::MenuTracker&) {
            for (int32_t i = 0; i < downs; ++i)
                press(UKeyCode::kDown);
            press(UKeyCode::kReturn);
        };
    }
    Step escape()
    {
        return [this](platform::MenuTracker&) { press(UKeyCode::kEscape); };
    }
    void script(std::vector<Step> s)
    {
        steps = std::move(s);
        next = 0;
    }
    static std::vector<bool> checks(const platform::MenuList& list)
    {
        std::vector<bool> out;
        for (const auto& entry : list.entries)
            out.push_back(entry.checked);
        return out;
    }
    static std::vector<std::string> texts(const platform::MenuList& list)
    {
        std::vector<std::string> out;
        for (const auto& entry : list.entries)
            out.push_back(entry.text);
        return out;
    }
    // An option menu over a value, held by the test.
    Orvantide::IPtr<UOptionMenu> over(UValue* value, uint32_t flags = UTextDisplay::kBordered)
    {
        return Orvantide::IPtr<UOptionMenu>::adopt(new UOptionMenu(URect(10, 10, 110, 30), flags, value, "", 80));
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::vector<Step> steps;
    size_t next = 0;
};

TEST_F(OptionMenus, AnIntegerRangeBecomesAMenuWithTheCurrentValueChecked)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    value->setValue(2);
    Target target;
    value->setTarget(&target, 7, false);
    auto control = over(value.get());
    std::vector<bool> seen;
    std::vector<std::string> titles;
    script({[&](platform::MenuTracker& tracker) {
        seen = checks(*tracker.levelMenu(0));
        titles = texts(*tracker.levelMenu(0));
        choose(1)(tracker);
    }});
    EXPECT_TRUE(control->onMouseDown({5, 5}));
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(titles, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(target.sent, (std::vector<int32_t>{0}));
    EXPECT_FALSE(control->isPressed());

    // Choosing the current entry again sends nothing.
    script({choose(1)});
    EXPECT_TRUE(control->onMouseDown({5, 5}));
    EXPECT_EQ(target.sent, (std::vector<int32_t>{0}));
}

struct TaggedMenu {
    TaggedMenu()
    {
        menu->addNewItem("Alpha", 10);
        auto* more = new UMenu("More");
        more->addNewItem("Beta", 20);
        more->addNewItem("Gamma", 30);
        menu->addItem(more);
    }
    ~TaggedMenu() { menu->releaseReference(); }
    UMenu* menu = new UMenu("Tagged");
};

TEST_F(OptionMenus, ATagInsideASubmenuOpensItsPathAndChoicesSetTags)
{
    TaggedMenu tagged;
    auto control = Orvantide::IPtr<UOptionMenu>::adopt(
        new UOptionMenu(URect(0, 0, 100, 20), UTextDisplay::kBordered, tagged.menu, "", 80, true));
    UMenuValue* value = control->getMenuValue();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getMin(), 10);
    EXPECT_EQ(value->getMax(), 30);
    value->setValue(30);
    std::string shown;
    control->getText(shown);
    EXPECT_EQ(shown, "Gamma");

    UMenuItem* gamma = tagged.menu->findItemByTag(30);
    bool checkedWhileOpen = false;
    std::vector<bool> defaults;
    script({[&](platform::MenuTracker& tracker) {
        checkedWhileOpen = gamma->isChecked();
        for (const auto& entry : tracker.levelMenu(0)->entries)
            defaults.push_back(entry.isDefault);
        escape()(tracker);
    }});
    EXPECT_TRUE(control->onMouseDown({1, 1}));
    EXPECT_TRUE(checkedWhileOpen);
    EXPECT_EQ(defaults, (std::vector<bool>{false, true}));   // "More" leads to the tag
    EXPECT_FALSE(gamma->isChecked());                        // the mark was only for the pop-up
    EXPECT_EQ(value->getValue(), 30);

    script({choose(1)});
    EXPECT_TRUE(control->onMouseDown({1, 1}));
    EXPECT_EQ(value->getValue(), 10);   // the tag of "Alpha", not its leaf index
}

TEST_F(OptionMenus, TheWheelStepsOverASeparatorEntry)
{
    const char* const choices[] = {"One", "~-~", "Two", nullptr};
    auto value = Orvantide::IPtr<UStringListValue>::adopt(new UStringListValue(choices));
    value->setValue(0);
    auto control = over(value.get());
    auto wheel = [&](int64_t distance, int64_t axis = 1) {
        FMessage message("Wheel");
        message.setInt64Arg("Axis", axis);
        message.setInt64Arg("Distance", distance);
        return control->notify(message);
    };
    EXPECT_EQ(wheel(-1), 1);
    EXPECT_EQ(value->getValue(), 2);   // up, past "~-~"
    EXPECT_EQ(wheel(1), 1);
    EXPECT_EQ(value->getValue(), 0);   // down, past it again
    EXPECT_EQ(wheel(-1, 2), 1);        // the horizontal axis is taken and ignored
    EXPECT_EQ(value->getValue(), 0);
}

TEST_F(OptionMenus, AMenuValueStepsOverSeparatorsAndShowsThemAsADash)
{
    auto* menu = new UMenu("Steps");
    menu->addNewItem("First", 1);
    menu->addSeparator();
    menu->addNewItem("Last", 3);
    auto value = Orvantide::IPtr<UMenuValue>::adopt(new UMenuValue(menu, false));
    menu->releaseReference();
    value->increment();
    EXPECT_EQ(value->getValue(), 2);
    value->decrement();
    EXPECT_EQ(value->getValue(), 0);
    value->setValue(1);
    Orvantide::String text;
    value->toString(text);
    EXPECT_STREQ(text.getText(), " - ");
}

TEST_F(OptionMenus, ListModeShowsARowPerIntegerWithTheCurrentRow)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(5, 9));
    value->setValue(7);
    Target target;
    value->setTarget(&target, 1, false);
    // With 0x40000 as well: a plain integer value still gets the list.
    for (uint32_t extra : {0u, uint32_t(UOptionMenu::kRefreshItems)}) {
        SCOPED_TRACE(extra);
        value->setValue(7);
        target.sent.clear();
        auto control = over(value.get(), uint32_t(UTextDisplay::kBordered) | UOptionMenu::kListMode | extra);
        std::vector<bool> seen;
        std::vector<std::string> titles;
        script({[&](platform::MenuTracker& tracker) {
            seen = checks(*tracker.levelMenu(0));
            titles = texts(*tracker.levelMenu(0));
            choose(1)(tracker);
        }});
        EXPECT_TRUE(control->onMouseDown({0, 0}));
        EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false}));
        EXPECT_EQ(titles, std::vector<std::string>(5));   // rows, drawn by the list, not menu items
        EXPECT_EQ(value->getValue(), 5);
        EXPECT_EQ(target.sent, (std::vector<int32_t>{5}));
    }
}

TEST_F(OptionMenus, AMenuValueWithRefreshedItemsPopsUpItsMenuInListMode)
{
    TaggedMenu tagged;
    auto control = Orvantide::IPtr<UOptionMenu>::adopt(new UOptionMenu(
        URect(0, 0, 100, 20), UOptionMenu::kListMode | UOptionMenu::kRefreshItems, tagged.menu, "", 80, false));
    std::vector<std::string> titles;
    script({[&](platform::MenuTracker& tracker) {
        titles = texts(*tracker.levelMenu(0));
        escape()(tracker);
    }});
    EXPECT_TRUE(control->onMouseDown({0, 0}));
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "More");
}

TEST_F(OptionMenus, ADisabledValueOpensNothingAndIgnoresKeysAndWheel)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    value->setValue(1);
    value->setEnabled(false);
    auto control = over(value.get());
    script({escape()});
    EXPECT_TRUE(control->onMouseDown({0, 0}));   // taken
    EXPECT_EQ(next, 0u);                         // but nothing tracked
    EXPECT_FALSE(control->keyDown(UKeyCode{0, UKeyCode::kDown, 0}));
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Axis", 1);
    wheel.setInt64Arg("Distance", -1);
    EXPECT_EQ(control->notify(wheel), 1);
    EXPECT_EQ(value->getValue(), 1);
}

TEST_F(OptionMenus, KeysStepWithinTheRange)
{
    struct Case {
        int32_t start;
        uint8_t key;
        uint8_t modifiers;
        uint32_t flags;
        bool taken;
        int32_t result;
    };
    const Case cases[] = {
        {0, UKeyCode::kUp, 0, 0, true, 0},                         // at the minimum
        {3, UKeyCode::kPageDown, 0, 0, true, 3},                   // at the maximum
        {2, UKeyCode::kHome, 0, 0, true, 0},
        {1, UKeyCode::kEnd, 0, 0, true, 3},
        {1, UKeyCode::kDown, 0, 0, true, 2},
        {1, UKeyCode::kPadSubtract, 0, 0, true, 0},
        {1, UKeyCode::kDown, UKeyCode::kShift, 0, false, 1},       // a modifier held
        {1, UKeyCode::kDown, 0, UOptionMenu::kFixedText, false, 1},
        {1, UKeyCode::kSpace, 0, 0, false, 1},                     // opens only when asked to
        {1, UKeyCode::kLeft, 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
        value->setValue(c.start);
        auto control = over(value.get(), c.flags);
        EXPECT_EQ(control->keyDown(UKeyCode{0, c.key, c.modifiers}), c.taken) << int(c.key);
        EXPECT_EQ(value->getValue(), c.result) << int(c.key);
    }
}

TEST_F(OptionMenus, FixedTextShowsTheMenuTitleWhateverTheValue)
{
    TaggedMenu tagged;
    auto control = Orvantide::IPtr<UOptionMenu>::adopt(
        new UOptionMenu(URect(0, 0, 100, 20), UOptionMenu::kFixedText, tagged.menu, "", 80, true));
    for (int32_t tag : {10, 30}) {
        control->getValueObject()->setValue(tag);
        std::string shown;
        control->getText(shown);
        EXPECT_EQ(shown, "Tagged");
    }
}

TEST_F(OptionMenus, AtTheMinimumFlag800000DrawsOnlyTheBackground)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    auto control = over(value.get(), UOptionMenu::kEmptyAtMinimum);
    const int32_t width = control->getWidth();
    const int32_t height = control->getHeight();
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    auto render = [&] {
        platform::Surface surface(width, height);
        UDrawPort port(surface);
        control->draw(port, {0, 0, width, height});
        int32_t differing = 0;
        const platform::Color background = udraw::toPlatform(control->getBackgroundBrush().color);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                differing += (surface.pixel(x, y) | 0xff000000u) != (background | 0xff000000u) ? 1 : 0;
        return differing;
    };
    EXPECT_EQ(render(), 0);   // an empty field
    value->setValue(3);
    EXPECT_GT(render(), 0);   // the text "3"
}

TEST_F(OptionMenus, TheArrowAreaComesOutOfTheContentUnlessAsked)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    auto withArrow = over(value.get(), 0);
    auto without = over(value.get(), UOptionMenu::kNoArrow);
    auto button = over(value.get(), UOptionMenu::kButtonLook);
    EXPECT_EQ(without->getWidth() - withArrow->getWidth(), UOptionMenu::kArrowWidth);
    EXPECT_EQ(button->getBounds(), URect(0, 0, 100, 20));   // the whole frame
}

TEST_F(OptionMenus, SetMenuKeepsTheTargetAndTag)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 3));
    Target target;
    value->setTarget(&target, 42, false);
    auto control = over(value.get());
    EXPECT_EQ(control->getMenu(), nullptr);
    TaggedMenu tagged;
    control->setMenu(tagged.menu);
    EXPECT_EQ(control->getMenu(), tagged.menu);
    EXPECT_EQ(control->getValueObject()->getTarget(), &target);
    EXPECT_EQ(control->getValueObject()->getTag(), 42);
    EXPECT_FALSE(control->getMenuValue()->isTagMode());
    EXPECT_EQ(control->getValueObject()->getMax(), 2);   // three leaves
}

TEST_F(OptionMenus, AMenuValueBehindAProxyIsFound)
{
    TaggedMenu tagged;
    auto menuValue = Orvantide::IPtr<UMenuValue>::adopt(new UMenuValue(tagged.menu, true));
    auto proxy = Orvantide::IPtr<UValueProxy>::adopt(new UValueProxy(menuValue.get()));
    auto control = over(proxy.get());
    EXPECT_EQ(control->getMenuValue(), menuValue.get());
    EXPECT_EQ(control->getMenu(), tagged.menu);
}

TEST_F(OptionMenus, AHugeRangeOpensNothing)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    auto control = over(value.get());
    script({escape()});
    EXPECT_TRUE(control->onMouseDown({0, 0}));
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(UOptionMenu::popupValueMenu({0, 0}, value.get(), false, false), -1);
}

} // namespace optionmenus_test
