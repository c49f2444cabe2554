// The column header and its companions: resizing with its minimum, sort clicks and their markers,
// drags that move columns, the cursors over edges and headers, the stored arrangement; the column
// chooser's buttons, OK, Cancel and closing by other means; the select-all view's menu items.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmbitset.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uiwizard.h"
#include "ui/lists/ucolumnchooser.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ucolumnview.h"
#include "ui/lists/umatrixview.h"
#include "ui/lists/uselectallnoneview.h"
#include "ui/menu/umenu.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

namespace columnheader_test {

using Orvantide::IPtr;
using Orvantide::Point;

namespace {

class HeaderHost : public viewhostscript::ScriptedViewHost {
public:
    // A press at the first point, moved through the others one per tracking step, let go at the last.
    void press(const std::vector<Point>& points)
    {
        std::vector<std::pair<int64_t, Point>> moves;
        for (size_t i = 1; i < points.size(); ++i)
            moves.emplace_back(static_cast<int64_t>(i), points[i]);
        ScriptedViewHost::press(points.empty() ? Point{} : points.front(), static_cast<int64_t>(points.size()),
                                std::move(moves));
    }
};

// Records the list's markers, sorting column and direction at every notice.
class SortSpy : public CmObject {
public:
    explicit SortSpy(UColumnList& list) : m_list(list) { list.addDependent(this); }
    ~SortSpy() override { m_list.removeDependent(this); }
    void update(CmObject* sender, int32_t) override
    {
        if (sender == &m_list)
            seen.push_back({m_list.getFlags() & 0x1c0u, m_list.getSortingColumn(), m_list.isDescending()});
    }
    struct Seen {
        uint32_t markers;
        int32_t sorting;
        bool descending;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;

private:
    UColumnList& m_list;
};

class DoubleClickHeader : public UColumnView {
public:
    using UColumnView::UColumnView;
    bool doubleClick = false;

protected:
    bool isDoubleClick() override { return doubleClick; }
};

class FixedWidths : public IColumnWidth {
public:
    int32_t getPreferredColumnWidth(int32_t id) override { return 60 + id; }
};

// Columns "a", "b", "c" 100 wide (minimum 40) in a list that moves, resizes and sorts.
IPtr<UColumnList> headerColumns(int32_t options = 0x1b)
{
    auto list = IPtr<UColumnList>::adopt(new UColumnList(options));
    for (const char* name : {"a", "b", "c"})
        (void)list->addColumn(100, name, 40);
    return list;
}

std::vector<std::string> namesOf(const UColumnList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names.push_back(list.getColumn(i)->name);
    return names;
}

// Presses at `at` and drags horizontally by `dx` in one step.
void drag(UColumnView& header, HeaderHost& host, int32_t at, int32_t dx)
{
    host.press({{at, 10}, {at + dx, 10}});
    (void)header.onMouseDown({at, 10});
}

} // namespace

// --- resizing

TEST(ColumnHeaderResize, FollowsTheDragAndStopsAtTheMinimum)
{
    HeaderHost host;
    const struct {
        int32_t dx;
        int32_t width;
    } cases[] = {{+50, 150}, {-30, 70}, {-90, 40}, {-500, 40}};
    for (const auto& c : cases) {
        auto list = headerColumns();
        UColumnView header(URect(0, 0, 400, 20), list.get(), nullptr);
        drag(header, host, 100, c.dx);
        EXPECT_EQ(list->findColumn(0)->width, c.width) << c.dx;
        EXPECT_EQ(list->findColumn(1)->width, 100);
    }
}

TEST(ColumnHeaderResize, DoubleClickAsksTheWidthSourceOnly)
{
    HeaderHost host;
    auto list = headerColumns();
    DoubleClickHeader header(URect(0, 0, 400, 20), list.get(), nullptr);
    header.doubleClick = true;
    host.press({{200, 10}});
    (void)header.onMouseDown({200, 10});
    EXPECT_EQ(list->findColumn(1)->width, 100) << "no width source: nothing";

    FixedWidths widths;
    list->setWidthSource(&widths);
    SortSpy spy(*list);
    host.press({{200, 10}});
    (void)header.onMouseDown({200, 10});
    EXPECT_EQ(list->findColumn(1)->width, 61 + 2 * header.getScheme().getMetric(0));
    EXPECT_EQ(spy.seen.size(), 1u);
}

// --- sorting and moving

TEST(ColumnHeaderSort, ClicksSortAndToggleTheDirectionWithMarkers)
{
    HeaderHost host;
    auto list = headerColumns();
    UColumnView header(URect(0, 0, 400, 20), list.get(), nullptr);
    SortSpy spy(*list);
    for (int i = 0; i < 3; ++i)
        drag(header, host, 150, i == 1 ? 2 : 0);   // two pixels still count as a click
    const std::vector<SortSpy::Seen> expected = {
        {0x40, 1, false}, {0xc0, 1, true}, {0xc0, 1, false}};
    EXPECT_EQ(spy.seen, expected);
    EXPECT_EQ(list->getFlags() & 0x1c0u, 0u);
    EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ColumnHeaderMove, DragsOverTwoPixelsMoveInsteadOfSorting)
{
    HeaderHost host;
    const struct {
        int32_t at;
        int32_t dx;
        std::vector<std::string> order;
    } cases[] = {
        {50, 3, {"a", "b", "c"}},      // a drag, but it lands where it was
        {50, 220, {"b", "a", "c"}},
        {50, 400, {"b", "c", "a"}},
        {250, -150, {"c", "a", "b"}},
        {150, -60, {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        auto list = headerColumns();
        UColumnView header(URect(0, 0, 400, 20), list.get(), nullptr);
        SortSpy spy(*list);
        drag(header, host, c.at, c.dx);
        EXPECT_EQ(namesOf(*list), c.order) << c.at << " by " << c.dx;
        for (const auto& seen : spy.seen)
            EXPECT_EQ(seen.markers, 0u) << "a drag never sorts";
        EXPECT_EQ(header.getDraggedColumn(), nullptr);
    }
}

TEST(ColumnHeaderMove, ASingleColumnOffersNothing)
{
    HeaderHost host;
    auto list = IPtr<UColumnList>::adopt(new UColumnList(0x1b));
    (void)list->addColumn(100, "only", 40);
    UColumnView header(URect(0, 0, 400, 20), list.get(), nullptr);
    SortSpy spy(*list);
    for (int32_t x : {50, 100})
        (void)header.onMouseMove({x, 10});
    EXPECT_EQ(header.getResizeColumn(), nullptr);
    EXPECT_EQ(header.getPressColumn(), nullptr);
    drag(header, host, 100, 40);
    drag(header, host, 50, 0);
    EXPECT_TRUE(spy.seen.empty());
    EXPECT_EQ(list->findColumn(0)->width, 100);
    EXPECT_EQ(header.getTipText(), "only");
}

// --- pointer, cursor and tips

TEST(ColumnHeaderPointer, FixedWidthColumnsNeverShowTheResizeCursor)
{
    HeaderHost host;
    auto list = headerColumns();
    list->findColumn(1)->flags |= UColumn::kFixedWidth;
    list->findColumn(1)->tip = "Bytes";
    UColumnView header(URect(0, 0, 400, 20), list.get(), nullptr);
    UCursor* resize = UCursor::get(UColumnView::kResizeCursor);
    UCursor* move = UCursor::get(UColumnView::kMoveCursor);

    (void)header.onMouseMove({199, 10});
    EXPECT_EQ(header.getResizeColumn(), nullptr);
    EXPECT_EQ(header.getCursorShown(), UColumnView::kMoveCursor);
    EXPECT_EQ(header.getTipText(), "b (Bytes)");

    (void)header.onMouseMove({102, 10});
    EXPECT_EQ(header.getResizeColumn(), list->findColumn(0));
    EXPECT_EQ(header.getCursorShown(), UColumnView::kResizeCursor);

    (void)header.onMouseMove({150, 10});
    EXPECT_EQ(header.getPressColumn(), list->findColumn(1));
    EXPECT_EQ(header.getCursorShown(), UColumnView::kMoveCursor);

    (void)header.onMouseLeave({500, 10});
    EXPECT_EQ(header.getPressColumn(), nullptr);
    EXPECT_EQ(header.getCursorShown(), 0);

    // Over the fixed column's edge the header offers a move, never a resize.
    ASSERT_EQ(host.cursors.size(), 4u);
    EXPECT_EQ(host.cursors[0], move);
    EXPECT_EQ(host.cursors[1], resize);
    EXPECT_EQ(host.cursors[2], move);
    EXPECT_NE(host.cursors[3], resize);
    resize->releaseReference();
    move->releaseReference();
}

TEST(ColumnHeaderPointer, FollowsTheContentViewsWidth)
{
    auto list = headerColumns();
    auto content = IPtr<UView>::adopt(new UView(URect(0, 0, 500, 300), nullptr));
    UColumnView header(URect(0, 0, 100, 20), list.get(), content.get());
    content->changed(11);
    EXPECT_EQ(header.getFrame().getWidth(), 500);
    ASSERT_TRUE(list->setColumnVisible(1, false));
    ASSERT_TRUE(list->setColumnVisible(2, false));
    content->changed(11);
    EXPECT_EQ(header.getFrame().getWidth(), 530) << "fewer than two columns leave room";
}

// --- drawing

TEST(ColumnHeaderDrawing, OneColumnSpansTheHeaderAndTheSortingColumnShowsItsArrow)
{
    auto paint = [](UColumnList& list) {
        platform::Surface surface(300, 20);
        UColumnView header(URect(0, 0, 300, 20), &list, nullptr);
        UDrawPort port(surface);
        header.draw(port, {0, 0, 300, 20});
        return surface;
    };
    // Untitled cells 100 wide: the first one's right edge is a dark line at x = 99.
    auto untitled = [](int32_t options, int32_t count) {
        auto list = IPtr<UColumnList>::adopt(new UColumnList(options));
        for (int32_t i = 0; i < count; ++i)
            (void)list->addColumn(100, nullptr, 40);
        return list;
    };
    auto three = untitled(0x13, 3);
    const platform::Surface plain = paint(*three);
    EXPECT_NE(plain.pixel(99, 2), plain.pixel(150, 2));
    EXPECT_EQ(plain.pixel(110, 10), plain.pixel(150, 2)) << "no arrow on an unsortable list";

    const platform::Surface single = paint(*untitled(0x13, 1));
    EXPECT_EQ(single.pixel(99, 2), single.pixel(150, 2)) << "one cell across the whole header";

    // The sort arrow sits in a square a quarter of the height inside the cell's left end.
    auto sorted = untitled(0x1b, 3);
    sorted->setSortingColumn(1);
    const platform::Surface arrow = paint(*sorted);
    EXPECT_NE(arrow.pixel(110, 10), arrow.pixel(150, 2));
    EXPECT_EQ(arrow.pixel(10, 10), plain.pixel(10, 10)) << "the other cells have none";
}

// --- the stored arrangement

TEST(ColumnHeaderSetup, AppliesWhenNamedAndStoresWhenDestroyed)
{
    const char* name = "columnheader_test.setup";
    auto list = headerColumns();
    {
        UColumnView header(URect(0, 0, 400, 20), list.get(), nullptr);
        header.setSetupName(name);
        EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"a", "b", "c"})) << "nothing stored yet";
        ASSERT_TRUE(list->moveColumn(2, 0));
        ASSERT_TRUE(list->setColumnWidth(0, 66));
    }
    auto again = headerColumns();
    {
        UColumnView header(URect(0, 0, 400, 20), again.get(), nullptr);
        header.setSetupName(name);
        EXPECT_EQ(namesOf(*again), (std::vector<std::string>{"c", "a", "b"}));
        EXPECT_EQ(again->findColumn(0)->width, 66);
        header.setSetupName("");
        ASSERT_TRUE(again->moveColumn(0, 2));
    }
    auto third = headerColumns();
    UColumnView header(URect(0, 0, 400, 20), third.get(), nullptr);
    header.setSetupName(name);
    EXPECT_EQ(namesOf(*third), (std::vector<std::string>{"c", "a", "b"})) << "an empty name stored nothing";
    header.setSetupName("");
    (void)FDefaultPool::global().setObject(UColumnList::kSetupSetName, name, nullptr, 0);
}

// --- the column chooser

namespace {

void press(UChooseColumnsController& chooser, const char* button)
{
    UValue* value = chooser.findValue(button);
    ASSERT_NE(value, nullptr) << button;
    value->setValueAndSend(1);
}

void typeWidth(UChooseColumnsController& chooser, int32_t width)
{
    chooser.findValue("width")->setValueAndSend(width);
}

struct Snapshot {
    std::vector<std::string> names;
    std::vector<int32_t> widths;
    std::vector<bool> visible;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const UColumnList& list)
{
    Snapshot s;
    for (int32_t i = 0; i < list.getCount(); ++i) {
        s.names.push_back(list.getColumn(i)->name);
        s.widths.push_back(list.getColumn(i)->width);
        s.visible.push_back(list.getColumn(i)->isVisible());
    }
    return s;
}

// The list view as the dialog builder would take it over.
IPtr<UView> buildList(UChooseColumnsController& chooser)
{
    return IPtr<UView>::adopt(chooser.createView("columns", URect(0, 0, 200, 300)));
}

// Moves "b" up, hides it and narrows it: the edits every chooser test makes.
void editSomething(UChooseColumnsController& chooser, IPtr<UView>& built)
{
    built = buildList(chooser);
    ASSERT_NE(built, nullptr);
    chooser.getView()->selectRow(1);
    press(chooser, "up");
    press(chooser, "hide");
    typeWidth(chooser, 55);
}

} // namespace

TEST(ColumnChooser, CancelRestoresTheDirectlyEditedList)
{
    auto list = headerColumns(0x1b | 0x10);
    const Snapshot before = snapshotOf(*list);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(list.get(), true));
    IPtr<UView> built;
    editSomething(*chooser, built);
    const Snapshot edited{{"b", "a", "c"}, {55, 100, 100}, {false, true, true}};
    EXPECT_EQ(snapshotOf(*list), edited);
    press(*chooser, "cancel");
    EXPECT_EQ(snapshotOf(*list), before);
    EXPECT_TRUE(chooser->isResolved());
}

