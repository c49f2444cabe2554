#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace menubar_test {

class RecordingArranger : public IWindowArranger {
public:
    void tile(bool horizontal) override { log.push_back(horizontal ? "tile horizontally" : "tile vertically"); }
    void cascade() override { log.push_back("cascade"); }
    void unmaximize(UWindow* window) override { log.push_back("unmaximize " + window->getTitle()); }
    void minimize(UWindow* window) override { log.push_back("minimize " + window->getTitle()); }
    void restore(UWindow* window) override { log.push_back("restore " + window->getTitle()); }
    void closeActive() override { log.push_back("close active"); }
    std::vector<std::string> log;
};

// A window that leaves the bar's Window menu when it closes.
class ListedWindow : public UWindow {
public:
    ListedWindow(UMenuBar* bar, const std::string& title, UWindow* owner = nullptr)
        : UWindow(platform::Rect{0, 0, 100, 100}, 0, title.c_str()), m_bar(bar)
    {
        if (owner)
            setOwner(owner);
    }
    bool close() override
    {
        ++closes;
        if (refuse)
            return false;
        m_bar->windowRemoved(this);
        return true;
    }
    int32_t closes = 0;
    bool refuse = false;

private:
    UMenuBar* m_bar;
};

class MenuBarTest : public ::testing::Test {
protected:
    MenuBarTest() : bar(new UMenuBar)
    {
        EXPECT_TRUE(bar->createWindowMenu());
        bar->setArranger(&arranger);
    }
    ~MenuBarTest() override
    {
        windows.clear();
        bar->releaseReference();
    }
    ListedWindow* open(const std::string& title, UWindow* owner = nullptr)
    {
        windows.push_back(std::make_unique<ListedWindow>(bar, title, owner));
        bar->windowAdded(windows.back().get());
        return windows.back().get();
    }
    std::vector<std::string> listedTitles() const
    {
        std::vector<std::string> titles;
        UWindowMenu* menu = bar->getWindowMenu();
        for (int32_t i = 0; i < menu->windowItemCount(); ++i)
            titles.push_back(menu->itemOf(menu->windowAt(i))->getTitle());
        return titles;
    }
    void choose(int32_t tag)
    {
        FMessage message("MenuSelect");
        message.setInt64Arg("Tag", tag);
        EXPECT_EQ(bar->notify(message), 1);
    }

    RecordingArranger arranger;
    UMenuBar* bar;
    std::vector<std::unique_ptr<ListedWindow>> windows;
};

TEST_F(MenuBarTest, WindowMenuHoldsTheFixedCommands)
{
    UWindowMenu* menu = bar->getWindowMenu();
    ASSERT_TRUE(menu);
    EXPECT_STREQ(menu->getClassName(), "UMenu");
    EXPECT_FALSE(bar->createWindowMenu());
    const int32_t tags[] = {-997, -998, -1000, -999, 0, -994, -993, -992, 0, -996};
    ASSERT_EQ(menu->fixedCount, 10);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(menu->getItem(i)->getTag(), tags[i]) << i;
        EXPECT_EQ(menu->getItem(i)->isSeparator(), tags[i] == 0) << i;
    }
    EXPECT_EQ(menu->getItem(0)->getTitle(), "Close");
    EXPECT_EQ(menu->getItem(9)->getTitle(), "Windows...");
}

TEST_F(MenuBarTest, TheEleventhWindowWaitsInTheOverflow)
{
    for (int32_t i = 1; i <= 12; ++i)
        open("W" + std::to_string(i));
    UWindowMenu* menu = bar->getWindowMenu();
    EXPECT_EQ(menu->windowItemCount(), 10);
    ASSERT_EQ(menu->overflow.size(), 2u);
    EXPECT_EQ(menu->overflow.front()->getTitle(), "W11");
    EXPECT_EQ(menu->getItem(menu->fixedCount)->isSeparator(), true);
    // A shown window closes: the first of the overflow takes its place.
    windows[2]->close();
    EXPECT_EQ(menu->windowItemCount(), 10);
    EXPECT_EQ(listedTitles().back(), "W11");
    ASSERT_EQ(menu->overflow.size(), 1u);
    // A window of the overflow closes: it simply leaves it.
    windows[11]->close();
    EXPECT_TRUE(menu->overflow.empty());
}

TEST_F(MenuBarTest, OwnedWindowsFollowTheirOwnerIndented)
{
    ListedWindow* a = open("A");
    open("B");
    ListedWindow* child = open("child", a);
    open("grandchild", child);
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"A", "  child", "    grandchild", "B"}));
    child->setTitle("renamed");
    bar->windowTitleChanged(child);
    EXPECT_EQ(listedTitles()[1], "  renamed");
}

