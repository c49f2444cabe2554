// Tree views: row geometry, the painted lines, boxes, folders and highlights, and selection by
// mouse and keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/graphics/upoint.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtreeview.h"

namespace treeview_test {

using Orvantide::IPtr;
using Orvantide::Point;

constexpr platform::Color kBackground = platform::rgb(255, 255, 255);
constexpr platform::Color kLines = platform::rgb(0, 0, 255);
constexpr platform::Color kBoxFill = platform::rgb(0, 200, 0);
constexpr platform::Color kFolderFill = platform::rgb(200, 200, 0);
constexpr platform::Color kSelection = platform::rgb(200, 0, 0);

// Focus, buttons and modifiers for views outside a real window; the root view counts as an open
// window whose messages are recorded.
class Host : public UViewHost {
public:
    Host() : m_previous(UView::host()) { UView::setHost(this); }
    ~Host() override { UView::setHost(m_previous); }
    bool isWindow(const UView* root) const override { return root == window; }
    bool isWindowOpen(const UView* root) const override { return root == window; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override { focus = view; }
    uint32_t lastButtons() const override { return last; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    // While a path is given, the button stays down for one tracking step per point.
    uint32_t mouseButtons() const override { return step < path.size() ? 1u : 0u; }
    uint32_t modifiers() const override { return mods; }
    Point mousePosition() const override { return step < path.size() ? path[step] : Point{}; }
    bool trackingStep() override
    {
        ++step;
        return true;
    }
    std::vector<Point> path;
    size_t step = 0;

    UView* window = nullptr;
    UView* focus = nullptr;
    uint32_t last = 1;
    uint32_t mods = 0;

private:
    UViewHost* m_previous;
};

class RecordingWindow : public UView {
public:
    RecordingWindow() : UView(URect(0, 0, 400, 400), nullptr) {}
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("Entry Selected"))
            selected.push_back(castTo<GTreeEntry>(message.getObjectArg("Entry")));
        return 0;
    }
    std::vector<GTreeEntry*> selected;
};

// root, then folders A (a1, a2) and B (b1, b2), all expanded.
struct Fixture {
    explicit Fixture(uint32_t style, int32_t informerOptions = 0)
    {
        tree = IPtr<GTree>::adopt(new GTree("root"));
        informer = IPtr<treetestsupport::Informer>::adopt(new treetestsupport::Informer(tree.get(), informerOptions));
        auto& colors = informer->getDisplayStyle().colors;
        colors[0] = UColor::fromRgb8(0, 0, 0);
        colors[1] = UColor::fromRgb8(200, 0, 0);
        colors[2] = UColor::fromRgb8(0, 200, 0);
        colors[3] = UColor::fromRgb8(0, 200, 200);
        colors[4] = UColor::fromRgb8(200, 200, 0);
        colors[5] = UColor::fromRgb8(0, 0, 255);
        informer->setBackgroundBrush(UBrush(UColor::fromRgb8(255, 255, 255)));
        GTreeEntry* root = tree->getRoot();
        a = tree->addNamedEntry(root, "A", -1);
        a1 = tree->addNamedEntry(a, "a1", -1);
        a2 = tree->addNamedEntry(a, "a2", -1);
        b = tree->addNamedEntry(root, "B", -1);
        b1 = tree->addNamedEntry(b, "b1", -1);
        b2 = tree->addNamedEntry(b, "b2", -1);
        for (GTreeEntry* e : {a1, a2, b1, b2})
            e->setFlag(GTreeEntry::kFolder, false);
        window = IPtr<RecordingWindow>::adopt(new RecordingWindow);
        viewer = new GTreeViewer(URect(0, 0, 400, 400), informer.get(), style);
        (void)window->addView(viewer); // the window takes over the reference
        host.window = window.get();
        viewer->expandAll(true);
    }
    ~Fixture() { FDependencies::instance()->deliverDeferredChanges(); }

