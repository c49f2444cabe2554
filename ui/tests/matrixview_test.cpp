// Tables: who keeps the selection, row counts and their limits, the mouse and the keys turned into
// selections and focus moves, painting only the rows asked for, drag images, in-place editors,
// type-ahead, and the row scale underneath.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "platform/draw.h"
#include "project/gaction.h"
#include "ui/control/ukeyselector.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/edit/gviewer.h"
#include "ui/view/uscale.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixclient.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uscheme.h"

namespace matrixview_test {

using Orvantide::IPtr;
using Orvantide::Point;

constexpr int32_t kRowHeight = 16;

// Modifiers, buttons, a clock that each tracking step advances by 1 ms, and a timed mouse path (in
// root coordinates) for tables outside a window.
class TableHost : public UViewHost {
public:
    TableHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~TableHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView* view) const override { return view && view == window; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override { focus = view; }
    uint32_t lastButtons() const override { return buttons; }
    bool invalidateWindow(UView*, const Orvantide::Rect& rect) override
    {
        invalidated.push_back(rect);
        return true;
    }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    uint32_t mouseButtons() const override { return now < releaseAt ? buttons : 0u; }
    uint32_t modifiers() const override { return mods; }
    Point mousePosition() const override
    {
        Point at = start;
        for (const auto& [from, where] : path)
            if (from <= now)
                at = where;
        return at;
    }
    bool trackingStep() override
    {
        ++now;
        return true;
    }
    int64_t ticks() const override { return now; }

    UView* focus = nullptr;
    const UView* window = nullptr; // the one view that counts as a window
    std::vector<Orvantide::Rect> invalidated;
    uint32_t buttons = 1;
    uint32_t mods = 0;
    int64_t now = 1000;
    int64_t releaseAt = 0;
    Point start;
    std::vector<std::pair<int64_t, Point>> path;

private:
    UViewHost* m_previous;
};

// Tells what the table asked: selections (kept here when the table lets the definition keep
// them), clicks, entered cells, drawn rows; refuses focus on some cells and edits others.
class SpyDef : public UMatrixDef {
public:
    bool selectRow(int32_t row) override
    {
        selectAsked.push_back(row);
        kept.insert(row);
        return true;
    }
    bool deselectRow(int32_t row) override
    {
        kept.erase(row);
        return true;
    }
    bool isRowSelected(int32_t row) override { return kept.count(row) != 0; }
    bool onCellClick(const URect&, int32_t column, int32_t row, bool byKeyboard) override
    {
        clicks.push_back({column, row});
        lastByKeyboard = byKeyboard;
        return handleClicks || editable.count({column, row}) != 0;
    }
    bool canFocusCell(int32_t column, int32_t row) override { return refused.count({column, row}) == 0; }
    bool cellEntered(int32_t row, int32_t column, bool) override
    {
        entered.push_back({column, row});
        return true;
    }
    bool drawCell(UDrawPort& port, const URect& cell, int32_t, int32_t row) override
    {
        drawn.push_back(row);
        if (writes)
            port.drawString("x", {cell.left + 2, cell.top + 12});
        return true;
    }
    void nextRow() override { ++nextRows; }
    const char* getRowItem(int32_t row) override
    {
        return row >= 0 && row < int32_t(items.size()) ? items[size_t(row)].c_str() : nullptr;
    }

