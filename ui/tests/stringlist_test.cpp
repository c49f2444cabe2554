// String lists and list boxes: rows and the mirrored selection, sorted and translated rows, the
// translating list's source texts, and list boxes over a value's choices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/funknown.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "ui/control/utextedit.h"
#include "ui/lists/umatrixview.h"
#include "ui/lists/ustringlistkinds.h"
#include "ui/lists/ustringlistwindow.h"
#include "ui/menu/ustringlist.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace stringlist_test {

using Orvantide::IPtr;

// Row height 16 while a test runs.
class StringLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRowHeight = UScheme::currentScheme().getMetric(7);
        UScheme::currentScheme().setMetric(7, 16);
    }
    void TearDown() override { UScheme::currentScheme().setMetric(7, m_savedRowHeight); }

    static IPtr<UStringList> makeList(uint32_t options = 0)
    {
        return IPtr<UStringList>::adopt(new UStringList(URect(0, 0, 120, 100), 0x13, options, nullptr));
    }
    static std::vector<std::string> rows(const UStringList& list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list.getCount(); ++i)
            texts.push_back(list.getString(i));
        return texts;
    }

private:
    int32_t m_savedRowHeight = 0;
};

TEST_F(StringLists, NewListIsEmptyWithNothingSelectedAndWholeRowsHigh)
{
    auto list = makeList();
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(list->getSelection()->getValue(), -1);
    EXPECT_EQ(list->getSelection()->getMax(), -1);
    EXPECT_EQ(list->getHeight(), 96) << "100 high with rows of 16";
    EXPECT_EQ(list->getString(0), "");
    EXPECT_FALSE(list->setString(0, "x"));
}

TEST_F(StringLists, RemovingRowsMovesOrClearsTheSelection)
{
    struct Case {
        int32_t selected;
        int32_t removed;
        int32_t expected;
    };
    // Five rows.
    const Case cases[] = {
        {2, 2, -1}, // the selected row: cleared
        {4, 4, 3},  // the last row selected: the selection moves to the new last row
        {3, 1, 3},  // a row above: the index stays
        {1, 3, 1},  // a row below
        {2, 9, 2},  // no such row: nothing removed
    };
    for (const Case& c : cases) {
        auto list = makeList();
        for (const char* text : {"a", "b", "c", "d", "e"})
            list->addString(text);
        list->setSelection(c.selected);
        list->removeAt(c.removed);
        EXPECT_EQ(list->getSelection()->getValue(), c.expected) << c.selected << " " << c.removed;
        EXPECT_EQ(list->getSelection()->getMax(), list->getCount() - 1);
    }
    auto list = makeList();
    list->addString("a");
    list->setSelection(0);
    list->removeAll();
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(list->getSelection()->getValue(), -1);
}

TEST_F(StringLists, RowsGoWhereAskedAndSortedRowsInBytewiseOrder)
{
    auto list = makeList();
    list->addString("m");
    list->insertString(0, "a");
    list->insertString(2, "z");
    list->insertString(7, "never");
    list->addString("~-~");
    list->addStringSorted("c");
    list->addStringSorted("B");
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"B", "a", "c", "m", "z", "~-~"}));
    list->selectRow(5);
    EXPECT_EQ(list->getSelection()->getValue(), 5) << "a separator row is selectable by index";
    list->deselectAll();
    EXPECT_EQ(list->getSelection()->getValue(), -1);

    list->setStrings({"x", "y"});
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(list->getSelection()->getMax(), 1);
    EXPECT_TRUE(list->setString(1, "w"));
    EXPECT_EQ(list->getString(1), "w");
}

TEST_F(StringLists, TranslatedListKeepsUntranslatedTextsInTheTranslationsOrder)
{
    FTranslationTable& table = FTranslationTable::instance();
    table.addTranslation("stringlist_test first key", "us", "Zebra");
    table.addTranslation("stringlist_test second key", "us", "Aardvark");
    auto list = makeList(UStringList::kTranslate);
    list->addStringSorted("stringlist_test first key");
    list->addStringSorted("stringlist_test second key");
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"stringlist_test second key", "stringlist_test first key"}));
    EXPECT_EQ(list->getShownString(0), "Aardvark");

    UStringListWithTranslation translating(URect(0, 0, 100, 100), 0x13, nullptr);
    translating.addString("stringlist_test first key", true, nullptr);
    translating.addString("Middle", false, "source of middle");
    translating.addString("stringlist_test second key", true, nullptr);
    EXPECT_EQ(translating.getString(0, true), "Aardvark");
    EXPECT_EQ(translating.getString(0, false), "stringlist_test second key");
    EXPECT_EQ(translating.getString(1, true), "Middle");
    EXPECT_EQ(translating.getString(1, false), "source of middle");
    EXPECT_EQ(translating.getRowId(2), 0);
    EXPECT_EQ(translating.getString(2, false), "stringlist_test first key");
    EXPECT_EQ(translating.getString(3, true), "");
    translating.removeAll();
    EXPECT_EQ(translating.getCount(), 0);
    EXPECT_EQ(translating.countSources(), 0);
}

// Counts what the selection tells its target.
class SelectionTarget : public CmObject {
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == 1)
            ++told;
    }
    int32_t told = 0;
};

// A press that is the second of a double click.
class DoubleClickHost : public UViewHost {
public:
    DoubleClickHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~DoubleClickHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override { focus = view; }
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool isDoubleClick() override { return doubleClick; }

    UView* focus = nullptr;
    bool doubleClick = false;

private:
    UViewHost* m_previous;
};