    std::vector<GTreeEntry*> selected()
    {
        std::vector<GTreeEntry*> out;
        for (auto it = viewer->getTreeSelection()->newIterator(); !it->isDone();)
            out.push_back(castTo<GTreeEntry>(it->next()));
        return out;
    }
    Point rowPoint(int32_t row)
    {
        GTreeRowLocator locator{nullptr, row, 0};
        URect rect;
        EXPECT_TRUE(viewer->getEntryRowRect(locator, rect)) << "row " << row;
        return {rect.right - 3, rect.top + 8};
    }
    void click(int32_t row, uint32_t mods = 0)
    {
        host.mods = mods;
        const Point at = rowPoint(row);
        (void)viewer->onMouseDown({at.x, at.y});
        host.mods = 0;
    }
    bool key(uint8_t index, uint8_t mods = 0)
    {
        UKey key;
        key.keyIndex = index;
        key.modifiers = mods;
        return viewer->keyDown(key);
    }
    void paint(platform::Surface& surface)
    {
        UDrawPort port(surface);
        viewer->draw(port, surface.bounds());
    }

    Host host;
    IPtr<GTree> tree;
    IPtr<treetestsupport::Informer> informer;
    IPtr<RecordingWindow> window;
    GTreeViewer* viewer = nullptr;
    GTreeEntry *a, *a1, *a2, *b, *b1, *b2;
};

// ---------------------------------------------------------------- geometry

TEST(TreeViewGeometry, RowsAndIndentFollowMarginsAndDepth)
{
    struct Case {
        int32_t left, top;
    } cases[] = {{6, 6}, {0, 0}, {3, 5}};
    for (const Case& c : cases) {
        Fixture f(0);
        f.viewer->setMargins(c.left, c.top);
        for (int32_t row = 0; row < 7; ++row) {
            GTreeRowLocator locator{nullptr, row, 0};
            URect rect;
            ASSERT_TRUE(f.viewer->getEntryRowRect(locator, rect));
            EXPECT_EQ(rect.top, row * 16 + c.top) << "row " << row;
            EXPECT_EQ(rect.left, c.left + locator.depth * 25) << "row " << row;
            EXPECT_EQ(f.viewer->yToRow(rect.top + 15), row);
        }
    }
    Fixture f(0);
    EXPECT_EQ(f.viewer->countRows(), 7);
    EXPECT_EQ(f.viewer->rowOfEntry(f.b1), 5);
}

TEST(TreeViewGeometry, HiddenRootAndFoldersOnly)
{
    Fixture hidden(GTreeViewerBase::kHideRoot);
    EXPECT_EQ(hidden.viewer->countRows(), 6);
    EXPECT_EQ(hidden.viewer->rowOfEntry(hidden.a), 0);
    Fixture folders(GTreeViewerBase::kShowLeaves); // style bit 1 hides leaves
    EXPECT_EQ(folders.viewer->countRows(), 3);
    Fixture empty(GTreeViewerBase::kHideRoot);
    empty.tree->removeAllEntries();
    EXPECT_EQ(empty.viewer->countRows(), 0);
    empty.viewer->getTreeSelection()->add(empty.tree->getRoot());
    (void)empty.viewer->onMouseDown({10, 10});
    EXPECT_TRUE(empty.viewer->getTreeSelection()->isEmpty()) << "a click below the rows clears the selection";
}

// ---------------------------------------------------------------- drawing

TEST(TreeViewDrawing, DottedLinesJoinAtEitherMarginParity)
{
    for (int32_t top : {5, 6}) {
        Fixture f(GTreeViewerBase::kNoIcons);
        f.viewer->setMargins(6, top);
        platform::Surface surface(300, 200);
        f.paint(surface);
        for (GTreeEntry* child : {f.a1, f.a2, f.b1, f.b2}) {
            GTreeRowLocator locator{child, -1, 0};
            ASSERT_TRUE(f.viewer->locateRow(locator));
            const int32_t x = 6 + locator.depth * 25;
            const int32_t y = f.viewer->rowToY(locator.row) + 8;
            const int32_t lineX = x - 15; // the parent's vertical line
            const bool joined = surface.pixel(lineX, y) == kLines ||
                                (surface.pixel(lineX + 1, y) == kLines && surface.pixel(lineX, y - 1) == kLines);
            EXPECT_TRUE(joined) << "top " << top << " row " << locator.row;
            EXPECT_EQ(surface.pixel(x - 1, y) == kLines || surface.pixel(x - 2, y) == kLines, true)
                << "connector reaches the label, top " << top;
        }
    }
}

TEST(TreeViewDrawing, VerticalLineEndsAtLastVisibleChildMiddle)
{
    Fixture f(GTreeViewerBase::kNoIcons | GTreeViewerBase::kAllExpanded);
    // The root's last child B is expanded: the root's line stops at B's middle.
    platform::Surface surface(300, 200);
    f.paint(surface);
    const int32_t lineX = 6 + 10;
    const int32_t bMiddle = f.viewer->rowToY(f.viewer->rowOfEntry(f.b)) + 8;
    int32_t lowest = -1;
    for (int32_t y = f.viewer->rowToY(1); y < 200; ++y)
        if (surface.pixel(lineX, y) == kLines)
            lowest = y;
    EXPECT_GE(lowest, bMiddle - 2);
    EXPECT_LE(lowest, bMiddle);
}

TEST(TreeViewDrawing, ExpandBoxesAndDrawnFolders)
{
    Fixture f(0);
    f.viewer->setMargins(6, 6);
    (void)f.tree->setExpanded(f.b, false);
    platform::Surface surface(300, 200);
    f.paint(surface);
    for (auto [entry, expanded] : {std::pair{f.a, true}, std::pair{f.b, false}}) {
        GTreeRowLocator locator{entry, -1, 0};
        ASSERT_TRUE(f.viewer->locateRow(locator));
        const int32_t x = 6 + locator.depth * 25, y = f.viewer->rowToY(locator.row);
        URect box;
        GTreeViewer::expandBoxRect({x, y}, box);
        EXPECT_EQ(surface.pixel(box.left + 1, box.top + 1), kBoxFill);
        EXPECT_EQ(surface.pixel(box.left + 4, box.top + 4) == kBoxFill, false) << "the minus";
        EXPECT_EQ(surface.pixel(box.left + 4, box.top + 2) == kBoxFill, expanded) << "the plus stroke";
        EXPECT_EQ(surface.pixel(x + 10, y + 10), kFolderFill) << "a drawn folder";
    }

    Fixture all(GTreeViewerBase::kAllExpanded);
    platform::Surface plain(300, 200);
    all.paint(plain);
    GTreeRowLocator locator{all.a, -1, 0};
    ASSERT_TRUE(all.viewer->locateRow(locator));
    URect box;
    GTreeViewer::expandBoxRect({6 + 25, all.viewer->rowToY(locator.row)}, box);
    EXPECT_NE(plain.pixel(box.left + 1, box.top + 1), kBoxFill) << "no boxes with allExpanded";
}

TEST(TreeViewDrawing, SelectedLabelIsFilled)
{
    Fixture f(GTreeViewerBase::kNoIcons);
    f.click(f.viewer->rowOfEntry(f.a2));
    platform::Surface surface(300, 200);
    f.paint(surface);
    GTreeRowLocator locator{f.a2, -1, 0};
    URect rect;
    ASSERT_TRUE(f.viewer->getEntryRowRect(locator, rect));
    EXPECT_EQ(surface.pixel(rect.right, rect.top + 1), kSelection);
    GTreeRowLocator other{f.a1, -1, 0};
    ASSERT_TRUE(f.viewer->getEntryRowRect(other, rect));
    EXPECT_EQ(surface.pixel(rect.right, rect.top + 1), kBackground);
}

TEST(TreeViewDrawing, PaintingAnAreaBelowSkipsNothingOfTheLines)
{
    // A deep, long tree painted in two halves draws what one paint of the whole draws.
    Fixture f(GTreeViewerBase::kNoIcons);
    GTreeEntry* parent = f.a1;
    parent->setFlag(GTreeEntry::kFolder, true);
    for (int i = 0; i < 30; ++i)
        (void)f.tree->addNamedEntry(i % 3 == 0 ? f.a1 : f.b, ("n" + std::to_string(i)).c_str(), -1);
    f.viewer->expandAll(true);
    platform::Surface whole(300, 700), halves(300, 700);
    f.paint(whole);
    for (platform::Rect half : {platform::Rect{0, 0, 300, 350}, platform::Rect{0, 350, 300, 350}}) {
        UDrawPort port(halves);
        (void)port.clipRect(half); // as a window paints its invalid area
        f.viewer->draw(port, half);
    }
    int32_t differing = 0;
    for (int32_t y = 0; y < 700; ++y)
        for (int32_t x = 0; x < 300; ++x)
            differing += whole.pixel(x, y) != halves.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// ---------------------------------------------------------------- selection

TEST(TreeViewSelection, ShiftRangesStayOnTheClickedDepthUnlessAllowed)
{
    struct Case {
        int32_t options;
        std::vector<std::string> expected;
    } cases[] = {{0, {"a1", "a2", "b1"}}, {GTreeInformer::kSelectAcrossParents, {"a1", "a2", "B", "b1"}}};
    for (const Case& c : cases) {
        Fixture f(GTreeViewerBase::kMultiSelect, c.options);
        f.click(f.viewer->rowOfEntry(f.a1));
        f.click(f.viewer->rowOfEntry(f.b1), UKeyCode::kShift);
        std::vector<std::string> titles;
        for (GTreeEntry* e : f.selected())
            titles.push_back(f.tree->getEntryTitle(e).getText());
        std::sort(titles.begin(), titles.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected) << "options " << c.options;
        EXPECT_EQ(f.selected().front(), f.a1) << "the anchor stays first";
    }
}

TEST(TreeViewSelection, ShiftClickWithoutSelectionAnchorsAtTheClick)
{
    Fixture f(GTreeViewerBase::kMultiSelect);
    f.click(f.viewer->rowOfEntry(f.a2), UKeyCode::kShift);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a2});
}

