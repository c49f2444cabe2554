#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/text/ulanguageinfo.h"
#include "ui/menu/umenu.h"
#include "ui/menu/umenuitempainter.h"
#include "ui/menu/usystemmenu.h"

namespace menus_test {

// Answers "MenuCanSelect" with a fixed value and records "MenuSelect" tags.
class AnsweringTarget : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("MenuCanSelect"))
            return answer;
        if (message.hasName("MenuSelect"))
            selected.push_back(message.getInt64Arg("Tag"));
        return 1;
    }
    int32_t answer = 1;
    std::vector<int64_t> selected;
};

struct MenuHolder {
    explicit MenuHolder(const char* title = "Menu") : menu(new UMenu(title)) {}
    ~MenuHolder() { menu->releaseReference(); }
    UMenu* operator->() const { return menu; }
    UMenu* menu;
};

TEST(MenuTitles, CutAtMoreThanAHundredCharacters)
{
    struct Case {
        size_t length;
        size_t stored;
        bool dots;
    };
    const Case cases[] = {{100, 100, false}, {101, 99, true}, {200, 99, true}, {0, 0, false}};
    for (const auto& c : cases) {
        const std::string title(c.length, 'a');
        MenuHolder menu;
        UCommandMenuItem* item = menu->addNewItem(title.c_str());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->getTitle().size(), c.stored) << c.length;
        EXPECT_EQ(item->getTitle().size() >= 3 && item->getTitle().substr(item->getTitle().size() - 3) == "...", c.dots);
    }
    MenuHolder menu;
    EXPECT_EQ(menu->addNewItem(nullptr), nullptr);
    EXPECT_EQ(menu->countItems(), 0);
}

TEST(MenuMnemonics, FirstUnusedLetterAndItsMark)
{
    MenuHolder menu;
    UCommandMenuItem* file = menu->addNewItem("File");
    UCommandMenuItem* find = menu->addNewItem("Find");
    UCommandMenuItem* drag = menu->addNewItem("Drag & Drop");
    UCommandMenuItem* twice = menu->addNewItem("&&");
    menu->assignMnemonics();
    EXPECT_EQ(file->getMnemonic(), 'F');
    EXPECT_EQ(find->getMnemonic(), 'i');
    EXPECT_EQ(drag->getMnemonic(), 'D');
    EXPECT_EQ(twice->getMnemonic(), 0);
    EXPECT_EQ(file->getDisplayText(), "&File");
    EXPECT_EQ(find->getDisplayText(), "F&ind");
    // A literal "&" stays a plain "&": only the mnemonic is marked.
    EXPECT_EQ(drag->getDisplayText(), "&Drag && Drop");
    EXPECT_EQ(platform::menuShownText(drag->getDisplayText()), "Drag & Drop");
    EXPECT_EQ(platform::menuShownText(twice->getDisplayText()), "&&");

    // A mnemonic that does not occur in the title shows no mark.
    UCommandMenuItem* other = menu->addNewItem("xyz");
    other->setMnemonic('Q');
    EXPECT_EQ(other->getDisplayText(), "xyz");
}

TEST(MenuMnemonics, JapaneseUsesUpperCaseInParentheses)
{
    const int32_t saved = ULanguageInfo::getLanguage();
    ULanguageInfo::setLanguage(ULanguageInfo::findCode("jp"));
    ASSERT_TRUE(ULanguageInfo::isDoubleByteLanguage(ULanguageInfo::getLanguage()));
    {
        MenuHolder menu;
        UCommandMenuItem* file = menu->addNewItem("File");
        UCommandMenuItem* find = menu->addNewItem("Find");
        menu->assignMnemonics();
        EXPECT_EQ(file->getMnemonic(), 'F');
        EXPECT_EQ(find->getMnemonic(), 'I');
        EXPECT_EQ(file->getDisplayText(), "File(&F)");
        EXPECT_EQ(find->getDisplayText(), "Find(&I)");
    }
    ULanguageInfo::setLanguage(saved);
}

TEST(MenuItems, KeyCommandTextFollowsATab)
{
    MenuHolder menu;
    UCommandMenuItem* save = menu->addNewItem("Save");
    save->setKeyCommand(UKeyCode{'S', 0, UKeyCode::kCtrl});
    UKeyCode key;
    ASSERT_TRUE(save->getKeyCommand(key));
    const std::string text = save->getDisplayText();
    const UKeyCode ctrlS{'S', 0, UKeyCode::kCtrl};
    EXPECT_EQ(text, "Save\t" + ctrlS.toText());
    EXPECT_NE(text.find("+S"), std::string::npos);
    EXPECT_FALSE(menu->addNewItem("Plain")->getKeyCommand(key));
}

