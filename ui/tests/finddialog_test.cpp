// The find dialog's controller driven through its values: the history in the settings (newest
// first, no duplicates, 31 shown), the first search text, searching with the options, the built-in
// dialog, closing; and the command container's stepping and tooltips.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/menu.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "ui/control/ucontrol.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/ualerthandler.h"
#include "ui/draw/uiwizard.h"
#include "ui/menu/usystemmenu.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/text/ucommandcontainer.h"
#include "ui/text/ufindtextcontroller.h"
#include "ui/text/utexteditorview.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"

namespace finddialog_test {

namespace {

std::vector<std::string> itemsOf(const UStringListValue* list)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < list->countItems(); ++i)
        items.emplace_back(list->getItemText(i));
    return items;
}

std::string textOf(UValue* value)
{
    Orvantide::String text;
    value->toString(text);
    return text.getText() ? text.getText() : "";
}

// A settings set of its own per test, with a history of the given texts.
FDefaults* freshSettings(const char* name, const std::vector<std::string>& history)
{
    FDefaults* set = FDefaultPool::global().getDefaults(name, 0, true);
    auto list = Orvantide::IPtr<CmLinkedList>::adopt(new CmLinkedList);
    (void)list->setOwnership(CmContainer::kOwned);
    for (const std::string& text : history)
        (void)list->append(new CmString(text.c_str()));
    (void)set->setObject("FindHistory", Orvantide::IPtr<CmObject>::share(list.get()));
    (void)set->setInt("Match Case", 0);
    (void)set->setInt("Match Whole Word", 0);
    return set;
}

class FindWindow : public ::testing::Test {
protected:
    FindWindow() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Find";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 500, 300}, 0, "Text");
        EXPECT_TRUE(window->open());
        editor = new UTextEditorViewPlain(URect(0, 0, 400, 200), 0);
        EXPECT_TRUE(window->addView(editor));
        editor->setText("alpha beta Alpha alphabet\nbeta");
    }
    ~FindWindow() override { controller.setFocusView(nullptr); }
    // The dialog comes from the shipped skin only; its look goes to a scratch scheme.
    void SetUp() override
    {
        m_savedLook = UScheme::getTemporaryScheme();
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        UIViewBuilder::install();
        UIWizard& wizard = UIWizard::getInstance();
        ASSERT_TRUE(wizard.loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str())) << wizard.getErrorText();
        UISkinLoader::prepareAndNotify(wizard);
    }
    void TearDown() override
    {
        setDialogTemplates(nullptr);
        UIWizard::setTemplateBuildHook(nullptr);
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_savedLook);
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        (void)controller.processPendingMessage();
    }
    std::pair<int32_t, int32_t> selection() const
    {
        int32_t start = 0, end = 0;
        (void)editor->getSelection(&start, &end);
        return {start, end};
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    UTextEditorView* editor = nullptr;
    UScheme m_look;
    UScheme* m_savedLook = nullptr;
};

} // namespace

TEST_F(FindWindow, ShowsThirtyOneHistoryTextsNewestFirst)
{
    std::vector<std::string> history;
    for (int i = 0; i < 40; ++i)
        history.push_back("text " + std::to_string(i));
    freshSettings("FindTest.History", history);
    auto find = Orvantide::IPtr<UTextFindConroller>::adopt(new UTextFindConroller(editor, "FindTest.History"));
    const std::vector<std::string> shown = itemsOf(find->getHistoryValue());
    ASSERT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown.front(), "text 0");
    EXPECT_EQ(shown.back(), "text 30");
    EXPECT_EQ(textOf(find->findValue("findText")), "text 0") << "no selection: the newest history text";
}

TEST_F(FindWindow, TakesAShortSelectionAsTheSearchText)
{
    freshSettings("FindTest.Selection", {"older"});
    const std::string fifty(50, 'q');
    struct Case {
        std::string selected;
        std::string expected;
    };
    const Case cases[] = {
        {std::string(49, 'q'), std::string(49, 'q')},
        {fifty, "older"},   // 50 characters are too many
        {"", "older"},
    };
    for (const Case& c : cases) {
        editor->setText((c.selected + " tail").c_str());
        editor->setSelection(0, int32_t(c.selected.size()));
        auto find = Orvantide::IPtr<UTextFindConroller>::adopt(new UTextFindConroller(editor, "FindTest.Selection"));
        EXPECT_EQ(textOf(find->findValue("findText")), c.expected) << c.selected.size();
    }
}