TEST(TreeViewSelection, ShiftUpShrinksToTheAnchorThenGrows)
{
    Fixture f(GTreeViewerBase::kMultiSelect | GTreeViewerBase::kHideRoot);
    f.tree->removeAllEntries();
    std::vector<GTreeEntry*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(f.tree->addNamedEntry(f.tree->getRoot(), ("r" + std::to_string(i)).c_str(), -1));
        rows.back()->setFlag(GTreeEntry::kFolder, false);
    }
    f.tree->changed(1);
    f.click(2);
    ASSERT_TRUE(f.key(UKeyCode::kDown, UKeyCode::kShift));
    ASSERT_TRUE(f.key(UKeyCode::kDown, UKeyCode::kShift));
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{rows[2], rows[3], rows[4]}));
    f.key(UKeyCode::kUp, UKeyCode::kShift);
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{rows[2], rows[3]}));
    f.key(UKeyCode::kUp, UKeyCode::kShift);
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{rows[2]}));
    f.key(UKeyCode::kUp, UKeyCode::kShift);
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{rows[2], rows[1]}));
}

TEST(TreeViewSelection, CtrlClickTogglesAndReportsWhenAsked)
{
    for (bool report : {false, true}) {
        Fixture f(GTreeViewerBase::kMultiSelect);
        if (report)
            f.viewer->setOptions(f.viewer->getOptions() | GViewer::kEntrySelectedMessage);
        f.click(f.viewer->rowOfEntry(f.a1));
        f.window->selected.clear();
        f.click(f.viewer->rowOfEntry(f.a2), UKeyCode::kCtrl);
        EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{f.a1, f.a2}));
        EXPECT_EQ(f.window->selected, report ? std::vector<GTreeEntry*>{f.a2} : std::vector<GTreeEntry*>{});
        f.click(f.viewer->rowOfEntry(f.a1), UKeyCode::kCtrl);
        EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a2}) << "a selected entry is deselected";
    }
}