TEST(MenuItems, CanSelectAnswers)
{
    struct Case {
        int32_t answer;
        bool enabledBefore;
        bool enabledAfter;
    };
    const Case cases[] = {{1, false, true}, {100, false, false}, {100, true, true}, {0, true, false}, {-1, true, false}};
    for (const auto& c : cases) {
        AnsweringTarget target;
        target.answer = c.answer;
        MenuHolder menu;
        UCommandMenuItem* item = menu->addNewItem("Item", 5, &target);
        item->setFlags(UMenuItem::kEnabled, c.enabledBefore);
        (void)menu->canSelect();
        EXPECT_EQ(item->isEnabled(), c.enabledAfter) << c.answer;
    }
    MenuHolder menu;
    UCommandMenuItem* orphan = menu->addNewItem("No target");
    (void)menu->canSelect();
    EXPECT_FALSE(orphan->isEnabled());
}

TEST(MenuTidy, HidesSeparatorsThatSeparateNothing)
{
    MenuHolder menu;
    UCommandMenuItem* lead = menu->addSeparator();
    UCommandMenuItem* a = menu->addNewItem("A");
    UCommandMenuItem* s1 = menu->addSeparator();
    UCommandMenuItem* s2 = menu->addSeparator();
    UCommandMenuItem* b = menu->addNewItem("B");
    UCommandMenuItem* tail = menu->addSeparator();
    menu->tidy();
    EXPECT_TRUE(lead->isHidden());
    EXPECT_FALSE(s1->isHidden());
    EXPECT_TRUE(s2->isHidden());
    EXPECT_TRUE(tail->isHidden());
    // With B hidden, the separator before it trails and goes too.
    b->setHidden(true);
    menu->tidy();
    EXPECT_TRUE(s1->isHidden());
    (void)a;

    // A submenu of separators only is hidden, and stays hidden when it gains leaves.
    auto* sub = new UMenu("Sub");
    sub->addSeparator();
    ASSERT_TRUE(menu->addItem(sub));
    menu->tidy();
    EXPECT_TRUE(sub->isHidden());
    sub->addNewItem("Leaf");
    menu->tidy();
    EXPECT_TRUE(sub->isHidden());
    sub->setHidden(false);
    EXPECT_FALSE(sub->isHidden());
}

TEST(MenuTree, LeavesTagsAndIdentifiers)
{
    MenuHolder menu;
    menu->addNewItem("One", 1);
    auto* sub = new UMenu("Sub");
    sub->addNewItem("Two", 2);
    auto* deeper = new UMenu("Deeper");
    deeper->addNewItem("Three", 3);
    sub->addItem(deeper);
    menu->addItem(sub);
    menu->addNewItem("Four", 4);
    EXPECT_EQ(menu->leafCount(), 4);
    EXPECT_EQ(menu->countAll(), 3 + 2 + 1);
    EXPECT_EQ(menu->leafAt(2)->getTitle(), "Three");
    EXPECT_EQ(menu->leafIndex(menu->findItemByTag(4)), 3);
    EXPECT_EQ(menu->findItemByTag(3)->getTitle(), "Three");
    EXPECT_EQ(menu->findItemById(menu->findItemByTag(3)->getCommandId()), menu->findItemByTag(3));
    EXPECT_GE(menu->findItemByTag(3)->getCommandId(), 100);
    std::string path;
    EXPECT_FALSE(menu->findItemByTag(3)->getPath(path));
    EXPECT_EQ(path, "/MainMenu/Menu/Sub/Deeper/Three");
}

TEST(MenuBadInput, RefusesCyclesAndSecondParents)
{
    MenuHolder menu;
    auto* sub = new UMenu("Sub");
    ASSERT_TRUE(menu->addItem(sub));
    EXPECT_EQ(menu->addItem(menu.menu), nullptr);   // itself
    EXPECT_EQ(sub->addItem(menu.menu), nullptr);    // a menu above
    EXPECT_EQ(menu->addItem(sub), nullptr);         // already in a menu
    EXPECT_EQ(menu->countItems(), 1);
    EXPECT_EQ(sub->countItems(), 0);
}

TEST(MenuBadInput, FiveThousandItemsBuildAndBreakIntoColumns)
{
    MenuHolder menu;
    for (int32_t i = 0; i < 5000; ++i)
        ASSERT_TRUE(menu->addNewItem(("Item " + std::to_string(i)).c_str(), i));
    menu->attach();
    ASSERT_TRUE(menu->isBuilt());
    EXPECT_EQ(menu->getSystemMenu()->count(), 5000);
    int32_t breaks = 0;
    for (const auto& entry : menu->getSystemMenu()->list().entries)
        breaks += entry.columnBreak ? 1 : 0;
    if (USystemMenu::workAreaHeight() < 5000 * 10) {
        EXPECT_GT(breaks, 0);
    }
    // Every column's measured height fits the work area.
    int32_t running = 0;
    UMenuItemPainter painter;
    for (const auto& entry : menu->getSystemMenu()->list().entries) {
        if (entry.columnBreak)
            running = 0;
        running += painter.measureEntry(entry).height;
        EXPECT_LE(running, USystemMenu::workAreaHeight());
    }
    menu->detach();
    EXPECT_FALSE(menu->getItem(0)->isInserted());
}

} // namespace menus_test