TEST_F(FindWindow, SearchesWithTheOptionsAndKeepsTheHistoryFreeOfDuplicates)
{
    freshSettings("FindTest.Search", {"beta", "gamma"});
    auto find = Orvantide::IPtr<UTextFindConroller>::adopt(new UTextFindConroller(editor, "FindTest.Search"));
    auto* text = static_cast<UStringValue*>(find->findValue("findText"));
    editor->setCaret(1);
    text->setTextAndSend("alpha");
    EXPECT_EQ(selection(), std::make_pair(11, 16)) << "case ignored: \"Alpha\"";
    find->findValue("matchCase")->setValue(1);
    find->findValue("matchWholeWord")->setValue(1);
    editor->setCaret(1);
    find->findValue("findNext")->setValueAndSend(1);
    EXPECT_EQ(selection(), std::make_pair(0, 5)) << "whole word and case: wraps to the first \"alpha\"";

    text->setTextAndSend("beta");
    EXPECT_EQ(itemsOf(find->getHistoryValue()), (std::vector<std::string>{"beta", "alpha", "gamma"}));
    text->setTextAndSend("gamma");
    EXPECT_EQ(itemsOf(find->getHistoryValue()), (std::vector<std::string>{"gamma", "beta", "alpha"}));

    FMessage compare("ModelCompare");
    compare.setObjectArg("Model", editor);
    EXPECT_EQ(find->notify(compare), 1);
    compare.setObjectArg("Model", window.get());
    EXPECT_EQ(find->notify(compare), 0);
}