    std::set<int32_t> kept;
    std::vector<int32_t> selectAsked;
    std::vector<std::pair<int32_t, int32_t>> clicks;
    std::vector<std::pair<int32_t, int32_t>> entered;
    std::set<std::pair<int32_t, int32_t>> refused;
    std::set<std::pair<int32_t, int32_t>> editable;
    std::vector<int32_t> drawn;
    std::vector<std::string> items;
    int32_t nextRows = 0;
    bool handleClicks = false;
    bool lastByKeyboard = false;
    bool writes = false;
};

IPtr<UColumnList> twoColumns()
{
    auto columns = IPtr<UColumnList>::adopt(new UColumnList(3));
    (void)columns->addColumn(60, "A");
    (void)columns->addColumn(60, "B");
    return columns;
}

// A table of two columns 60 wide, rows 16 high, 160 high (ten rows in sight).
struct Table {
    Table(uint64_t flags, uint32_t options, int32_t rows, const URect& frame = URect(0, 0, 200, 160))
    {
        def = new SpyDef;
        auto columns = twoColumns();
        view = IPtr<UMatrixView>::adopt(new UMatrixView(frame, flags, def, columns.get(), -1, options));
        view->setRowMetric(kRowHeight);
        view->setRowCount(rows);
        def->selectAsked.clear();
    }
    UMatrixClient& client() { return *view->getClient(); }
    std::set<int32_t> selected() const
    {
        std::set<int32_t> rows;
        for (int32_t r = 0; r < view->getRowCount(); ++r)
            if (view->isRowSelected(r))
                rows.insert(r);
        return rows;
    }
    void click(int32_t row, uint32_t mods, TableHost& host, int32_t x = 10)
    {
        host.mods = mods;
        host.releaseAt = host.now; // released at once: no drag
        (void)client().onMouseDown({x, row * kRowHeight + 3});
        host.mods = 0;
    }
    bool key(uint8_t keyIndex, uint8_t mods = 0)
    {
        UKey key;
        key.keyIndex = keyIndex;
        key.modifiers = mods;
        return client().keyDown(key);
    }
    std::pair<int32_t, int32_t> focus() const { return {view->getFocusColumn(), view->getFocusRow()}; }