TEST_F(StringLists, EditingInPlaceWritesTheSelectedRowAndAnnouncesTheSelectionAgain)
{
    UStringList::setInPlaceEditorHook(&makeStringListEditor);
    DoubleClickHost host;
    SelectionTarget target;
    auto list = makeList(UStringList::kEditOnClick);
    list->addString("one");
    list->addString("two");
    list->setTarget(&target, 3);
    EXPECT_TRUE(list->onMouseDown({5, 16 + 3}));
    EXPECT_EQ(list->getSelection()->getValue(), 1);
    auto* edit = castTo<UTextEdit>(list->getEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(host.focus, edit);
    EXPECT_EQ(edit->getFrame().top, 16);
    Orvantide::String shown;
    edit->getValueObject()->toString(shown);
    EXPECT_STREQ(shown.getText(), "two");

    const int32_t before = target.told;
    edit->getValueObject()->setStringNotify("deux", true);
    EXPECT_EQ(list->getString(1), "deux");
    EXPECT_EQ(list->getSelection()->getValue(), 1);
    EXPECT_EQ(target.told, before + 1) << "the selection is announced again";

    // Option 0x1 wants a double click; without an option nothing is edited.
    auto doubleClickList = makeList(UStringList::kEditOnDoubleClick | UStringList::kEditOnClick);
    doubleClickList->addString("x");
    (void)doubleClickList->onMouseDown({5, 3});
    EXPECT_EQ(doubleClickList->getEditor(), nullptr);
    host.doubleClick = true;
    (void)doubleClickList->onMouseDown({5, 3});
    EXPECT_NE(doubleClickList->getEditor(), nullptr);
    auto plain = makeList();
    plain->addString("x");
    (void)plain->onMouseDown({5, 3});
    EXPECT_EQ(plain->getEditor(), nullptr);
}

TEST_F(StringLists, StringWithIdClonesTextAndNumber)
{
    CmStringWithId text("Bass", 7);
    auto copy = IPtr<CmObject>::adopt(text.clone());
    auto* back = dynamic_cast<CmStringWithId*>(copy.get());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->getText(), "Bass");
    EXPECT_EQ(back->getId(), 7);
    EXPECT_TRUE(back->isA("CmString"));
}

TEST_F(StringLists, ListBoxShowsEveryChoiceAndFollowsItsValue)
{
    auto value = IPtr<UIntValue>::adopt(new UIntValue(3, 7));
    value->setValue(5);
    auto box = IPtr<UListBox>::adopt(new UListBox(URect(0, 0, 100, 120), 0x300000, nullptr, value.get()));
    EXPECT_EQ(box->getTable()->getRowCount(), 5);
    EXPECT_EQ(box->getTable()->getFirstSelectedRow(), 2);
    EXPECT_STREQ(box->getTable()->getMatrixDef()->getRowItem(4), "7");
    EXPECT_STREQ(box->getTable()->getMatrixDef()->getClassName(), "UMatrixDef");

    // Choosing a row sets the value; a new value selects its row.
    box->getTable()->selectRow(4);
    EXPECT_EQ(value->getValue(), 7);
    EXPECT_TRUE(box->isFromList());
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_FALSE(box->isFromList()) << "cleared when the value's notice arrives";
    EXPECT_EQ(box->getTable()->getFirstSelectedRow(), 4);
    value->setValueAndSend(3);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(box->getTable()->getFirstSelectedRow(), 0);
    EXPECT_FALSE(box->getTable()->isRowSelected(4)) << "one row at a time";
    EXPECT_EQ(value->getValue(), 3);

    const char* const names[] = {"Low", "Mid", "High", nullptr};
    auto choices = IPtr<UStringListValue>::adopt(new UStringListValue(names));
    auto named = IPtr<UListBox>::adopt(new UListBox(URect(0, 0, 100, 120), 0, "Band", choices.get()));
    EXPECT_EQ(named->getTable()->getRowCount(), 3);
    EXPECT_EQ(named->choiceText(2), "High");
}

class StringListWindows : public ::testing::Test {
protected:
    StringListWindows() : display(clock, {{0, 0, 1024, 768}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Lists";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(StringListWindows, ComponentsOpenFillAndClearAListWindow)
{
    runStartupFunctions();
    Orvantide::FUnknown* made = createHostClassObject(IStringListWindow::iid);
    ASSERT_NE(made, nullptr);
    IStringListWindow* window = nullptr;
    ASSERT_EQ(made->queryInterface(IStringListWindow::iid, reinterpret_cast<void**>(&window)), Orvantide::kResultOk);
    made->release();

    EXPECT_EQ(window->addString("early"), IStringListWindow::kUnexpected);
    EXPECT_EQ(window->show(true), IStringListWindow::kUnexpected);
    EXPECT_EQ(window->clear(), IStringListWindow::kUnexpected);
    EXPECT_EQ(window->getCount(), 0);

    EXPECT_EQ(window->open("Scan Log"), Orvantide::kResultOk);
    EXPECT_EQ(window->open("Again"), Orvantide::kResultFalse);
    EXPECT_EQ(window->addString("one"), Orvantide::kResultOk);
    EXPECT_EQ(window->addString("two"), Orvantide::kResultOk);
    EXPECT_EQ(window->getCount(), 2);
    auto* host = static_cast<UStringListWindow*>(window);
    ASSERT_NE(host->getList(), nullptr);
    EXPECT_EQ(host->getList()->getString(1), "two");
    const int32_t m = UScheme::currentScheme().getMetric(0);
    EXPECT_EQ(host->getList()->getFrame().left, m);
    EXPECT_EQ(window->show(true), Orvantide::kResultOk);
    EXPECT_TRUE(host->getWindow()->isOpen());
    EXPECT_EQ(window->clear(), Orvantide::kResultOk);
    EXPECT_EQ(window->getCount(), 0);
    EXPECT_EQ(window->show(false), Orvantide::kResultOk);
    window->release();
}

} // namespace stringlist_test