TEST_F(MenuBarTest, CloseAllClosesEveryListedWindow)
{
    for (int32_t i = 1; i <= 12; ++i)
        open("W" + std::to_string(i));
    windows[4]->refuse = true;
    choose(UMenuBar::kCloseAll);
    UWindowMenu* menu = bar->getWindowMenu();
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"W5"}));
    EXPECT_TRUE(menu->overflow.empty());
    for (const auto& window : windows)
        EXPECT_EQ(window->closes, 1) << window->getTitle();
    windows[4]->refuse = false;
    windows[4]->close();
    EXPECT_EQ(menu->countItems(), menu->fixedCount);   // the separator went with the last item
}

TEST_F(MenuBarTest, ArrangeCommandsGoToTheDocumentArea)
{
    open("A");
    open("B");
    for (int32_t i = 3; i <= 11; ++i)
        open("W" + std::to_string(i));
    choose(UMenuBar::kTileHorizontally);
    choose(UMenuBar::kTileVertically);
    choose(UMenuBar::kCascade);
    choose(UMenuBar::kClose);
    EXPECT_EQ(arranger.log,
              (std::vector<std::string>{"tile horizontally", "tile vertically", "cascade", "close active"}));
    arranger.log.clear();
    choose(UMenuBar::kMinimizeAll);
    ASSERT_EQ(arranger.log.size(), 22u);   // ten listed and one in the overflow, each twice
    EXPECT_EQ(arranger.log[0], "unmaximize A");
    EXPECT_EQ(arranger.log[1], "minimize A");
    EXPECT_EQ(arranger.log[21], "minimize W11");
    arranger.log.clear();
    choose(UMenuBar::kRestoreAll);
    ASSERT_EQ(arranger.log.size(), 11u);
    EXPECT_EQ(arranger.log.back(), "restore W11");
}

TEST_F(MenuBarTest, AThousandWindows)
{
    for (int32_t i = 0; i < 1000; ++i)
        open("W" + std::to_string(i));
    EXPECT_EQ(bar->getWindowMenu()->windowItemCount(), 10);
    EXPECT_EQ(bar->getWindowMenu()->overflow.size(), 990u);
    choose(UMenuBar::kCloseAll);
    EXPECT_EQ(bar->getWindowMenu()->windowItemCount(), 0);
    EXPECT_TRUE(bar->getWindowMenu()->overflow.empty());
}

class Target : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("MenuSelect"))
            tags.push_back(message.getInt64Arg("Tag"));
        return 1;
    }
    std::vector<int64_t> tags;
};

TEST_F(MenuBarTest, CommandsAndKeysSelectItems)
{
    Target target;
    auto* file = new UMenu("File");
    UCommandMenuItem* save = file->addNewItem("Save", 4, &target);
    save->setKeyCommand(UKeyCode{0, UKeyCode::kLetterA + 18, UKeyCode::kCtrl});
    auto* sub = new UMenu("Export");
    UCommandMenuItem* midi = sub->addNewItem("MIDI", 7, &target);
    midi->setKeyCommand(UKeyCode{0, UKeyCode::kF1 + 4, 0});
    file->addItem(sub);
    ASSERT_TRUE(bar->addMenu(file));
    EXPECT_FALSE(bar->addMenu(file));

    // Not installed: commands do nothing.
    EXPECT_FALSE(bar->onCommand(nullptr, save->getCommandId()));
    bar->install(nullptr);
    int32_t control = 0;
    EXPECT_FALSE(bar->onCommand(&control, save->getCommandId()));   // a control's command
    EXPECT_TRUE(target.tags.empty());
    EXPECT_TRUE(bar->onCommand(nullptr, midi->getCommandId()));
    // The key as the keyboard gives it: character and key index.
    EXPECT_TRUE(bar->handleKey(UKeyCode{'s', UKeyCode::kLetterA + 18, UKeyCode::kCtrl}));
    EXPECT_FALSE(bar->handleKey(UKeyCode{'s', UKeyCode::kLetterA + 18, 0}));
    EXPECT_TRUE(bar->handleKey(UKeyCode{0, UKeyCode::kF1 + 4, 0}));
    EXPECT_EQ(target.tags, (std::vector<int64_t>{7, 4, 7}));
    bar->uninstall();
}

TEST(MenuBarModelOnly, TakesTheBareAltKey)
{
    auto* bar = new UMenuBar(UMenuBar::kNoSystemMenu);
    EXPECT_TRUE(bar->handleKey(UKeyCode{0, UKeyCode::kAltKey, UKeyCode::kAlt}));
    EXPECT_FALSE(bar->handleKey(UKeyCode{'x', 0, 0}));
    bar->releaseReference();
}

} // namespace menubar_test