    SpyDef* def = nullptr; // the view's
    IPtr<UMatrixView> view;
};

TEST(MatrixView, TheViewOrTheDefinitionKeepsTheSelection)
{
    for (const bool definitionKeeps : {false, true}) {
        const uint64_t flags = UMatrixView::kMouseSelects | (definitionKeeps ? UMatrixView::kDefinitionSelects : 0);
        Table t(flags | UMatrixView::kSingleSelection, 0, 6);
        t.view->selectRow(2);
        t.view->selectRow(4);
        EXPECT_EQ(t.selected(), std::set<int32_t>{4}) << "single selection, definition keeps: " << definitionKeeps;
        EXPECT_EQ(t.def->kept.count(4), 1u) << "the definition is told either way";
        EXPECT_EQ(t.def->kept.count(2), 0u);
        t.view->selectRow(6);
        t.view->selectRow(-1);
        EXPECT_EQ(t.view->getFirstSelectedRow(), 4) << "rows outside the table are ignored";
    }
    // The view's own set: the anchor follows the first selection into an empty set.
    Table t(UMatrixView::kMouseSelects, 0, 8);
    t.view->selectRow(3);
    t.view->selectRow(5);
    EXPECT_EQ(t.client().anchorRow, 3);
    t.view->deselectRow(3);
    EXPECT_EQ(t.client().anchorRow, -1) << "deselecting the anchor clears it";
    t.view->deselectAll();
    t.view->selectRow(6);
    EXPECT_EQ(t.client().anchorRow, 6);
    t.def->kept.clear();
    t.view->setRowCount(3);
    t.view->setRowCount(8);
    EXPECT_TRUE(t.selected().empty()) << "rows dropped by shrinking come back unselected";
}

TEST(MatrixView, DefinitionKeepingTheSelectionFindsTheFocusRow)
{
    auto* def = new SpyDef;
    def->kept = {3};
    UMatrixView view(URect(0, 0, 200, 160), UMatrixView::kDefinitionSelects | UMatrixView::kKeepSelection, def,
                     nullptr, -1, 0);
    view.setRowCount(6);
    EXPECT_EQ(view.getFocusRow(), 3);
    EXPECT_TRUE(def->selectAsked.empty()) << "a selected row was found: nothing chosen";
}

TEST(MatrixView, KeepingASelectionChoosesARowWhenTheCountChanges)
{
    Table t(UMatrixView::kMouseSelects | UMatrixView::kKeepSelection | UMatrixView::kSingleSelection, 0, 0);
    ASSERT_TRUE(t.view->setRowCount(5));
    EXPECT_EQ(t.selected(), std::set<int32_t>{0}) << "rows arriving in an empty table";
    ASSERT_TRUE(t.view->setRowCount(10));
    EXPECT_EQ(t.selected(), std::set<int32_t>{0}) << "growing keeps the selection";
    t.view->selectRow(8);
    ASSERT_TRUE(t.view->setRowCount(5));
    EXPECT_EQ(t.selected(), std::set<int32_t>{4}) << "the selected row went: the last row is taken";
    t.view->selectRow(2);
    ASSERT_TRUE(t.view->setRowCount(3));
    EXPECT_EQ(t.selected(), std::set<int32_t>{2}) << "a selection that stays is kept";

    Table loose(UMatrixView::kMouseSelects | UMatrixView::kSingleSelection, 0, 0);
    ASSERT_TRUE(loose.view->setRowCount(5));
    EXPECT_TRUE(loose.selected().empty()) << "without keeping a selection nothing is chosen";
}

TEST(MatrixView, RowCountsWhoseRowsPassTheCoordinatesAreRefused)
{
    Table t(UMatrixView::kMouseSelects, 0, 10);
    EXPECT_FALSE(t.view->setRowCount(INT32_MAX / 8)) << "16-pixel rows past 2^31";
    EXPECT_EQ(t.view->getRowCount(), 10);
    EXPECT_FALSE(t.view->setRowCount(-1));
    ASSERT_TRUE(t.view->setRowCount(100000));
    const URect data = t.view->getDataRect();
    EXPECT_EQ(data.getHeight(), 100000 * kRowHeight);
    t.view->setRowMetric(30000);
    EXPECT_EQ(t.view->getRowHeight(), kRowHeight) << "a row height that would overflow is refused";
    int32_t column = -1;
    int32_t row = -1;
    EXPECT_TRUE(t.view->cellAt({5, 99999 * kRowHeight + 1}, column, row));
    EXPECT_EQ(row, 99999);
}

TEST(MatrixView, MouseClicksSelectRows)
{
    constexpr uint64_t kSelects = UMatrixView::kMouseSelects;
    constexpr uint8_t kCtrl = UKeyCode::kCtrl;
    constexpr uint8_t kShift = UKeyCode::kShift;
    struct Click {
        int32_t row;
        uint32_t mods;
    };
    struct Case {
        const char* name;
        uint64_t flags;
        uint32_t options;
        std::vector<Click> clicks;
        bool definitionHandles;
        std::set<int32_t> expected;
    };
    const Case cases[] = {
        {"plain clicks replace", kSelects, 0, {{2, 0}, {5, 0}}, false, {5}},
        {"ctrl adds and removes", kSelects, 0, {{2, 0}, {4, kCtrl}, {6, kCtrl}, {2, kCtrl}}, false, {4, 6}},
        {"shift extends from the anchor", kSelects, 0, {{1, 0}, {4, kShift}}, false, {1, 2, 3, 4}},
        {"shift back over the anchor", kSelects, 0, {{4, 0}, {6, kShift}, {2, kShift}}, false, {2, 3, 4}},
        {"toggle mode", kSelects, UMatrixView::kToggleMode, {{3, 0}, {5, 0}, {3, 0}}, false, {5}},
        {"toggle alone", kSelects, UMatrixView::kToggleMode | UMatrixView::kToggleAlone, {{3, 0}, {5, 0}}, false, {5}},
        {"toggle alone, ctrl adds", kSelects, UMatrixView::kToggleMode | UMatrixView::kToggleAlone,
         {{3, 0}, {5, kCtrl}}, false, {3, 5}},
        {"single selection ctrl keeps its last row", kSelects | UMatrixView::kSingleSelection | UMatrixView::kKeepSelection,
         0, {{3, 0}, {3, kCtrl}}, false, {3}},
        {"keep a multiple selection for a drag", kSelects | UMatrixView::kKeepOnClick | UMatrixView::kClickOutsideDeselects,
         0, {{1, 0}, {3, kShift}, {2, 0}}, true, {1, 2, 3}},
        {"then reduce it when no drag came", kSelects | UMatrixView::kKeepOnClick | UMatrixView::kClickOutsideDeselects,
         0, {{1, 0}, {3, kShift}, {2, 0}}, false, {2}},
        {"no mouse selection", 0, 0, {{2, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        TableHost host;
        Table t(c.flags, c.options, 10);
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            t.def->handleClicks = c.definitionHandles && i + 1 == c.clicks.size();
            t.click(c.clicks[i].row, c.clicks[i].mods, host);
        }
        EXPECT_EQ(t.selected(), c.expected) << c.name;
    }
}

TEST(MatrixView, ClicksTellTheDefinitionWhereTheUserWent)
{
    TableHost host;
    Table t(UMatrixView::kMouseSelects | UMatrixView::kClickOutsideDeselects, 0, 4);
    t.click(1, 0, host, 70);
    ASSERT_EQ(t.def->entered.size(), 1u);
    EXPECT_EQ(t.def->entered[0], std::make_pair(1, 1));
    EXPECT_EQ(t.def->clicks.back(), std::make_pair(1, 1));
    EXPECT_EQ(t.focus(), std::make_pair(1, 1));
    // Below the rows: the outside path, which deselects.
    t.click(8, 0, host);
    EXPECT_EQ(t.def->entered.back(), std::make_pair(-1, -1));
    EXPECT_EQ(t.def->clicks.back().second, -1);
    EXPECT_TRUE(t.selected().empty());
}

// A selection drag below the rows in sight scrolls; each scrolled step lasts 100 ms at least.
TEST(MatrixView, DragSelectsARangeAndScrollsInTimedSteps)
{
    class TimedView : public UMatrixView {
    public:
        TimedView(UMatrixDef* def, TableHost& host, UColumnList* columns)
            : UMatrixView(URect(0, 0, 200, 160), kMouseSelects | kVerticalBar, def, columns, -1, 0), m_host(host)
        {
        }
        void selectRow(int32_t row) override
        {
            if (!isRowSelected(row))
                times.push_back({row, m_host.now});
            UMatrixView::selectRow(row);
        }
        std::vector<std::pair<int32_t, int64_t>> times;

    private:
        TableHost& m_host;
    };
    TableHost host;
    auto columns = twoColumns();
    auto view = IPtr<TimedView>::adopt(new TimedView(new SpyDef, host, columns.get()));
    view->setRowMetric(kRowHeight);
    view->setRowCount(100);
    host.start = {10, 2 * kRowHeight + 3};
    // The pointer goes below the visible rows and stays there until released.
    host.path = {{1005, Point{10, 170}}};
    host.releaseAt = 1800;
    (void)view->getClient()->onMouseDown({10, 2 * kRowHeight + 3});
    EXPECT_FALSE(view->isTracking());
    ASSERT_GE(view->times.size(), 5u);
    EXPECT_EQ(view->times.front().first, 2);
    const int32_t last = view->getFirstSelectedRow() + int32_t(view->times.size()) - 1;
    for (int32_t r = 2; r <= last; ++r)
        EXPECT_TRUE(view->isRowSelected(r)) << r;
    EXPECT_GT(view->getVerticalPosition(), 0) << "the table scrolled";
    // After the first step to the pointer, the rows came with the scroll steps, each lasting its time.
    int64_t previous = -1;
    int32_t steps = 0;
    for (const auto& [row, time] : view->times) {
        if (row <= 10 || time == previous)
            continue;
        if (previous >= 0) {
            EXPECT_GE(time - previous, UMatrixClient::kAutoScrollStepMs) << "row " << row;
        }
        ++steps;
        previous = time;
    }
    EXPECT_GE(steps, 3);
}

TEST(MatrixView, KeysMoveTheRowSelectionFromTheAnchor)
{
    TableHost host;
    Table t(UMatrixView::kMouseSelects, 0, 10);
    t.click(3, 0, host);
    struct Step {
        uint8_t key;
        uint8_t mods;
        std::set<int32_t> expected;
    };
    const Step steps[] = {
        {UKeyCode::kDown, UKeyCode::kShift, {3, 4}},
        {UKeyCode::kDown, UKeyCode::kShift, {3, 4, 5}},
        {UKeyCode::kUp, UKeyCode::kShift, {3, 4}},
        {UKeyCode::kDown, 0, {5}},
        {UKeyCode::kUp, 0, {4}},
        {UKeyCode::kUp, UKeyCode::kShift, {3, 4}},
        {UKeyCode::kEnd, 0, {9}},
        {UKeyCode::kDown, 0, {9}},
        {UKeyCode::kHome, 0, {0}},
        {UKeyCode::kPageDown, 0, {10 - 1}},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(t.key(s.key, s.mods));
        EXPECT_EQ(t.selected(), s.expected) << "key " << int(s.key) << " mods " << int(s.mods);
    }
    EXPECT_EQ(t.view->getFocusRow(), 9);
}

TEST(MatrixView, CellFocusSkipsRefusedCells)
{
    Table t(UMatrixView::kCellFocus, 0, 4);
    ASSERT_EQ(t.focus(), std::make_pair(0, 0));
    t.def->refused = {{1, 0}, {0, 2}, {1, 2}};
    EXPECT_TRUE(t.key(UKeyCode::kRight));
    EXPECT_EQ(t.focus(), std::make_pair(0, 1)) << "(1, 0) refused: wrapped to the next row";
    EXPECT_TRUE(t.key(UKeyCode::kDown));
    EXPECT_EQ(t.focus(), std::make_pair(0, 3)) << "row 2 refused in this column";
    EXPECT_TRUE(t.key(UKeyCode::kDown));
    EXPECT_EQ(t.focus(), std::make_pair(0, 3)) << "at the end: stays";
    EXPECT_FALSE(t.key(UKeyCode::kTab)) << "Tab moves no focus cell";
    t.def->refused = {{0, 0}, {1, 0}};
    EXPECT_TRUE(t.key(UKeyCode::kHome));
    EXPECT_EQ(t.focus(), std::make_pair(0, 3)) << "nowhere to go: the start cell";
}

TEST(MatrixView, TabWhileEditingSkipsCellsThatDoNotEdit)
{
    Table t(UMatrixView::kCellFocus, 0, 4);
    t.def->editable = {{1, 2}};
    t.view->setEditView(new UTextEdit(URect(0, 0, 60, 16), 0, nullptr, -1, "x"), false);
    ASSERT_NE(t.view->getEditView(), nullptr);
    EXPECT_TRUE(t.key(UKeyCode::kTab));
    EXPECT_EQ(t.focus(), std::make_pair(1, 2));
    EXPECT_TRUE(t.def->lastByKeyboard);
    EXPECT_EQ(t.view->getEditView(), nullptr) << "the editor went when the edit moved";
    // From there no cell edits: back to the start.
    t.view->setEditView(new UTextEdit(URect(60, 32, 120, 48), 0, nullptr, -1, "x"), false);
    EXPECT_TRUE(t.key(UKeyCode::kTab));
    EXPECT_EQ(t.focus(), std::make_pair(1, 2));
    t.view->setEditView(new UTextEdit(URect(60, 32, 120, 48), 0, nullptr, -1, "x"), false);
    EXPECT_TRUE(t.key(UKeyCode::kTab, UKeyCode::kShift));
    EXPECT_EQ(t.focus(), std::make_pair(1, 2)) << "backwards no cell edits either";
}

TEST(MatrixView, LeavingAMatrixHandsTheFocusHeightToTheNext)
{
    TableHost host;
    UView root(URect(0, 0, 500, 400), nullptr);
    auto columns = twoColumns();
    auto* left = new UMatrixView(URect(0, 0, 200, 200), UMatrixView::kCellFocus, new SpyDef, columns.get(), -1,
                                 UMatrixView::kLeaveRight);
    auto* right = new UMatrixView(URect(220, 32, 420, 232), UMatrixView::kCellFocus, new SpyDef, columns.get(), -1,
                                  UMatrixView::kLeaveLeft);
    (void)root.addView(left);
    (void)root.addView(right);
    for (UMatrixView* view : {left, right}) {
        view->setRowMetric(kRowHeight);
        view->setRowCount(10);
    }
    right->setFocusAndAnchorRow(4);
    right->setFocusColumn(0);
    UKey key;
    key.keyIndex = UKeyCode::kLeft;
    EXPECT_FALSE(right->getClient()->keyDown(key)) << "Left at column 0 leaves the view";
    EXPECT_EQ(right->getFocusRow(), 4);
    EXPECT_GE(UMatrixClient::savedFocusHeight(), 0);
    left->getClient()->focusGained();
    EXPECT_EQ(left->getFocusRow(), 6) << "the same height, two rows lower in the left table";
    EXPECT_EQ(UMatrixClient::savedFocusHeight(), -1);
}

TEST(MatrixView, WheelRedrawsTheFocusRowInCellFocusMode)
{
    for (const uint64_t flags : {UMatrixView::kCellFocus, uint64_t(0)}) {
        TableHost host;
        Table t(flags, 0, 20);
        host.window = t.view.get();
        t.view->setFocusColumn(1);
        t.view->setFocusAndAnchorRow(3);
        host.invalidated.clear();
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Distance", -1);
        EXPECT_EQ(t.client().notify(wheel), 0) << "the scroll view still scrolls";
        if (!flags) {
            EXPECT_TRUE(host.invalidated.empty()) << "no focus cell, nothing to redraw";
            continue;
        }
        ASSERT_EQ(host.invalidated.size(), 1u);
        const Orvantide::Rect& row = host.invalidated.front();
        EXPECT_LE(row.top, 3 * kRowHeight);
        EXPECT_GE(row.bottom, 4 * kRowHeight);
        EXPECT_LE(row.getHeight(), kRowHeight) << "only the focus row";
    }
}

TEST(MatrixView, KeysOnAnEmptyMatrixDoNothing)
{
    struct Case {
        uint8_t key;
        uint32_t options;
        bool handled;
    };
    const Case cases[] = {
        {UKeyCode::kLeft, UMatrixView::kLeaveLeft, false},  {UKeyCode::kRight, UMatrixView::kLeaveRight, false},
        {UKeyCode::kLeft, 0, true},                         {UKeyCode::kRight, 0, true},
        {UKeyCode::kUp, 0, true},                           {UKeyCode::kDown, UMatrixView::kLeaveLeft, true},
        {UKeyCode::kHome, 0, true},                         {UKeyCode::kEnd, 0, true},
        {UKeyCode::kPageUp, 0, true},                       {UKeyCode::kPageDown, 0, true},
        {UKeyCode::kTab, 0, true},
    };
    for (const uint64_t flags : {UMatrixView::kMouseSelects, UMatrixView::kCellFocus}) {
        for (const Case& c : cases) {
            Table t(flags, c.options, 0);
            const auto before = t.focus();
            EXPECT_EQ(t.key(c.key), c.handled) << "key " << int(c.key);
            EXPECT_EQ(t.focus(), before);
            EXPECT_TRUE(t.def->selectAsked.empty());
        }
    }
    Table t(UMatrixView::kMouseSelects | UMatrixView::kTypeAhead, 0, 0);
    UKey typed;
    typed.character = 'a';
    EXPECT_FALSE(t.client().keyDown(typed)) << "type-ahead with no rows";
    TableHost host;
    t.click(0, 0, host);
    EXPECT_EQ(t.def->entered.back(), std::make_pair(-1, -1)) << "a click reaches only the outside path";
}

TEST(MatrixView, PaintAsksOnlyTheRowsMeetingTheArea)
{
    Table t(0, 0, 1000);
    platform::Surface surface(200, 400);
    {
        UDrawPort port(surface);
        t.client().draw(port, {0, 10 * kRowHeight + 4, 200, kRowHeight});
    }
    EXPECT_EQ(t.def->drawn, (std::vector<int32_t>{10, 10, 11, 11})) << "two columns of rows 10 and 11";
    EXPECT_EQ(t.def->nextRows, 12) << "ten skipped rows and two drawn";
}

TEST(MatrixView, PaintShowsSelectionAndStripes)
{
    Table t(UMatrixView::kMouseSelects, UMatrixView::kStripedRows, 4);
    t.client().setColor(UMatrixClient::kColorSelection, UColor::fromRgb8(200, 0, 0));
    t.client().setColor(UMatrixClient::kColorStripe, UColor::fromRgb8(0, 0, 200));
    t.client().setColor(UMatrixClient::kColorBackground, UColor::fromRgb8(255, 255, 255));
    t.view->selectRow(2);
    platform::Surface surface(200, 160);
    {
        UDrawPort port(surface);
        t.client().draw(port, surface.bounds());
    }
    EXPECT_EQ(surface.pixel(100, 0 * kRowHeight + 5), platform::rgb(255, 255, 255));
    EXPECT_EQ(surface.pixel(100, 1 * kRowHeight + 5), platform::rgb(0, 0, 200));
    EXPECT_EQ(surface.pixel(100, 2 * kRowHeight + 5), platform::rgb(200, 0, 0));
    EXPECT_EQ(surface.pixel(100, 6 * kRowHeight + 5), platform::rgb(255, 255, 255)) << "below the rows";
}

// Which weight each drawn text was asked in, and where.
class WeightSpyFonts : public UFontEngine {
public:
    platform::FontMetrics metrics(const platform::FontDescription&) override { return {8, 2, 11, 1}; }
    int32_t measure(const platform::FontDescription&, std::string_view text) override
    {
        return 5 * static_cast<int32_t>(text.size());
    }
    void draw(platform::PixelView, const platform::Rect&, const platform::FontDescription& font, platform::Point at,
              std::string_view, platform::Color) override
    {
        texts.push_back({at.x, font.weight});
    }
    std::vector<std::pair<int32_t, int32_t>> texts; // x, weight
};

// The list font is swapped for one with a face for the test's length: a font without a face keeps
// whatever the device realised before, style included.
struct FacedListFont {
    FacedListFont() : saved(UScheme::defaultScheme().getFont(UMatrixClient::kFontList))
    {
        UScheme::defaultScheme().setFont(UMatrixClient::kFontList, UFont(0, "DejaVu Sans", 12));
    }
    ~FacedListFont() { UScheme::defaultScheme().setFont(UMatrixClient::kFontList, saved); }
    UFont saved;
};

TEST(MatrixView, BoldFirstColumnDrawsColumnZeroBold)
{
    FacedListFont faced;
    struct Case {
        uint32_t options;
        int32_t firstWeight;
    };
    for (const Case& c : {Case{UMatrixView::kBoldFirstColumn, 700}, Case{0, 400}}) {
        Table t(0, c.options, 2);
        t.def->writes = true;
        platform::Surface surface(200, 160);
        WeightSpyFonts fonts;
        auto device = IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(platform::PixelView(surface), &fonts));
        {
            UDrawPort port(device.get(), {0, 0}, surface.bounds());
            t.client().draw(port, surface.bounds());
        }
        ASSERT_EQ(fonts.texts.size(), 4u) << c.options;
        for (const auto& [x, weight] : fonts.texts)
            EXPECT_EQ(weight, x < 60 ? c.firstWeight : 400) << "options " << c.options << ", text at x " << x;
    }
}

TEST(MatrixView, DragImageHoldsTwentyRowsAtMost)
{
    Table t(UMatrixView::kMouseSelects, 0, 40);
    EXPECT_EQ(t.view->createDragImage().get(), nullptr) << "nothing selected";
    for (int32_t r = 5; r < 35; ++r)
        t.view->selectRow(r);
    t.def->drawn.clear();
    IPtr<UDIBitmap> image = t.view->createDragImage();
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getHeight(), UMatrixView::kDragImageRows * kRowHeight);
    EXPECT_EQ(image->getWidth(), t.client().getWidth());
    std::vector<int32_t> expected;
    for (int32_t r = 5; r < 25; ++r)
        expected.push_back(r);
    EXPECT_EQ(t.def->drawn, expected);
}

TEST(MatrixView, EditorStaysOnASizeNoticeAndGoesAfterReset)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    Table t(UMatrixView::kCellFocus, 0, 4);
    auto* edit = new UTextEdit(URect(0, 0, 60, 16), 0, nullptr, -1, "x");
    t.view->setEditView(edit, false);
    edit->changed(11);
    EXPECT_FALSE(messenger->hasPosted(&t.client()));
    messenger->dispatchPosted();
    EXPECT_EQ(t.view->getEditView(), edit);
    edit->changed(1);
    edit->changed(1);
    EXPECT_EQ(t.view->getEditView(), edit) << "not inside the message that ended the edit";
    messenger->dispatchPosted();
    EXPECT_EQ(t.view->getEditView(), nullptr);
    EXPECT_FALSE(messenger->hasPosted(&t.client()));
}