TEST(TreeViewSelection, ClickUnderAnotherParentReplacesTheSelection)
{
    Fixture f(GTreeViewerBase::kMultiSelect);
    f.click(f.viewer->rowOfEntry(f.a1));
    f.viewer->setRowSelected(f.viewer->rowOfEntry(f.b1), true);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.b1});
}

TEST(TreeViewSelection, RightClickSelectsAnUnselectedRowOnly)
{
    Fixture f(GTreeViewerBase::kMultiSelect);
    f.click(f.viewer->rowOfEntry(f.a1));
    f.click(f.viewer->rowOfEntry(f.a2), UKeyCode::kCtrl);
    auto menu = [&](GTreeEntry* entry) {
        FMessage message("ContextMenu");
        message.setOwnedObjectArg("Where", IPtr<CmObject>::adopt(new UPoint(f.rowPoint(f.viewer->rowOfEntry(entry)))));
        f.host.last = 4;
        return f.viewer->notify(message);
    };
    (void)menu(f.a2);
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{f.a1, f.a2})) << "a selected row keeps the selection";
    EXPECT_EQ(menu(f.b2), 0);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.b2});
    EXPECT_EQ(f.host.focus, f.viewer);
}

TEST(TreeViewKeys, ArrowsHomeEndAndPages)
{
    Fixture f(0);
    EXPECT_TRUE(f.key(UKeyCode::kDown));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.tree->getRoot()) << "no focus: the first row";
    f.key(UKeyCode::kEnd);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.b2);
    f.key(UKeyCode::kPageDown);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.b2) << "Page Down on the last row keeps it";
    f.key(UKeyCode::kHome);
    f.key(UKeyCode::kPageUp);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.tree->getRoot()) << "Page Up on the first row keeps it";
    f.key(UKeyCode::kDown);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a);
    EXPECT_FALSE(f.key(UKeyCode::kDown, UKeyCode::kShift)) << "Shift extends only with multiSelect";
}