TEST(ColumnChooser, ACopyReachesTheListOnlyOnOk)
{
    auto list = headerColumns(0x1b | 0x10);
    const Snapshot before = snapshotOf(*list);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(list.get(), false));
    IPtr<UView> built;
    editSomething(*chooser, built);
    EXPECT_EQ(snapshotOf(*list), before);
    SortSpy spy(*list);
    press(*chooser, "ok");
    EXPECT_EQ(snapshotOf(*list), (Snapshot{{"b", "a", "c"}, {55, 100, 100}, {false, true, true}}));
    EXPECT_EQ(spy.seen.size(), 1u);
}

TEST(ColumnChooser, ButtonsFollowTheSelectedColumn)
{
    auto list = headerColumns(0x1b | 0x10);
    list->findColumn(2)->flags &= ~(UColumn::kHideable | UColumn::kMovable);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(list.get(), true));
    const IPtr<UView> built = buildList(*chooser);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(chooser->createView("columns", URect(0, 0, 200, 300)), nullptr) << "built once";
    EXPECT_EQ(chooser->createView("other", URect(0, 0, 200, 300)), nullptr);
    UMatrixView* view = chooser->getView();
    EXPECT_EQ(view->getRowCount(), 3);

    auto enabled = [&chooser](const char* name) { return chooser->findValue(name)->isEnabled(); };
    view->selectRow(0);
    EXPECT_FALSE(enabled("up"));
    EXPECT_TRUE(enabled("down"));
    EXPECT_TRUE(enabled("hide"));
    EXPECT_FALSE(enabled("show"));
    press(*chooser, "up");
    EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"a", "b", "c"})) << "the first row stays";

    view->selectRow(2);
    EXPECT_FALSE(enabled("up"));
    EXPECT_FALSE(enabled("down"));
    EXPECT_EQ(chooser->findValue("width")->getValue(), 100);
    press(*chooser, "hide");
    EXPECT_TRUE(list->findColumn(2)->isVisible()) << "cannot be hidden";
    press(*chooser, "up");
    EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"a", "b", "c"})) << "cannot move";
    typeWidth(*chooser, 39);
    EXPECT_EQ(list->findColumn(2)->width, 100) << "below the minimum";

    view->selectRow(1);
    press(*chooser, "hide");
    EXPECT_FALSE(list->findColumn(1)->isVisible());
    EXPECT_TRUE(enabled("show"));
    EXPECT_FALSE(enabled("hide"));
    press(*chooser, "show");
    EXPECT_TRUE(list->findColumn(1)->isVisible());
}