TEST(MatrixView, TypeAheadSelectsByPrefix)
{
    TableHost host;
    Table t(UMatrixView::kMouseSelects | UMatrixView::kTypeAhead, 0, 5);
    t.def->items = {"Alpha", "beta", "Bravo", "Charlie", "bravado"};
    auto type = [&](char c) {
        UKey key;
        key.character = uint8_t(c);
        return t.client().keyDown(key);
    };
    EXPECT_TRUE(type('b'));
    EXPECT_EQ(t.selected(), std::set<int32_t>{1});
    EXPECT_TRUE(type('r'));
    EXPECT_EQ(t.selected(), std::set<int32_t>{2}) << "\"br\"";
    EXPECT_TRUE(type('a'));
    EXPECT_TRUE(type('v'));
    EXPECT_TRUE(type('a'));
    EXPECT_TRUE(type('d'));
    EXPECT_EQ(t.selected(), std::set<int32_t>{4}) << "\"bravad\"";
    host.now += UKeySelector::kPauseMs + 1;
    EXPECT_TRUE(type('b'));
    EXPECT_EQ(t.selected(), std::set<int32_t>{1}) << "a new prefix after a pause, wrapping";
    EXPECT_TRUE(type('b'));
    EXPECT_EQ(t.selected(), std::set<int32_t>{2}) << "the same letter steps on";
    EXPECT_TRUE(type('z'));
    EXPECT_EQ(t.selected(), std::set<int32_t>{2}) << "no match leaves the selection";
}

