#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/menu.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/menu/usystemmenu.h"
#include "ui/window/ucontroller.h"

namespace menutracking_test {

class Target : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("MenuCanSelect"))
            return 1;
        if (message.hasName("MenuSelect"))
            tags.push_back(message.getInt64Arg("Tag"));
        return 1;
    }
    std::vector<int64_t> tags;
};

// A frame under a headless display; the tracking loop runs `steps` one by one whenever no
// event waits, each seeing the tracker of the menu that is open.
class MenuTracking : public ::testing::Test {
protected:
    MenuTracking() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Menus";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        USystemMenu::setTrackIdleHook([this] {
            if (next >= steps.size())
                return false;
            steps[next++](*USystemMenu::activeTracker());
            return true;
        });
        menu = new UMenu("Menu");
        menu->addNewItem("Alpha", 1, &target);
        menu->addSeparator();
        menu->addNewItem("Beta", 2, &target);
        auto* sub = new UMenu("Sub");
        sub->addNewItem("Gamma", 3, &target);
        auto* deeper = new UMenu("Deeper");
        deeper->addNewItem("Delta", 4, &target);
        sub->addItem(deeper);
        menu->addItem(sub);
    }
    ~MenuTracking() override
    {
        USystemMenu::setTrackIdleHook(nullptr);
        menu->releaseReference();
    }
    void press(uint8_t keyIndex, uint8_t character = 0, uint8_t modifiers = 0)
    {
        platform::DisplayEvent e;
        e.type = platform::EventType::KeyDown;
        e.window = controller.getFrameWindow();
        e.key.record = UKeyCode{character, keyIndex, modifiers};
        ASSERT_TRUE(display.injectEvent(e));
    }
    void script(std::vector<std::function<void(platform::MenuTracker&)>> s)
    {
        steps = std::move(s);
        next = 0;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    Target target;
    UMenu* menu = nullptr;
    std::vector<std::function<void(platform::MenuTracker&)>> steps;
    size_t next = 0;
};

TEST_F(MenuTracking, ReturnChoosesAndSelectsOnce)
{
    script({[&](platform::MenuTracker&) {
        press(UKeyCode::kDown);
        press(UKeyCode::kDown);
        press(UKeyCode::kReturn);
    }});
    int32_t tag = 0;
    EXPECT_EQ(menu->popup({50, 50}, -1, &tag), 2);   // the separator counts as a leaf
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(target.tags, (std::vector<int64_t>{2}));
    EXPECT_FALSE(menu->isBuilt());
}

TEST_F(MenuTracking, NothingChosenAnswersMinusOneAndAnOutItemIsNotSelected)
{
    script({[&](platform::MenuTracker&) { press(UKeyCode::kEscape); }});
    EXPECT_EQ(menu->popup({50, 50}), -1);
    EXPECT_TRUE(target.tags.empty());

    script({[&](platform::MenuTracker&) {
        press(UKeyCode::kDown);
        press(UKeyCode::kReturn);
    }});
    UMenuItem* out = nullptr;
    EXPECT_EQ(menu->popup({50, 50}, -1, nullptr, UMenu::kNoTagToOpen, &out), 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->getTitle(), "Alpha");
    EXPECT_TRUE(target.tags.empty());
}

TEST_F(MenuTracking, TagToOpenMarksThePathAsDefaultItems)
{
    std::vector<bool> defaults;
    script({[&](platform::MenuTracker& tracker) {
        for (const auto& entry : tracker.levelMenu(0)->entries)
            defaults.push_back(entry.isDefault);
        const platform::MenuList* sub = tracker.levelMenu(0)->entries[3].submenu;
        defaults.push_back(sub->entries[1].isDefault);
        press(UKeyCode::kEscape);
    }});
    EXPECT_EQ(menu->popup({50, 50}, -1, nullptr, 4), -1);
    EXPECT_EQ(defaults, (std::vector<bool>{false, false, false, true, true}));

    defaults.clear();
    EXPECT_EQ(menu->popup({50, 50}, -1, nullptr, UMenu::kNoTagToOpen), -1);   // script ended: nothing
}

TEST_F(MenuTracking, APopupWhileAnotherTracksIsRefused)
{
    int32_t nested = 0;
    UMenu* other = new UMenu("Other");
    other->addNewItem("Item", 9, &target);
    script({[&](platform::MenuTracker&) {
        nested = other->popup({10, 10});
        press(UKeyCode::kEscape);
    }});
    EXPECT_EQ(menu->popup({50, 50}), -1);
    EXPECT_EQ(nested, -1);
    other->releaseReference();
}