TEST(ColumnChooser, TheCheckColumnTogglesOnAClick)
{
    auto list = headerColumns(0x1b | 0x10);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(list.get(), true));
    const IPtr<UView> built = buildList(*chooser);
    ASSERT_NE(built, nullptr);
    UMatrixDef* definition = chooser->getView()->getMatrixDef();
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(definition->onCellClick(URect(0, 0, 20, 16), 0, 2, false));
    EXPECT_FALSE(list->findColumn(2)->isVisible());
    EXPECT_TRUE(definition->onCellClick(URect(20, 0, 120, 16), 1, 1, false));
    EXPECT_TRUE(list->findColumn(1)->isVisible()) << "a single click on the title does nothing";
    EXPECT_FALSE(definition->onCellClick(URect(0, 0, 20, 16), 0, 3, false));
}

// --- the dialog itself, run modally on the headless display

namespace {

constexpr int64_t kMs = 1000000;

class ChooserDialogTest : public ::testing::Test {
protected:
    ChooserDialogTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Chooser";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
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
    void pressKey(uint8_t keyIndex)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = UKeyCode{0, keyIndex, 0};
        ASSERT_TRUE(display.injectEvent(event));
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    UScheme m_look;
    UScheme* m_savedLook = nullptr;
};

// Edits the list while the dialog runs, then closes it the way the test says.
class EditingStep : public CmObject {
public:
    std::function<void()> action;
    int32_t notify(FMessage&) override
    {
        action();
        return 1;
    }
};

} // namespace