TEST(TreeViewKeys, LeftAndRightCollapseExpandAndStep)
{
    Fixture f(0);
    f.click(f.viewer->rowOfEntry(f.a1));
    f.key(UKeyCode::kRight);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a2) << "Right on a childless entry moves down";
    f.key(UKeyCode::kLeft);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a) << "Left goes to the parent";
    f.key(UKeyCode::kLeft);
    EXPECT_FALSE(f.a->hasFlag(GTreeEntry::kExpanded)) << "Left collapses an expanded entry";
    EXPECT_EQ(f.viewer->countRows(), 5);
    f.key(UKeyCode::kLeft);
    EXPECT_EQ(f.viewer->getFocusEntry(), f.tree->getRoot()) << "Left on a collapsed first-level entry";
    f.click(f.viewer->rowOfEntry(f.a));
    f.key(UKeyCode::kRight);
    EXPECT_TRUE(f.a->hasFlag(GTreeEntry::kExpanded));

    Fixture all(GTreeViewerBase::kAllExpanded);
    all.click(all.viewer->rowOfEntry(all.a));
    all.key(UKeyCode::kLeft);
    EXPECT_TRUE(all.a->hasFlag(GTreeEntry::kExpanded)) << "allExpanded never collapses";
}

TEST(TreeViewSelection, ExpandBoxClickCollapsesAndTakesTheFocus)
{
    Fixture f(0);
    f.click(f.viewer->rowOfEntry(f.a2));
    GTreeRowLocator locator{f.a, -1, 0};
    ASSERT_TRUE(f.viewer->locateRow(locator));
    URect box;
    GTreeViewer::expandBoxRect({6 + 25, f.viewer->rowToY(locator.row)}, box);
    EXPECT_TRUE(f.viewer->hitExpandBoxAt({box.left + 4, box.top + 4}));
    EXPECT_FALSE(f.a->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a});
    EXPECT_EQ(f.viewer->getCurrentFolder(), f.a);
}