TEST_F(MenuTracking, MenuBarKeysSelectMoveAndOpen)
{
    auto* bar = new UMenuBar;
    auto* file = new UMenu("File");
    file->addNewItem("New", 1, &target);
    auto* edit = new UMenu("Edit");
    edit->addNewItem("Undo", 2, &target);
    bar->addMenu(file);
    bar->addMenu(edit);
    ASSERT_TRUE(controller.setMenuBar(bar));
    bar->releaseReference();

    EXPECT_TRUE(controller.keyDown(UKeyCode{0, UKeyCode::kAltKey, UKeyCode::kAlt}));
    EXPECT_EQ(bar->selectedMenu(), 0);
    EXPECT_TRUE(controller.keyDown(UKeyCode{0, UKeyCode::kRight, 0}));
    EXPECT_EQ(bar->selectedMenu(), 1);
    EXPECT_TRUE(controller.keyDown(UKeyCode{0, UKeyCode::kRight, 0}));
    EXPECT_EQ(bar->selectedMenu(), 0);
    EXPECT_TRUE(controller.keyDown(UKeyCode{0, UKeyCode::kEscape, 0}));
    EXPECT_EQ(bar->selectedMenu(), -1);
    EXPECT_TRUE(controller.keyDown(UKeyCode{0, UKeyCode::kF1 + 9, 0}));
    EXPECT_EQ(bar->selectedMenu(), 0);
    EXPECT_TRUE(controller.keyDown(UKeyCode{0, UKeyCode::kF1 + 9, 0}));
    EXPECT_EQ(bar->selectedMenu(), -1);

    // Alt+E opens Edit; Left inside it moves to File; Return chooses New.
    std::vector<const platform::MenuList*> opened;
    script({[&](platform::MenuTracker& tracker) {
                opened.push_back(tracker.levelMenu(0));
                press(UKeyCode::kLeft);
            },
            [&](platform::MenuTracker& tracker) {
                opened.push_back(tracker.levelMenu(0));
                press(UKeyCode::kDown);
                press(UKeyCode::kReturn);
            }});
    EXPECT_TRUE(controller.keyDown(UKeyCode{'e', UKeyCode::kLetterA + 4, UKeyCode::kAlt}));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]->entries.front().text, "&Undo");
    EXPECT_EQ(opened[1]->entries.front().text, "&New");
    EXPECT_EQ(target.tags, (std::vector<int64_t>{1}));
    EXPECT_EQ(bar->selectedMenu(), -1);
}

TEST_F(MenuTracking, AClickOnATitleOpensItsMenu)
{
    auto* bar = new UMenuBar;
    auto* file = new UMenu("File");
    file->addNewItem("New", 1, &target);
    bar->addMenu(file);
    ASSERT_TRUE(controller.setMenuBar(bar));
    bar->releaseReference();
    const auto titles = bar->titleRects({0, 0, 800, controller.stripHeight()});
    ASSERT_EQ(titles.size(), 1u);
    const platform::Rect frame = display.windowRect(controller.getFrameWindow());
    std::string seen;
    script({[&](platform::MenuTracker& tracker) {
        seen = tracker.levelMenu(0)->entries.front().text;
        // Down there, and a click on the item.
        const platform::Rect item = tracker.entryRect(0, 0);
        platform::DisplayEvent e;
        e.window = controller.getFrameWindow();
        e.mouse.screen = {item.x + 5, item.y + 5};
        e.mouse.position = {e.mouse.screen.x - frame.x, e.mouse.screen.y - frame.y};
        e.mouse.button = platform::MouseButton::Left;
        for (auto type : {platform::EventType::MouseMove, platform::EventType::MouseDown, platform::EventType::MouseUp}) {
            e.type = type;
            ASSERT_TRUE(display.injectEvent(e));
        }
    }});
    platform::DisplayEvent click;
    click.type = platform::EventType::MouseDown;
    click.window = controller.getFrameWindow();
    click.mouse.button = platform::MouseButton::Left;
    click.mouse.position = {titles[0].second.x + 3, 3};
    click.mouse.screen = {frame.x + click.mouse.position.x, frame.y + 3};
    ASSERT_TRUE(display.injectEvent(click));
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    EXPECT_EQ(seen, "&New");
    EXPECT_EQ(target.tags, (std::vector<int64_t>{1}));
}

} // namespace menutracking_test