TEST_F(ChooserDialogTest, ClosingOtherThanByOkOrCancelIsCancel)
{
    auto list = headerColumns(0x1b | 0x10);
    const Snapshot before = snapshotOf(*list);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(list.get(), true));
    EditingStep step;
    step.action = [&] {
        ASSERT_NE(chooser->getView(), nullptr);
        chooser->getView()->selectRow(2);
        press(*chooser, "up");
        press(*chooser, "hide");
        EXPECT_NE(snapshotOf(*list), before);
        pressKey(UKeyCode::kEscape);
    };
    FMessenger::instance()->post(&step, new FMessage("Step"));
    display.postWakeup();
    EXPECT_TRUE(chooser->openChooseColumnsDialog());
    FMessenger::instance()->cancelPosted(&step);
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
    EXPECT_EQ(snapshotOf(*list), before);
}

TEST_F(ChooserDialogTest, OkClosesTheDialogAndKeepsTheEdits)
{
    auto list = headerColumns(0x1b | 0x10);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(list.get(), false));
    EditingStep step;
    step.action = [&] {
        ASSERT_NE(chooser->getView(), nullptr);
        chooser->getView()->selectRow(2);
        press(*chooser, "up");
        press(*chooser, "ok");
    };
    FMessenger::instance()->post(&step, new FMessage("Step"));
    display.postWakeup();
    EXPECT_TRUE(chooser->openChooseColumnsDialog());
    FMessenger::instance()->cancelPosted(&step);
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
    EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"a", "c", "b"}));
}

