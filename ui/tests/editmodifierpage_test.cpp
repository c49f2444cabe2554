// The edit-modifier preference page: when the page comes into being, the settings file both ways
// (stored texts, colliding words, hostile files), the working copy with apply and reset, the editor
// view's layout, the overwrite question answered by scripted keys, the modifier display; and the
// least table, separator, preference manager and update lock the page is built from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/message/fmessenger.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/tests/tempfolder.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/lists/geditmodifierpreference.h"
#include "ui/lists/geditmodifierview.h"
#include "ui/dialog/ualert.h"
#include "ui/lists/ustringlist.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/gpreference.h"
#include "ui/view/gpreferencemanager.h"
#include "ui/view/useparatorview.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"
#include "ui/window/windowupdatelock.h"

namespace editmodifierpage_test {

namespace {

struct Registration {
    const char* group;
    const char* action;
    int32_t word;
};

// The application's groups and two initialisers' groups, in registration order.
const Registration kDefaults[] = {
    {"Drag & Drop", "Copy", 2},           {"Drag & Drop", "Shared Copy", 3},
    {"Drag & Drop", "Constraint Direction", 4},
    {"Select Tool", "Split Event", 2},    {"Select Tool", "Slip Event", 6},
    {"Select Tool", "Edit Velocity", 5},  {"Range Tool", "Exclude Row", 4},
    {"Range Tool", "Select Full Vertical", 5},
    {"Trim Tool", "Trim Start", 2},       {"Trim Tool", "Constrain Direction", 4},
};

void registerDefaults(GEditModifierPool& pool)
{
    for (const Registration& r : kDefaults)
        pool.findOrAddGroup(r.group).setModifiers(r.action, r.word);
}

int32_t liveWord(const char* group, const char* action)
{
    return GEditModifierPool::live().getModifiers(group, action);
}

// The live pool emptied, the settings folder a temporary one; everything put back afterwards.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = Orvantide::IPtr<GEditModifierPool>::adopt(new GEditModifierPool(GEditModifierPool::live()));
        GEditModifierPool::live().removeAllGroups();
        GEditModifierPool::releaseDefaults();
        GEditModifierPool::enablePreference(false);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadConfig = old != nullptr;
        m_oldConfig = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        GEditModifierPool::enablePreference(false);
        GEditModifierPool::releaseDefaults();
        GEditModifierPool& live = GEditModifierPool::live();
        live.removeAllGroups();
        for (int32_t i = 0; i < m_saved->countGroups(); ++i)
            (void)live.addGroup(static_cast<GEditModifiers*>(m_saved->getGroup(i)->clone()));
    }
    // Writes the settings file from group -> (action, text) entries.
    static void writeFile(const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& groups)
    {
        FAttributes root;
        for (const auto& [group, actions] : groups) {
            auto* set = new FAttributes;
            for (const auto& [action, text] : actions)
                set->setText(action.c_str(), text.c_str());
            (void)root.setObject(group.c_str(), Orvantide::IPtr<CmObject>::adopt(set));
        }
        ASSERT_TRUE(saveSettingsAttributes(GEditModifierPreference::kFileName, GEditModifierPreference::kFileKey, root, false));
    }
    static std::string readRawFile()
    {
        std::ifstream in(settingsFilePath(GEditModifierPreference::kFileName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeRawFile(const std::string& bytes)
    {
        std::ofstream out(settingsFilePath(GEditModifierPreference::kFileName), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    TempFolder m_folder;
    Orvantide::IPtr<GEditModifierPool> m_saved;
    std::string m_oldConfig;
    bool m_hadConfig = false;
};

// Pages made by the pool land in this manager.
class PageWithManager : public PageTest {
protected:
    GPreferenceManager manager;
};

// A running window system, for the alerts the editor asks.
class EditorTest : public PageTest {
protected:
    static constexpr int64_t kMs = 1000000;

    EditorTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "EditModifierPage";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    void SetUp() override
    {
        PageTest::SetUp();
        registerDefaults(GEditModifierPool::live());
        page = Orvantide::IPtr<GEditModifierPreference>::adopt(new GEditModifierPreference);
        view = Orvantide::IPtr<UView>::adopt(page->createView(URect(0, 0, 500, 300)));
        editor = static_cast<GEditModifierView*>(view.get());
    }
    void TearDown() override
    {
        FMessenger::instance()->cancelPosted(&alertStep);
        page->closeView();
        view = nullptr;
        page = nullptr;
        PageTest::TearDown();
    }
    void pressKey(uint8_t keyIndex)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(event));
    }
    // The next alert shown records its texts and is answered with that button (1 or 2).
    void answerNextAlert(int32_t button)
    {
        alertStep.action = [this, button] {
            auto* alert = static_cast<UAlert*>(controller.desktop().front(UDesktop::kModal));
            ASSERT_NE(alert, nullptr);
            ++asked;
            askedMessage = alert->message();
            askedButtons.clear();
            for (const UTextButton* shown : alert->buttons())
                askedButtons.push_back(shown->title());
            alert->buttons()[size_t(button - 1)]->getValueObject()->setValueAndSend(100);
        };
        FMessenger::instance()->post(&alertStep, new FMessage("Step"));
        display.postWakeup();
    }
    void assignAnswering(int32_t word, int32_t button)
    {
        answerNextAlert(button);
        editor->assignModifiers(word);
        FMessenger::instance()->cancelPosted(&alertStep);
    }
    void showGroup(const char* name)
    {
        UStringList* list = editor->getCategoryList();
        for (int32_t row = 0; row < list->getCount(); ++row)
            if (list->getString(row) == name) {
                list->setSelection(row);
                list->getSelection()->sendChange();
            }
        ASSERT_NE(editor->getGroup(), nullptr);
        ASSERT_EQ(editor->getGroup()->getName(), name);
    }
    void selectAction(const char* action)
    {
        GEditModifiers* group = editor->getGroup();
        for (int32_t row = 0; row < group->countActions(); ++row)
            if (std::string(group->getActionName(row)) == action)
                editor->getTable()->selectRow(row);
    }
    int32_t copyWord(const char* group, const char* action) const
    {
        return page->getWorkingCopy()->getModifiers(group, action);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    struct AlertStep : CmObject {
        std::function<void()> action;
        int32_t notify(FMessage&) override
        {
            auto run = action;
            run();
            return 1;
        }
    } alertStep;
    int32_t asked = 0;
    std::string askedMessage;
    std::vector<std::string> askedButtons;
    Orvantide::IPtr<GEditModifierPreference> page;
    Orvantide::IPtr<UView> view;
    GEditModifierView* editor = nullptr;
};

} // namespace

// --- when the page comes into being

TEST_F(PageWithManager, TheFirstGroupAfterTheEnableFlagMakesThePageOnce)
{
    GEditModifierPool::enablePreference();
    GEditModifierPool::live().findOrAddGroup("Drag & Drop").setModifiers("Copy", 2);
    GEditModifierPool::live().findOrAddGroup("Select Tool").setModifiers("Split Event", 2);
    ASSERT_EQ(manager.countPreferences(), 1);
    GPreference* page = manager.getPreference(0);
    EXPECT_TRUE(page->isA("GEditModifierPreference"));
    EXPECT_TRUE(page->isA("GPreference"));
    EXPECT_EQ(manager.getPagePath(0), "Editing");
    EXPECT_EQ(manager.getOwner(0), nullptr);
    EXPECT_STREQ(page->getName().getText(), "Tool Modifiers");
    EXPECT_EQ(manager.findPreference("Edit Modifiers"), page);

    // A copy of the pool, however empty, never makes a page.
    GEditModifierPool copy;
    copy.findOrAddGroup("Size Objects").setModifiers("Repeat Event", 2);
    EXPECT_EQ(manager.countPreferences(), 1);
}

TEST_F(PageTest, NoPageWithoutTheFlagOrTheManager)
{
    {
        GPreferenceManager manager;
        GEditModifierPool::live().findOrAddGroup("Controls").setModifiers("Reset to Default Value", 4);
        GEditModifierPool::enablePreference();
        GEditModifierPool::live().findOrAddGroup("Drag & Drop").setModifiers("Copy", 2);
        EXPECT_EQ(manager.countPreferences(), 0) << "the first group came before the flag";
    }
    GEditModifierPool::live().removeAllGroups();
    ASSERT_EQ(GPreferenceManager::instance(), nullptr);
    GEditModifierPool::live().findOrAddGroup("Drag & Drop").setModifiers("Copy", 2);
    GPreferenceManager late;
    GEditModifierPool::live().findOrAddGroup("Select Tool").setModifiers("Split Event", 2);
    EXPECT_EQ(late.countPreferences(), 0);
}

// --- the settings file

TEST_F(PageTest, TheSettingsFileRoundTrips)
{
    registerDefaults(GEditModifierPool::live());
    GEditModifierPreference page;
    EXPECT_FALSE(page.loadFromFile()) << "no file yet";
    EXPECT_EQ(liveWord("Drag & Drop", "Copy"), 2);

    GEditModifierPool::live().findGroup("Select Tool")->setModifiers("Split Event", 9);
    GEditModifierPool::live().findGroup("Range Tool")->setModifiers("Exclude Row", 0);
    ASSERT_TRUE(page.saveToFile());
    FAttributes stored;
    ASSERT_TRUE(loadSettingsAttributes("Edit Modifiers", "EditModifiers", stored));
    const FAttributes* select = stored.getAttributes("Select Tool");
    ASSERT_NE(select, nullptr);
    EXPECT_STREQ(select->getText("Split Event"), "Shift+Meta");
    EXPECT_STREQ(select->getText("Slip Event"), "Ctrl+Alt");
    EXPECT_STREQ(stored.getAttributes("Range Tool")->getText("Exclude Row"), "none");

    GEditModifierPool::live().removeAllGroups();
    registerDefaults(GEditModifierPool::live());
    ASSERT_TRUE(page.loadFromFile());
    EXPECT_EQ(liveWord("Select Tool", "Split Event"), 9);
    EXPECT_EQ(liveWord("Range Tool", "Exclude Row"), 0);
    EXPECT_EQ(liveWord("Drag & Drop", "Shared Copy"), 3);
    ASSERT_NE(GEditModifierPool::defaults(), nullptr);
    EXPECT_EQ(GEditModifierPool::defaults()->getModifiers("Select Tool", "Split Event"), 2)
        << "the first restore keeps the registered words";
}

TEST_F(PageTest, StoredTextsAreReadBySubstrings)
{
    registerDefaults(GEditModifierPool::live());
    writeFile({{"Select Tool", {{"Split Event", "Alt+Shift"}, {"Slip Event", "Option"}, {"Edit Velocity", "none"}}},
               {"Range Tool", {{"Exclude Row", "Command"}, {"Select Full Vertical", "Control"}}},
               {"Trim Tool", {{"Trim Start", "Shift+Alt"}}}});
    GEditModifierPreference page;
    ASSERT_TRUE(page.loadFromFile());
    const Registration expected[] = {
        {"Select Tool", "Split Event", 3}, {"Select Tool", "Slip Event", 2},  {"Select Tool", "Edit Velocity", 0},
        {"Range Tool", "Exclude Row", 4},  {"Range Tool", "Select Full Vertical", 8},
        {"Trim Tool", "Trim Start", 3},    {"Trim Tool", "Constrain Direction", 4}, // absent: kept
    };
    for (const Registration& r : expected)
        EXPECT_EQ(liveWord(r.group, r.action), r.word) << r.group << " / " << r.action;
}

TEST_F(PageTest, CollidingWordsKeepTheWholeGroup)
{
    registerDefaults(GEditModifierPool::live());
    writeFile({{"Drag & Drop", {{"Copy", "Alt"}, {"Shared Copy", "Alt"}, {"Constraint Direction", "Shift"}}},
               {"Select Tool", {{"Split Event", "Shift"}}}});
    GEditModifierPreference page;
    ASSERT_TRUE(page.loadFromFile());
    EXPECT_EQ(liveWord("Drag & Drop", "Copy"), 2);
    EXPECT_EQ(liveWord("Drag & Drop", "Shared Copy"), 3);
    EXPECT_EQ(liveWord("Drag & Drop", "Constraint Direction"), 4) << "not even the harmless word is taken";
    EXPECT_EQ(liveWord("Select Tool", "Split Event"), 1) << "other groups load";
}

TEST_F(PageTest, HostileFilesKeepTheWordsInForce)
{
    registerDefaults(GEditModifierPool::live());
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const Case cases[] = {
        {"binary garbage", std::string("\0\xff\x13 not xml at all", 18)},
        {"truncated", header + "<EditModifiers><Attributes name=\"Select Tool\"><String name=\"Split"},
        {"empty", ""},
        {"10 MB of text", header + "<EditModifiers>" + std::string(10 * 1024 * 1024, 'x') + "</EditModifiers>"},
    };
    for (const Case& c : cases) {
        writeRawFile(c.bytes);
        GEditModifierPreference page;
        (void)page.loadFromFile();
        for (const Registration& r : kDefaults)
            EXPECT_EQ(liveWord(r.group, r.action), r.word) << c.name << ": " << r.group << " / " << r.action;
    }
}

TEST_F(PageTest, UnknownAndRepeatedNamesAreIgnoredAndDroppedAtTheNextSave)
{
    registerDefaults(GEditModifierPool::live());
    writeFile({{"Lasso Tool", {{"Grab", "Ctrl"}}},
               {"Select Tool", {{"Split Event", "Meta"}, {"Teleport", "Alt"}}},
               {"Select Toon", {{"Split Event", "Shift"}}}});
    std::string text = readRawFile();
    const size_t twin = text.find("Select Toon");
    ASSERT_NE(twin, std::string::npos);
    text.replace(twin, 11, "Select Tool"); // the same group twice
    writeRawFile(text);
    GEditModifierPreference page;
    ASSERT_TRUE(page.loadFromFile());
    EXPECT_EQ(liveWord("Select Tool", "Split Event"), 1) << "a repeated group: the later one read wins";
    EXPECT_EQ(GEditModifierPool::live().findGroup("Lasso Tool"), nullptr);
    EXPECT_EQ(GEditModifierPool::live().findGroup("Select Tool")->countActions(), 3);
    ASSERT_TRUE(page.saveToFile());
    FAttributes stored;
    ASSERT_TRUE(loadSettingsAttributes("Edit Modifiers", "EditModifiers", stored));
    EXPECT_EQ(stored.getAttributes("Lasso Tool"), nullptr);
    EXPECT_EQ(stored.getAttributes("Select Tool")->getText("Teleport"), nullptr);
    const std::string saved = readRawFile();
    EXPECT_EQ(saved.find("Select Tool"), saved.rfind("Select Tool")) << "one group once";
}

// --- the working copy

TEST_F(PageTest, ResetBringsBackTheCodesWordsIntoTheCopyOnlyUntilApply)
{
    registerDefaults(GEditModifierPool::live());
    writeFile({{"Select Tool", {{"Split Event", "Meta"}}}});
    GEditModifierPreference page;
    ASSERT_TRUE(page.loadFromFile());
    ASSERT_EQ(liveWord("Select Tool", "Split Event"), 8);

    page.resetToDefaults(); // no copy yet: nothing
    EXPECT_EQ(liveWord("Select Tool", "Split Event"), 8);
    auto view = Orvantide::IPtr<UView>::adopt(page.createView(URect(0, 0, 400, 300)));
    ASSERT_NE(page.getWorkingCopy(), nullptr);
    EXPECT_EQ(page.getWorkingCopy()->getModifiers("Select Tool", "Split Event"), 8);
    page.resetToDefaults();
    EXPECT_EQ(page.getWorkingCopy()->getModifiers("Select Tool", "Split Event"), 2) << "the code's word, not the file's";
    EXPECT_EQ(liveWord("Select Tool", "Split Event"), 8);
    page.apply();
    EXPECT_EQ(liveWord("Select Tool", "Split Event"), 2);

    page.closeView();
    EXPECT_EQ(page.getWorkingCopy(), nullptr);
    EXPECT_EQ(page.getView(), nullptr);
    EXPECT_EQ(static_cast<GEditModifierView*>(view.get())->getPool()->getModifiers("Select Tool", "Split Event"), 2)
        << "the view keeps the copy it shows";
}

TEST_F(PageTest, ThePageForgetsAViewThatWentAway)
{
    registerDefaults(GEditModifierPool::live());
    GEditModifierPreference page;
    UView* made = page.createView(URect(0, 0, 400, 300));
    ASSERT_EQ(page.getView(), made);
    made->releaseReference();
    EXPECT_EQ(page.getView(), nullptr);
    FAttributes attributes;
    EXPECT_TRUE(page.restoreAttributes(attributes)) << "no redraw of a view that is gone";
}

// --- the editor

TEST_F(EditorTest, TheViewIsNeverNarrowerThan350Pixels)
{
    const int32_t cases[][2] = {{100, 350}, {349, 350}, {350, 350}, {620, 620}};
    for (const auto& c : cases) {
        GEditModifierPreference other;
        auto made = Orvantide::IPtr<UView>::adopt(other.createView(URect(10, 20, 10 + c[0], 320)));
        EXPECT_EQ(made->getFrame().left, 10);
        EXPECT_EQ(made->getWidth(), c[1]) << c[0];
    }
}

TEST_F(EditorTest, LayoutListsTheGroupsBesideTheirActions)
{
    UStringList* list = editor->getCategoryList();
    std::vector<std::string> names;
    for (int32_t row = 0; row < list->getCount(); ++row)
        names.push_back(list->getString(row));
    EXPECT_EQ(names, (std::vector<std::string>{"Drag & Drop", "Select Tool", "Range Tool", "Trim Tool"}));
    EXPECT_EQ(list->getSelection()->getValue(), 0);
    EXPECT_EQ(editor->getGroup()->getName(), "Drag & Drop");
    EXPECT_EQ(editor->getTable()->getRowCount(), 3);
    EXPECT_EQ(editor->getTable()->getFirstSelectedRow(), 0);
    EXPECT_EQ(editor->getTable()->getColumnList()->getVisibleColumn(0)->title, "Action");
    EXPECT_EQ(editor->getTable()->getColumnList()->getVisibleColumn(1)->width, 80);

    USeparatorView* bar = editor->getSeparator();
    EXPECT_EQ(bar->getFirstView(), list);
    EXPECT_EQ(bar->getSecondView(), editor->getTable());
    EXPECT_EQ(bar->getFrame().left, list->getFrame().right);
    EXPECT_EQ(bar->getFrame().right, editor->getTable()->getFrame().left);
    const int32_t margin = UScheme::currentScheme().getMetric(UScheme::findMetricItem("margin"));
    EXPECT_EQ(editor->getModifierDisplay()->getFrame().top, list->getFrame().bottom + margin);
    EXPECT_GT(editor->getAssignButton()->getFrame().top, editor->getModifierDisplay()->getFrame().bottom);

    showGroup("Select Tool");
    EXPECT_EQ(editor->getTableDef()->cellText(0, 1), "Slip Event");
    EXPECT_EQ(editor->getTableDef()->cellText(1, 1), "Ctrl+Alt");
    EXPECT_EQ(editor->getTableDef()->cellText(1, 2), "Ctrl+Shift") << "Ctrl, Meta, Alt, Shift order";
    EXPECT_EQ(editor->getTableDef()->cellText(1, 3), "") << "no such row";
}

TEST_F(EditorTest, AssigningAsksOnlyAboutACollisionInTheSameGroup)
{
    showGroup("Select Tool");
    selectAction("Split Event");
    assignAnswering(4, 2); // "Exclude Row" holds Ctrl in another group
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(copyWord("Select Tool", "Split Event"), 4);
    EXPECT_EQ(copyWord("Range Tool", "Exclude Row"), 4);

    assignAnswering(6, 2); // "Slip Event" holds Ctrl+Alt: asked, and cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedMessage, "This modifier combination is used by Slip Event.\nDo you want to overwrite it?");
    EXPECT_EQ(askedButtons, (std::vector<std::string>{"Overwrite", "Cancel"}));
    EXPECT_EQ(copyWord("Select Tool", "Split Event"), 4);
    EXPECT_EQ(copyWord("Select Tool", "Slip Event"), 6);

    assignAnswering(6, 1); // "Overwrite"
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(copyWord("Select Tool", "Split Event"), 6);
    EXPECT_EQ(copyWord("Select Tool", "Slip Event"), 0);
    EXPECT_EQ(editor->getTableDef()->cellText(1, 1), "(none)");
    EXPECT_EQ(editor->getTableDef()->cellText(1, 0), "Ctrl+Alt");
    EXPECT_FALSE(editor->getGroup()->hasDuplicates());
    EXPECT_EQ(liveWord("Select Tool", "Slip Event"), 6) << "only the copy until Apply";

    assignAnswering(0, 2); // clears, never asks
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(copyWord("Select Tool", "Split Event"), 0);
    assignAnswering(5, 2); // "Edit Velocity" holds Shift+Ctrl: asked again, cancelled
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(copyWord("Select Tool", "Split Event"), 0);
}

TEST_F(EditorTest, TheAssignButtonGivesTheModifiersHeld)
{
    showGroup("Trim Tool");
    selectAction("Trim Start");
    struct Case {
        uint32_t held;
        const char* shown;
    };
    const Case cases[] = {{platform::kModCtrl | platform::kModAlt, "Ctrl+Alt"}, {platform::kModShift, "Shift"}, {0, ""}};
    for (const Case& c : cases) {
        display.setModifiers(c.held);
        editor->idle();
        std::string text;
        editor->getModifierDisplay()->getText(text);
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(editor->getShownModifiers(), static_cast<int32_t>(c.held));
    }
    display.setModifiers(platform::kModShift | platform::kModCtrl);
    editor->idle();
    editor->getAssignButton()->getValueObject()->setValueAndSend(100);
    EXPECT_EQ(copyWord("Trim Tool", "Trim Start"), 5);
    editor->getAssignButton()->getValueObject()->setValueAndSend(100);
    EXPECT_EQ(copyWord("Trim Tool", "Trim Start"), 5) << "a second click gives the same word again";
}

TEST(EditModifierPage, ClassesAreCreatedByName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"GEditModifierView", "UView"},   {"GEditModifierPreference", "GPreference"},
        {"GPreference", "GModel"},        {"UMatrixView", "UScrollView"},
        {"UMatrixDef", "CmObject"},       {"UColumnList", "CmObject"},
        {"USeparatorView", "UView"},
    };
    for (const auto& [name, base] : cases) {
        auto object = CmClassDictionary::registry().createObject(name);
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(object->isA(name));
        EXPECT_TRUE(object->isA(base)) << name;
    }
}

// --- the least forms the page is built from

TEST(ColumnList, NumbersWidthsAndGeometry)
{
    UColumnList list(3);
    EXPECT_EQ(list.addColumn(0, "Zero"), nullptr);
    EXPECT_EQ(list.addColumn(-1, nullptr), nullptr);
    UColumn* a = list.addColumn(100, "Name");
    UColumn* b = list.addColumn(-1, "Name", -1, 0x2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->number, 0);
    EXPECT_EQ(b->number, 1);
    EXPECT_GT(b->width, 11) << "the title's width plus 11";
    EXPECT_TRUE(b->flags & UColumn::kFixedWidth);
    EXPECT_TRUE(a->flags & UColumn::kMovable);
    EXPECT_EQ(list.getTotalWidth(), 100 + b->width);
    EXPECT_EQ(list.getVisibleIndexAt(99), 0);
    EXPECT_EQ(list.getColumnIdAt(100), 1);
    EXPECT_EQ(list.getVisibleIndexAt(100 + b->width), -1);
    EXPECT_FALSE(list.setColumnWidth(0, 50)) << "below its minimum";
    EXPECT_FALSE(list.setColumnWidth(7, 150));
    EXPECT_TRUE(list.setColumnWidth(0, 150));
    int32_t left = 0;
    int32_t right = 0;
    ASSERT_TRUE(list.getVisibleExtent(1, left, right));
    EXPECT_EQ(left, 150);
}

namespace {
// Remembers the cells drawn and keeps the selection itself when asked.
class RecordingDef : public UMatrixDef {
public:
    bool selectRow(int32_t row) override { return row != refused; }
    int32_t refused = -1;
};
} // namespace

TEST(MatrixView, RowCountsAndTheSelection)
{
    struct Case {
        const char* name;
        int32_t before;
        int32_t selected; // -1 none
        int32_t after;
        int32_t expected;
    };
    const Case cases[] = {
        {"rows appear", 0, -1, 5, 0},
        {"the selected row falls off", 10, 8, 5, 4},
        {"the selected row stays", 10, 3, 5, 3},
        {"a negative count is ignored", 4, 2, -1, 2},
    };
    for (const Case& c : cases) {
        UMatrixView table(URect(0, 0, 200, 100), 0x38001a, new UMatrixDef, nullptr, -1, 0);
        table.setRowCount(c.before);
        table.deselectAll();
        table.selectRow(c.selected);
        table.setRowCount(c.after);
        EXPECT_EQ(table.getFirstSelectedRow(), c.expected) << c.name;
    }
    UMatrixView table(URect(0, 0, 200, 100), 0x80000 | UMatrixView::kSingleSelection, nullptr, nullptr, -1, 0);
    table.setRowCount(6);
    EXPECT_EQ(table.getFirstSelectedRow(), -1) << "no keep-a-selection flag";
    table.selectRow(2);
    table.selectRow(4);
    EXPECT_FALSE(table.isRowSelected(2)) << "single selection";
    table.selectRow(6);
    table.selectRow(-1);
    EXPECT_EQ(table.getFirstSelectedRow(), 4);
    auto* def = new RecordingDef;
    def->refused = 1;
    table.setMatrixDef(def);
    table.setMatrixDef(def); // the one held: nothing
    EXPECT_EQ(def->getMatrixView(), &table);
    table.selectRow(1);
    EXPECT_FALSE(table.isRowSelected(1)) << "the definition refused it";
    EXPECT_FALSE(table.isRowSelected(4)) << "single selection deselects first";
}

TEST(MatrixView, CellsFollowTheColumnsAndRows)
{
    auto columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(6));
    (void)columns->addColumn(60, "A");
    (void)columns->addColumn(40, "B");
    UMatrixView table(URect(0, 0, 300, 200), 0, nullptr, columns.get(), -1, 0);
    table.setRowMetric(16);
    table.setRowCount(4);
    URect cell;
    ASSERT_TRUE(table.cellRect(1, 2, cell));
    EXPECT_EQ(cell, URect(60, 32, 100, 48));
    EXPECT_FALSE(table.cellRect(2, 0, cell)) << "past the last column";
    int32_t column = -1;
    int32_t row = -1;
    EXPECT_TRUE(table.cellAt({65, 40}, column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(table.cellAt({10, 64}, column, row)) << "below the rows";

    UMatrixView single(URect(0, 0, 300, 200), 0, nullptr, nullptr, -1, 0);
    single.setRowCount(1);
    ASSERT_TRUE(single.cellRect(0, 0, cell));
    EXPECT_EQ(cell.right, single.getContentView()->getWidth()) << "a single column fills the width";
}

TEST(SeparatorView, MakesRoomForTheBarAndKeepsTheMinimums)
{
    struct Case {
        const char* name;
        int32_t secondLeft; // the first view spans 0..100
        uint32_t options;
        int32_t firstRight;
        int32_t barWidth;
    };
    const Case cases[] = {
        {"touching", 100, 0, 98, 4},
        {"overlapping by 10", 90, 0, 93, 4},
        {"thin", 100, USeparatorView::kThin, 99, 2},
        {"first keeps its frame", 100, USeparatorView::kFirstKeepsFrame, 100, 5},
    };
    for (const Case& c : cases) {
        UView parent(URect(0, 0, 400, 100), nullptr);
        auto* first = new UView(URect(0, 0, 100, 100), nullptr);
        auto* second = new UView(URect(c.secondLeft, 0, 400, 100), nullptr);
        (void)parent.addView(first);
        (void)parent.addView(second);
        auto* bar = new USeparatorView(first, second, c.options);
        (void)parent.addView(bar);
        EXPECT_EQ(first->getFrame().right, c.firstRight) << c.name;
        EXPECT_EQ(bar->getFrame().left, first->getFrame().right) << c.name;
        EXPECT_EQ(bar->getWidth(), c.barWidth) << c.name;
        EXPECT_EQ(second->getFrame().left, bar->getFrame().right) << c.name;
    }
    UView parent(URect(0, 0, 400, 100), nullptr);
    auto* first = new UView(URect(0, 0, 100, 100), nullptr);
    auto* second = new UView(URect(100, 0, 400, 100), nullptr);
    (void)parent.addView(first);
    (void)parent.addView(second);
    auto* bar = new USeparatorView(first, second, 0);
    (void)parent.addView(bar);
    EXPECT_EQ(bar->moveTo(-50, false), 35 - 98);
    EXPECT_EQ(bar->getPosition(), 35);
    EXPECT_EQ(first->getWidth(), 35);
    (void)bar->moveTo(1000, false);
    EXPECT_EQ(bar->getPosition(), 400 - 35);
    FAttributes stored;
    ASSERT_TRUE(bar->storeAttributes(stored));
    (void)bar->moveTo(200, false);
    ASSERT_TRUE(bar->restoreAttributes(stored));
    EXPECT_EQ(bar->getPosition(), 365);
    EXPECT_EQ(second->getFrame().left, 365 + 4);
}

TEST(PreferenceManager, HoldsPagesAndLoadsAndSavesThemAll)
{
    struct CountingPage : GPreference {
        int32_t loads = 0;
        int32_t saves = 0;
        bool loadFromFile() override { return ++loads > 0; }
        bool saveToFile() override { ++saves; return false; }
    };
    {
        GPreferenceManager manager;
        EXPECT_EQ(GPreferenceManager::instance(), &manager);
        GPreferenceManager second;
        EXPECT_EQ(GPreferenceManager::instance(), &manager) << "one program-wide manager";
        auto page = Orvantide::IPtr<CountingPage>::adopt(new CountingPage);
        EXPECT_FALSE(manager.addPreference(nullptr, "Editing", nullptr));
        EXPECT_TRUE(manager.addPreference(page.get(), "Editing", nullptr));
        EXPECT_FALSE(manager.addPreference(page.get(), "Editing", nullptr)) << "held already";
        EXPECT_EQ(page->getRefCount(), 2);
        EXPECT_EQ(manager.loadAll(), 1);
        EXPECT_EQ(manager.saveAll(), 0);
        EXPECT_EQ(page->loads, 1);
        EXPECT_EQ(page->saves, 1);
        EXPECT_EQ(manager.getPreference(1), nullptr);
        EXPECT_EQ(manager.findPreference("Edit Modifiers"), nullptr) << "the base has no storage name";
    }
    EXPECT_EQ(GPreferenceManager::instance(), nullptr);
}

TEST_F(EditorTest, TheUpdateLockHoldsTheWindowsDrawing)
{
    {
        WindowUpdateLock outside(editor, true);
        EXPECT_FALSE(outside.holdsWindow()) << "a view outside any window holds nothing";
    }
    platform::WindowOptions options;
    options.rect = {0, 0, 600, 400};
    const platform::WindowId native = display.createWindow(options);
    auto window = std::make_unique<UWindow>(options.rect, 0, "Page");
    window->setNativeWindow(native);
    controller.desktop().add(window.get(), UDesktop::kDocument);
    ASSERT_TRUE(window->open());
    window->setUpdateSuspended(false);
    editor->addReference();
    ASSERT_TRUE(window->addView(editor));
    {
        WindowUpdateLock outer(editor->getTable(), true);
        EXPECT_TRUE(outer.holdsWindow());
        EXPECT_TRUE(window->isUpdateSuspended());
        {
            WindowUpdateLock inner(editor, false);
            showGroup("Range Tool");
        }
        EXPECT_TRUE(window->isUpdateSuspended()) << "the inner lock leaves the outer one's hold";
    }
    EXPECT_FALSE(window->isUpdateSuspended());
    if (window->removeView(editor))
        editor->releaseReference(); // the list's reference, handed back
    (void)controller.desktop().remove(window.get());
}

} // namespace editmodifierpage_test