TEST(MatrixView, NavigateActionsBecomeKeys)
{
    auto interpret = [](UMatrixClient& client, const char* name) {
        FMessage message("Interpret");
        message.setOwnedObjectArg("Action", IPtr<CmObject>::adopt(new GAction("Navigate", name)));
        return client.notify(message);
    };
    TableHost host;
    Table plain(UMatrixView::kMouseSelects, 0, 5);
    plain.click(1, 0, host);
    EXPECT_EQ(interpret(plain.client(), "Toggle Selection"), 0) << "outside toggle mode";
    EXPECT_EQ(interpret(plain.client(), "Down"), 1);
    EXPECT_EQ(plain.selected(), std::set<int32_t>{2});
    EXPECT_EQ(interpret(plain.client(), "Sideways"), 0);

    Table toggle(UMatrixView::kMouseSelects, UMatrixView::kToggleMode | UMatrixView::kToggleAlone, 5);
    toggle.click(1, 0, host);
    toggle.click(3, UKeyCode::kCtrl, host);
    ASSERT_EQ(toggle.selected(), (std::set<int32_t>{1, 3}));
    toggle.view->setFocusAndAnchorRow(4);
    EXPECT_EQ(interpret(toggle.client(), "Toggle Selection"), 1);
    EXPECT_EQ(toggle.selected(), std::set<int32_t>{4}) << "toggling alone clears the other rows first";
    EXPECT_EQ(interpret(toggle.client(), "Toggle Selection"), 1);
    EXPECT_TRUE(toggle.selected().empty());
}