TEST_F(FindWindow, TheSkinsDialogClosesAndStoresHistoryAndOptions)
{
    FDefaults* set = freshSettings("FindTest.Close", {"one"});
    auto find = Orvantide::IPtr<UTextFindConroller>::adopt(new UTextFindConroller(editor, "FindTest.Close"));
    auto panel = find->openDialog(window.get(), nullptr);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(UIWizard::getOrCreate().hasTemplate("FindTextDialog"));
    EXPECT_EQ(panel->getName(), "FindTest.Close");
    EXPECT_EQ(controller.desktop().findWindowByController(find.get()), panel.get());
    UView* focus = panel->getFocusView();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(static_cast<UControl*>(focus)->getValueObject(), find->findValue("findText"))
        << "the search text takes the focus";

    static_cast<UStringValue*>(find->findValue("findText"))->setTextAndSend("beta");
    find->findValue("matchWholeWord")->setValue(1);
    find->findValue("close")->setValueAndSend(1);
    drain();
    EXPECT_FALSE(panel->isWindowOpen());
    auto* stored = static_cast<CmLinkedList*>(set->getObject("FindHistory", "CmLinkedList"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->count(), 2);
    EXPECT_STREQ(static_cast<CmString*>(stored->at(0))->getText(), "beta");
    EXPECT_EQ(set->getInt("Match Whole Word"), 1);
    EXPECT_EQ(set->getInt("Match Case"), 0);
}

// The history button beside the search text: the list shows the history with the field's text
// as current, lies below the field, and the chosen text goes into the field and is searched.
TEST_F(FindWindow, TheHistoryButtonPutsTheChosenTextIntoTheField)
{
    freshSettings("FindTest.HistoryButton", {"beta", "gamma", "alpha"});
    auto find = Orvantide::IPtr<UTextFindConroller>::adopt(new UTextFindConroller(editor, "FindTest.HistoryButton"));
    auto panel = find->openDialog(window.get(), nullptr);
    ASSERT_TRUE(panel);
    std::vector<UView*> buttons;
    panel->collectViews("UFindHistoryButton", buttons, true);
    ASSERT_EQ(buttons.size(), 1u);
    auto* button = static_cast<UFindHistoryButton*>(buttons.front());
    Orvantide::Point buttonOnScreen{0, 0};
    (void)button->localToScreen(buttonOnScreen);

    // Each time the list opens, the script reads it and picks a row (-1: Escape).
    int32_t pick = -1;
    std::vector<bool> current;
    platform::Rect listRect;
    USystemMenu::setTrackIdleHook([&] {
        platform::MenuTracker* tracker = USystemMenu::activeTracker();
        if (!tracker || tracker->end() != platform::MenuTracker::End::Open)
            return false;
        current.clear();
        for (const auto& entry : tracker->levelMenu(0)->entries)
            current.push_back(entry.checked);
        listRect = tracker->levelRect(0);
        platform::DisplayEvent event;
        if (pick < 0) {
            event.type = platform::EventType::KeyDown;
            event.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
            tracker->handleEvent(event);
            return true;
        }
        const platform::Rect row = tracker->entryRect(0, pick);
        event.mouse.screen = {row.x + row.width / 2, row.y + row.height / 2};
        event.mouse.button = platform::MouseButton::Left;
        for (const auto type : {platform::EventType::MouseMove, platform::EventType::MouseDown, platform::EventType::MouseUp}) {
            event.type = type;
            event.mouse.buttons = type == platform::EventType::MouseDown ? 1u : 0u;
            tracker->handleEvent(event);
        }
        return true;
    });

    pick = 2;
    EXPECT_EQ(button->openHistory(), 2);
    EXPECT_EQ(current, (std::vector<bool>{true, false, false})) << "the field's text is the current row";
    EXPECT_GE(listRect.y, buttonOnScreen.y + button->getHeight()) << "the list lies below the field";
    EXPECT_EQ(textOf(find->findValue("findText")), "alpha");
    EXPECT_EQ(itemsOf(find->getHistoryValue()), (std::vector<std::string>{"alpha", "beta", "gamma"}))
        << "the chosen text was searched and leads the history";
    EXPECT_EQ(selection().second - selection().first, 5) << "and found in the editor";

    pick = -1;
    EXPECT_EQ(button->openHistory(), -1);
    EXPECT_EQ(textOf(find->findValue("findText")), "alpha") << "Escape leaves the field as it was";

    find->getHistoryValue()->removeAllItems();
    pick = 0;
    EXPECT_EQ(button->openHistory(), -1) << "an empty history opens no list";
    USystemMenu::setTrackIdleHook(nullptr);
}

// --- the command container

TEST(CommandContainer, StepsValuesAndShowsCommandKeys)
{
    GCommandManager& manager = GCommandManager::instance();
    const UKeyCode modeKey{0, UKeyCode::kF1 + 7, UKeyCode::kCtrl | UKeyCode::kShift};
    ASSERT_NE(manager.addCommandWithKey("Mixer", "Next Mode", modeKey), nullptr);
    ASSERT_NE(manager.newCommand("Mixer", "Solo", nullptr, nullptr), nullptr);
    UCommandContainer commands;
    auto mode = Orvantide::IPtr<UValue>::adopt(new UIntValue);
    mode->setMin(0);
    mode->setMax(2);
    mode->setValue(1);
    auto solo = Orvantide::IPtr<UValue>::adopt(new UIntValue);
    commands.add(mode.get(), "Mixer", "Next Mode", 0);
    commands.add(solo.get(), "Mixer", "Solo", 0);

    EXPECT_TRUE(commands.stepCommand("Mixer", "Next Mode"));
    EXPECT_EQ(mode->getValue(), 2);
    EXPECT_TRUE(commands.stepCommand("Mixer", "Next Mode"));
    EXPECT_EQ(mode->getValue(), 0) << "past the maximum: the minimum";
    EXPECT_FALSE(commands.stepCommand("Mixer", "Missing"));

    UControl modeControl(URect(0, 0, 10, 10), "Mode", mode.get());
    UControl soloControl(URect(0, 0, 10, 10), "Solo", solo.get());
    Orvantide::String tip;
    ASSERT_TRUE(commands.commandToolTipText(&modeControl, &tip));
    EXPECT_EQ(std::string(tip.getText()).rfind("Mode    (", 0), 0u) << tip.getText();
    ASSERT_TRUE(commands.commandToolTipText(&soloControl, &tip));
    EXPECT_STREQ(tip.getText(), "Solo    !");

    // A value that fires a command takes the command's names and is not stepped.
    GCommand* fired = manager.findCommand("Mixer", "Solo");
    auto trigger = Orvantide::IPtr<UValue>::adopt(new UIntValue);
    trigger->setTarget(fired, 0, false);
    commands.add(trigger.get(), "Other", "Name", 0);
    int32_t flags = 0;
    EXPECT_EQ(commands.findByName("Other", "Name", &flags), nullptr);
    Orvantide::String category, name;
    ASSERT_TRUE(commands.findByValue(trigger.get(), &category, &name));
    EXPECT_STREQ(category.getText(), "Mixer");
    EXPECT_STREQ(name.getText(), "Solo");
    EXPECT_EQ(commands.findByName("Mixer", "Solo", &flags), solo.get()) << "the first entry of those names";
    trigger->setTarget(nullptr, 0, false);
    manager.removeCommand("Mixer", "Next Mode");
    manager.removeCommand("Mixer", "Solo");
}

} // namespace finddialog_test
