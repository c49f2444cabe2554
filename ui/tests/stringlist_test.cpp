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
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixclient.h"
#include "ui/lists/umatrixview.h"
#include "ui/lists/ustringlistkinds.h"
#include "ui/lists/ustringlistwindow.h"
#include "ui/lists/ustringlist.h"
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

    // Frame, both scroll bars.
    static constexpr uint64_t kFramedWithBars = 0x13;
    // The same, and a click selects one row.
    static constexpr uint64_t kClickSelects = 0x13 | UMatrixView::kMouseSelects | UMatrixView::kSingleSelection;

    static IPtr<UStringList> makeList(uint32_t options = 0, uint64_t flags = kFramedWithBars, const char* title = nullptr)
    {
        return IPtr<UStringList>::adopt(new UStringList(URect(0, 0, 120, 100), flags, options, title));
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
    EXPECT_EQ(list->getFrame().getHeight(), 96) << "100 high with rows of 16";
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
    DoubleClickHost host;
    SelectionTarget target;
    auto list = makeList(UStringList::kEditOnClick, kClickSelects);
    list->addString("one");
    list->addString("two");
    list->setTarget(&target, 3);
    EXPECT_TRUE(list->getClient()->onMouseDown({5, 16 + 3}));
    EXPECT_EQ(list->getSelection()->getValue(), 1);
    auto* edit = castTo<UTextEdit>(list->getEditor());
    ASSERT_NE(edit, nullptr) << "a text edit over the row";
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
    auto doubleClickList = makeList(UStringList::kEditOnDoubleClick | UStringList::kEditOnClick, kClickSelects);
    doubleClickList->addString("x");
    (void)doubleClickList->getClient()->onMouseDown({5, 3});
    EXPECT_EQ(doubleClickList->getEditor(), nullptr);
    host.doubleClick = true;
    (void)doubleClickList->getClient()->onMouseDown({5, 3});
    EXPECT_NE(doubleClickList->getEditor(), nullptr);
    auto plain = makeList(0, kClickSelects);
    plain->addString("x");
    (void)plain->getClient()->onMouseDown({5, 3});
    EXPECT_EQ(plain->getEditor(), nullptr);
}

TEST_F(StringLists, AnEditGoesIntoTheRowItWasOpenedOver)
{
    DoubleClickHost host;
    // Clicks that do not select: the selection is elsewhere while the field is open.
    auto list = makeList(UStringList::kEditOnClick);
    for (const char* text : {"a", "b", "c"})
        list->addString(text);
    list->setSelection(0);
    (void)list->getClient()->onMouseDown({5, 2 * 16 + 3});
    auto* edit = castTo<UTextEdit>(list->getEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list->getSelection()->getValue(), 0);
    edit->getValueObject()->setStringNotify("c2", true);
    EXPECT_EQ(rows(*list), (std::vector<std::string>{"a", "b", "c2"})) << "never into the selected row";
    EXPECT_EQ(list->getSelection()->getValue(), 2);
}

TEST_F(StringLists, TitleGivesTheColumnAHeaderAndTheTableFollowsTheRows)
{
    const uint64_t asked = kFramedWithBars | UMatrixView::kDefinitionSelects | UMatrixView::kDragAndDrop;
    auto titled = makeList(0, asked, "Files");
    ASSERT_NE(titled->getHeaderView(), nullptr);
    const UColumn* column = titled->getColumnList()->getVisibleColumn(0);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->title, "Files");
    EXPECT_EQ(column->width, 100);
    EXPECT_EQ(titled->getFlags() & (UMatrixView::kDefinitionSelects | UMatrixView::kDragAndDrop), 0u)
        << "the list keeps the selection; its rows are not dragged";
    EXPECT_STREQ(titled->getMatrixDef()->getClassName(), "UStringListDef");
    EXPECT_EQ(makeList()->getHeaderView(), nullptr) << "no title, no header";

    for (const char* text : {"a", "b", "c"})
        titled->addString(text);
    EXPECT_EQ(titled->getRowCount(), 3);
    EXPECT_EQ(titled->getRowHeight(), 16);
    EXPECT_STREQ(titled->getMatrixDef()->getRowItem(1), "b");
    EXPECT_EQ(titled->getMatrixDef()->getRowItem(3), nullptr);
    titled->removeAt(0);
    EXPECT_EQ(titled->getRowCount(), 2);
    titled->removeAll();
    EXPECT_EQ(titled->getRowCount(), 0);
}