// --- the select-all view

TEST(SelectAllNone, MenuItemsFollowTheSelection)
{
    CmBitSet set(4);
    auto target = IPtr<UView>::adopt(new UView(URect(0, 0, 100, 100), nullptr));
    auto view = IPtr<USelectAllNoneView>::adopt(new USelectAllNoneView(target.get(), &set));
    EXPECT_EQ(view->getFrame(), target->getFrame());
    EXPECT_EQ(view->getAutosizeFlags(), 0xf00u);

    auto ask = [&view](UMenu& menu, bool withWhere) {
        FMessage message("ContextMenu");
        message.setObjectArg("Menu", &menu);
        if (withWhere)
            message.setOwnedObjectArg("Where", IPtr<CmObject>::adopt(new URect(0, 0, 1, 1)));
        return view->notify(message);
    };
    const struct {
        std::vector<int32_t> selected;
        bool allEnabled;
        bool noneEnabled;
    } cases[] = {{{}, true, false}, {{1}, true, true}, {{0, 1, 2, 3}, false, true}};
    for (const auto& c : cases) {
        for (int32_t bit = 0; bit < set.size(); ++bit)
            (void)set.set(bit, false);
        for (int32_t bit : c.selected)
            (void)set.set(bit);
        // The set is 32 bits wide: "all" means all of them.
        if (c.selected.size() == 4)
            for (int32_t bit = 0; bit < set.size(); ++bit)
                (void)set.set(bit);
        auto menu = IPtr<UMenu>::adopt(new UMenu("context", 0, nullptr));
        EXPECT_EQ(ask(*menu, true), 2);
        ASSERT_EQ(menu->countItems(), 2) << "no separator in an empty menu";
        EXPECT_EQ(menu->getItem(0)->isEnabled(), c.allEnabled);
        EXPECT_EQ(menu->getItem(1)->isEnabled(), c.noneEnabled);
    }
    auto busy = IPtr<UMenu>::adopt(new UMenu("context", 0, nullptr));
    (void)busy->addNewItem("Copy");
    EXPECT_EQ(ask(*busy, true), 2);
    EXPECT_EQ(busy->countItems(), 4);
    EXPECT_EQ(ask(*busy, false), -1);

    FMessage all("MenuSelect");
    all.setInt64Arg("Tag", USelectAllNoneView::kSelectAllTag);
    EXPECT_EQ(view->notify(all), 1);
    EXPECT_TRUE(set.test(0) && set.test(3));
    FMessage none("MenuSelect");
    none.setInt64Arg("Tag", USelectAllNoneView::kSelectNoneTag);
    EXPECT_EQ(view->notify(none), 1);
    EXPECT_FALSE(set.test(0) || set.test(3));
}

} // namespace columnheader_test