TEST(RowScale, MapsIndicesToPositionsAndBack)
{
    UScale scale(1.0, 0.0, 1.0);
    EXPECT_EQ(scale.getStepSize(), UScale::kDefaultStep);
    scale.setStepSize(16);
    int32_t y = -1;
    ASSERT_TRUE(scale.getPosition(10, y));
    EXPECT_EQ(y, 160);
    int32_t index = -1;
    ASSERT_TRUE(scale.indexAt(175, index));
    EXPECT_EQ(index, 10);
    EXPECT_FALSE(scale.indexAt(-1, index));
    EXPECT_FALSE(scale.getPosition(INT32_MAX / 8, y)) << "past the 32-bit range";
    EXPECT_EQ(y, 160);
    scale.setZoom(2.5);
    EXPECT_EQ(scale.getStepSize(), 16) << "zooming is off";
    scale.setZooming(true);
    EXPECT_EQ(scale.getStepSize(), 40);
    scale.setStepSize(0);
    EXPECT_GE(scale.getStepSize(), 1);
}

TEST(RowScale, ATableFollowsItsStepChanges)
{
    Table t(0, 0, 10);
    t.view->getRowLayout()->setStepSize(20);
    EXPECT_EQ(t.view->getRowHeight(), 20);
    EXPECT_EQ(t.view->getDataRect().getHeight(), std::max(200, t.view->getClipRect().getHeight() - 20));
    URect cell;
    ASSERT_TRUE(t.view->cellRect(0, 3, cell));
    EXPECT_EQ(cell.top, 60);
}

TEST(Viewer, MakesItsSelectionOnceAndTakesAnother)
{
    GViewer viewer(URect(0, 0, 100, 100), nullptr);
    CmObject* first = viewer.getSelection();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(viewer.getSelection(), first);
    auto other = IPtr<CmObject>::adopt(new CmObject);
    viewer.setSelection(other.get());
    EXPECT_EQ(viewer.getSelection(), other.get());
    viewer.setSelection(nullptr);
    EXPECT_NE(viewer.getSelection(), nullptr) << "made anew when missing";
}

} // namespace matrixview_test