TEST(TreeViewSelection, EntriesLeavingTheTreeLeaveTheSelection)
{
    Fixture f(0);
    f.click(f.viewer->rowOfEntry(f.b1));
    ASSERT_TRUE(f.tree->removeEntry(f.b));
    f.tree->changed(1);
    EXPECT_TRUE(f.selected().empty());
    EXPECT_EQ(f.viewer->getFocusEntry(), nullptr);
}

TEST(TreeViewSelection, DraggingInSingleSelectMovesTheSelection)
{
    // Movable entries would be dragged instead.
    Fixture f(0, GTreeInformer::kNoMoves);
    std::vector<GTreeEntry*> seen;
    f.host.path = {f.rowPoint(2), f.rowPoint(3), f.rowPoint(5)};
    f.click(1);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.b1}) << "the row under the mouse at release";
    EXPECT_EQ(f.viewer->getFocusEntry(), f.b1);

    Fixture once(GTreeViewerBase::kNoDragSelect, GTreeInformer::kNoMoves);
    once.host.path = {once.rowPoint(2), once.rowPoint(3)};
    once.click(1);
    EXPECT_EQ(once.selected(), std::vector<GTreeEntry*>{once.a}) << "noDragSelect: the press selects once";
}

TEST(TreeViewHover, MovesOverRowsAreReported)
{
    struct Hovering : treetestsupport::Informer {
        using Informer::Informer;
        void hoverEntry(GTreeEntry* entry, int32_t row, int32_t column) override { heard.push_back({entry, row, column}); }
        struct Heard {
            GTreeEntry* entry;
            int32_t row, column;
        };
        std::vector<Heard> heard;
    };
    Fixture f(GTreeViewerBase::kHoverReports);
    auto hovering = IPtr<Hovering>::adopt(new Hovering(f.tree.get()));
    auto* viewer = new GTreeViewer(URect(0, 0, 300, 300), hovering.get(), GTreeViewerBase::kHoverReports);
    (void)f.window->addView(viewer);
    const Point at = f.rowPoint(2);
    EXPECT_TRUE(viewer->onMouseMove({at.x, at.y}));
    (void)viewer->onMouseLeave({0, 0});
    ASSERT_EQ(hovering->heard.size(), 2u);
    EXPECT_EQ(hovering->heard[0].entry, f.a1);
    EXPECT_EQ(hovering->heard[0].row, 2);
    EXPECT_EQ(hovering->heard[0].column, -1) << "no columns";
    EXPECT_EQ(hovering->heard[1].entry, nullptr);
    EXPECT_EQ(hovering->heard[1].row, -1);
    (void)f.window->removeView(viewer);
    viewer->releaseReference();
}

TEST(TreeViewStyle, WordsAddTheirBits)
{
    EXPECT_EQ(parseTreeViewStyle("hideRoot multiSelect", 0x100), 0x112u);
    EXPECT_EQ(parseTreeViewStyle("transparent,rubberSelect hideLeaves", 0), 0x4201u);
    EXPECT_EQ(parseTreeViewStyle("HideRoot", 0), 0u) << "case-sensitive";
    EXPECT_EQ(parseTreeViewStyle(nullptr, 7), 7u);
}

} // namespace treeview_test