TEST_F(StringLists, TheColumnWidensToTheWidestTextWhenTheListScrollsSideways)
{
    const std::string wide(40, 'W');
    struct Case {
        const char* what;
        void (*change)(UStringList&, const std::string&);
    };
    const Case cases[] = {
        {"addString", [](UStringList& l, const std::string& t) { l.addString(t.c_str()); }},
        {"insertString", [](UStringList& l, const std::string& t) { l.insertString(0, t.c_str()); }},
        {"addStringSorted", [](UStringList& l, const std::string& t) { l.addStringSorted(t.c_str()); }},
        {"setString", [](UStringList& l, const std::string& t) { l.addString("x"); (void)l.setString(0, t.c_str()); }},
        {"setStrings", [](UStringList& l, const std::string& t) { l.setStrings({"x", t, "y"}); }},
    };
    for (const Case& c : cases) {
        auto sideways = makeList(0, kFramedWithBars);
        auto upright = makeList(0, kFramedWithBars & ~uint64_t(UScrollView::kHorizontalBar));
        const int32_t wideWidth = measureTextWidth(sideways->getListFont(), wide.c_str()) + 6;
        ASSERT_GT(wideWidth, 100);
        c.change(*sideways, wide);
        c.change(*upright, wide);
        EXPECT_EQ(sideways->getColumnList()->getVisibleColumn(0)->width, wideWidth) << c.what;
        EXPECT_EQ(upright->getColumnList()->getVisibleColumn(0)->width, 100) << c.what << ": no horizontal bar";
        sideways->addString("i");
        EXPECT_EQ(sideways->getColumnList()->getVisibleColumn(0)->width, wideWidth) << c.what << ": never narrower";
    }
}

TEST_F(StringLists, KeysAndClicksOnTheTableMoveTheSelectionValueAndBack)
{
    DoubleClickHost host;
    SelectionTarget target;
    auto list = makeList(0, kClickSelects);
    for (const char* text : {"a", "b", "c", "d", "e"})
        list->addString(text);
    list->setTarget(&target, 1);
    list->setSelection(1);
    EXPECT_EQ(list->getFirstSelectedRow(), 1) << "the table shows the value's row";

    UKey down;
    down.keyIndex = UKeyCode::kDown;
    int32_t told = target.told;
    EXPECT_TRUE(list->getClient()->keyDown(down));
    EXPECT_EQ(list->getSelection()->getValue(), 2);
    EXPECT_EQ(list->getFirstSelectedRow(), 2);
    EXPECT_FALSE(list->isRowSelected(1));
    EXPECT_GT(target.told, told);

    told = target.told;
    (void)list->getClient()->onMouseDown({5, 4 * 16 + 3});
    EXPECT_EQ(list->getSelection()->getValue(), 4);
    EXPECT_GT(target.told, told);

    // Others setting the value: the table follows once the notice arrives.
    list->getSelection()->setValue(0);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(list->getFirstSelectedRow(), 0);
    EXPECT_FALSE(list->isRowSelected(4));
    list->removeAt(0);
    EXPECT_EQ(list->getSelection()->getValue(), -1);
    EXPECT_EQ(list->getFirstSelectedRow(), -1) << "the removed row's mark does not pass to its successor";
    list->setSelection(3);
    list->removeAt(3);
    EXPECT_EQ(list->getSelection()->getValue(), 2) << "the last row selected: the new last row";
    EXPECT_EQ(list->getFirstSelectedRow(), 2);
}

// The list's rows as pixels, on white in black.
std::vector<uint32_t> stringListPixels(UStringList& list)
{
    UMatrixClient* client = list.getClient();
    client->setColor(UMatrixClient::kColorBackground, UColor::fromRgb8(255, 255, 255));
    client->setColor(UMatrixClient::kColorText, UColor::fromRgb8(0, 0, 0));
    platform::Surface surface(120, 3 * 16);
    {
        UDrawPort port(surface);
        port.fillRect(surface.bounds(), platform::rgb(255, 255, 255));
        client->draw(port, surface.bounds());
    }
    return std::vector<uint32_t>(surface.data(), surface.data() + surface.width() * 3 * 16);
}

TEST_F(StringLists, RowsDrawTranslatedEmphasisedOrAsALine)
{
    FTranslationTable::instance().addTranslation("stringlist_test drawn key", "us", "Shown");
    auto translated = makeList(UStringList::kTranslate);
    translated->addString("stringlist_test drawn key");
    auto plain = makeList();
    plain->addString("Shown");
    auto untranslated = makeList();
    untranslated->addString("stringlist_test drawn key");
    const std::vector<uint32_t> shown = stringListPixels(*plain);
    EXPECT_EQ(stringListPixels(*translated), shown) << "the translation is drawn";
    EXPECT_NE(stringListPixels(*untranslated), shown);
    EXPECT_EQ(translated->getString(0), "stringlist_test drawn key") << "the row keeps its source text";
    plain->setMarkedRow(0);
    platform::Surface surface(120, 16);
    UDrawPort port(surface);
    EXPECT_TRUE(plain->getMatrixDef()->drawCell(port, URect(0, 0, 120, 16), 0, 0));
    EXPECT_NE(port.getFont().getStyle() & UFont::kBold, 0) << "the marked row is emphasised";
    plain->addString("second");
    EXPECT_TRUE(plain->getMatrixDef()->drawCell(port, URect(0, 16, 120, 32), 0, 1));
    EXPECT_EQ(port.getFont().getStyle() & UFont::kBold, 0);

    auto line = makeList();
    line->addString("~-~");
    const std::vector<uint32_t> pixels = stringListPixels(*line);
    const auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y * 120 + x)]; };
    EXPECT_EQ(at(60, 2), platform::rgb(255, 255, 255));
    EXPECT_NE(at(60, 8), platform::rgb(255, 255, 255)) << "a line through the middle of the row";
    EXPECT_NE(at(1, 8), platform::rgb(255, 255, 255)) << "from the cell's left edge";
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
