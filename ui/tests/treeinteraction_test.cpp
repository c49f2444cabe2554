// Tree viewers in use: the rubber band, type-ahead, pop-up confirmation, the drag threshold, tools,
// the column header, new folders, selecting found entries and committing cell editors.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmdlinkedlist.h"
#include "foundation/value/uvalue.h"
#include "platform/draw.h"
#include "project/gactionprocessor.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ucolumnview.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtreeview.h"
#include "ui/window/udragpack.h"

namespace treeinteraction_test {

using Orvantide::IPtr;
using Orvantide::Point;

// The root view is an open window with a back buffer; while a path is given the button stays down
// for one tracking step per point.
class Host : public UViewHost {
public:
    Host() : m_previous(UView::host()) { UView::setHost(this); }
    ~Host() override { UView::setHost(m_previous); }
    bool isWindow(const UView* root) const override { return root == window; }
    bool isWindowOpen(const UView* root) const override { return root == window; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override { focus = view; }
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    uint32_t mouseButtons() const override { return step < path.size() ? 1u : 0u; }
    uint32_t modifiers() const override { return mods; }
    Point mousePosition() const override { return step < path.size() ? path[step] : Point{}; }
    bool trackingStep() override
    {
        if (onStep)
            onStep();
        ++step;
        return true;
    }
    int64_t ticks() const override { return now; }
    bool isDoubleClick() override { return doubleClick; }
    void setBusy(bool on) override { busy.push_back(on); }
    platform::Surface* windowBuffer(UView* root) override { return root == window && buffer.width() ? &buffer : nullptr; }

    UView* window = nullptr;
    UView* focus = nullptr;
    std::vector<Point> path;
    size_t step = 0;
    uint32_t mods = 0;
    int64_t now = 10000;
    bool doubleClick = false;
    std::function<void()> onStep;
    std::vector<bool> busy;
    platform::Surface buffer;

private:
    UViewHost* m_previous;
};

// Hears the viewer's confirmation (a change notice carrying a value).
class Window : public UView {
public:
    Window() : UView(URect(0, 0, 400, 400), nullptr) {}
    void update(CmObject* sender, int32_t message) override
    {
        if (auto* value = castTo<UValue>(sender))
            confirmed.push_back(value->getValue());
        UView::update(sender, message);
    }
    std::vector<int32_t> confirmed;
};

// Says which objects have children without building them, as an informer with a cheap hint does.
class HintingInformer : public treetestsupport::Informer {
public:
    using treetestsupport::Informer::Informer;
    int32_t hasChildrenHint(CmObject* object, bool) override { return children.count(object) ? 1 : 0; }
};

// root, then folders A (a1, a2) and B (b1, b2), all expanded; the viewer sits at (10, 20).
struct Fixture {
    explicit Fixture(uint32_t style, int32_t informerOptions = 0)
    {
        tree = IPtr<GTree>::adopt(new GTree("root"));
        informer = IPtr<HintingInformer>::adopt(new HintingInformer(tree.get(), informerOptions));
        informer->getDisplayStyle().colors[1] = UColor::fromRgb8(200, 0, 0);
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
        window = IPtr<Window>::adopt(new Window);
        viewer = new GTreeViewer(URect(10, 20, 310, 320), informer.get(), style);
        (void)window->addView(viewer);
        (void)viewer->setFrame(URect(10, 20, 310, 320), false);
        host.window = window.get();
        viewer->expandAll(true);
        viewer->setExecutor(history.get());
    }
    ~Fixture() { FDependencies::instance()->deliverDeferredChanges(); }

    std::vector<GTreeEntry*> selected()
    {
        std::vector<GTreeEntry*> out;
        for (auto it = viewer->getTreeSelection()->newObjectIterator(); !it->isDone();)
            out.push_back(castTo<GTreeEntry>(it->next()));
        return out;
    }
    // A point on a row's label, in the viewer's coordinates.
    Point rowPoint(int32_t row)
    {
        GTreeRowLocator locator{nullptr, row, 0};
        URect rect;
        EXPECT_TRUE(viewer->getEntryRowRect(locator, rect)) << "row " << row;
        return {rect.right - 3, rect.top + 8};
    }
    // The same point as the window system reports the mouse.
    Point inWindow(Point p) { return {p.x + 10, p.y + 20}; }
    bool press(Point at, uint32_t mods = 0)
    {
        host.mods = mods;
        const bool handled = viewer->onMouseDown({at.x, at.y});
        host.mods = 0;
        return handled;
    }
    bool key(uint8_t index, uint8_t character = 0, uint8_t mods = 0)
    {
        UKey key;
        key.keyIndex = index;
        key.character = character;
        key.modifiers = mods;
        return viewer->keyDown(key);
    }

    Host host;
    IPtr<GActionProcessor> history = IPtr<GActionProcessor>::adopt(new GActionProcessor);
    IPtr<GTree> tree;
    IPtr<HintingInformer> informer;
    IPtr<Window> window;
    GTreeViewer* viewer = nullptr;
    GTreeEntry *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr, *b1 = nullptr, *b2 = nullptr;
};

TEST(TreeRubberBand, ShownWhileSelectingAndTheBackBufferComesBackAsItWas)
{
    Fixture f(GTreeViewerBase::kRubberSelect | GTreeViewerBase::kMultiSelect,
              GTreeInformer::kNoMoves | GTreeInformer::kSelectAcrossParents);
    f.host.buffer = platform::Surface(400, 400);
    {
        UDrawPort port(f.host.buffer);
        port.setFill(UBrush(UColor::fromRgb8(255, 255, 255)));
        port.fillRect(platform::Rect{0, 0, 400, 400});
        port.setOrigin({10, 20});
        f.viewer->draw(port, platform::Rect{0, 0, 300, 300});
    }
    const std::vector<uint32_t> before(f.host.buffer.data(), f.host.buffer.data() + 400 * 400);
    int32_t changedSteps = 0;
    f.host.onStep = [&] {
        if (!std::equal(before.begin(), before.end(), f.host.buffer.data()))
            ++changedSteps;
    };
    // The band is hidden while rows change and shown again over the new mouse point.
    const Point two = f.inWindow(f.rowPoint(2)), three = f.inWindow(f.rowPoint(3));
    f.host.path = {two, two, two, three, three};
    EXPECT_TRUE(f.press(f.rowPoint(1)));
    EXPECT_GE(changedSteps, 2) << "shown while the mouse stays in a row";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), f.host.buffer.data())) << "pixels as they were";
    // Which rows are selected follows the rows under the mouse, not the band.
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{f.a, f.a1, f.a2}));

    Fixture plain(GTreeViewerBase::kMultiSelect, GTreeInformer::kNoMoves);
    plain.host.buffer = platform::Surface(400, 400);
    const std::vector<uint32_t> empty(plain.host.buffer.data(), plain.host.buffer.data() + 400 * 400);
    int32_t touched = 0;
    plain.host.onStep = [&] { touched += std::equal(empty.begin(), empty.end(), plain.host.buffer.data()) ? 0 : 1; };
    plain.host.path = {plain.inWindow(plain.rowPoint(2))};
    (void)plain.press(plain.rowPoint(1));
    EXPECT_EQ(touched, 0) << "no band without rubberSelect";
}

TEST(TreeTypeAhead, TypedTitlesSelectRows)
{
    Fixture f(GTreeViewerBase::kNameSearch);
    ASSERT_NE(f.viewer->getNameSearch(), nullptr);
    EXPECT_TRUE(f.key(0, 'b'));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.b);
    f.host.now += 100;
    EXPECT_TRUE(f.key(0, '2'));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.b2) << "the prefix grows to \"b2\"";
    f.host.now += 5000;
    EXPECT_TRUE(f.key(0, 'a'));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a) << "after a pause a new prefix, wrapping past the last row";
    f.host.now += 100;
    EXPECT_TRUE(f.key(0, 'a'));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a1) << "the same letter again steps on";

    f.viewer->setNameSearch(false);
    EXPECT_EQ(f.viewer->getNameSearch(), nullptr);
    EXPECT_FALSE(f.key(0, 'b')) << "no finder: characters are not handled";
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a1);
}

TEST(TreePopupMode, ReturnAndDoubleClickConfirm)
{
    Fixture f(GTreeViewerBase::kPopupMode, GTreeInformer::kNoMoves);
    f.viewer->selectRow(GTreeRowLocator{f.a1, -1, 0}, false);
    EXPECT_FALSE(f.key(UKeyCode::kReturn)) << "confirmed, and left to the pop-up";
    EXPECT_EQ(f.window->confirmed, std::vector<int32_t>{1});
    f.host.doubleClick = true;
    EXPECT_TRUE(f.press(f.rowPoint(2)));
    EXPECT_EQ(f.window->confirmed, (std::vector<int32_t>{1, 1}));
    EXPECT_FALSE(f.key(UKeyCode::kEscape)) << "not in a pop-up window";

    Fixture normal(0, GTreeInformer::kNoMoves);
    normal.viewer->selectRow(GTreeRowLocator{normal.a1, -1, 0}, false);
    (void)normal.key(UKeyCode::kReturn);
    EXPECT_TRUE(normal.window->confirmed.empty());
}

// Records whether a system drag ran.
class DragHost : public UDragHost {
public:
    DragHost() { UDragHost::install(this); }
    ~DragHost() override { UDragHost::install(nullptr); }
    Point mousePosition() const override { return {}; }
    uint32_t mouseButtons() const override { return 0; }
    uint32_t modifiers() const override { return 0; }
    bool escapePressed() override { return false; }
    bool trackingStep() override { return false; }
    UView* windowAt(const Point&) override { return nullptr; }
    Point windowOrigin(UView*) override { return {}; }
    void beginCapture() override { ++drags; }
    int32_t drags = 0;
};

TEST(TreeDragStart, OnlyPastTheFiveByFiveSquare)
{
    struct Case {
        int32_t dx, dy;
        int32_t drags;
    };
    for (const Case& c : {Case{2, 2, 0}, Case{-2, 0, 0}, Case{3, 0, 1}, Case{0, -3, 1}}) {
        Fixture f(0);
        DragHost drag;
        f.informer->setDropTarget(f.b);
        const Point at = f.rowPoint(1);
        f.host.path = {f.inWindow({at.x + c.dx, at.y + c.dy})};
        EXPECT_TRUE(f.press(at));
        EXPECT_EQ(drag.drags, c.drags) << c.dx << "," << c.dy;
        EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a}) << "selected before the drag";
        if (c.drags) {
            EXPECT_EQ(f.informer->getDropTarget(), nullptr) << "cleared after the drag";
        }
    }
    // Not for entries the informer keeps in place.
    Fixture fixed(0, GTreeInformer::kNoMoves);
    DragHost drag;
    const Point at = fixed.rowPoint(1);
    fixed.host.path = {fixed.inWindow({at.x + 10, at.y})};
    (void)fixed.press(at);
    EXPECT_EQ(drag.drags, 0);
}

TEST(TreeTools, TheToolSeesThePressFirst)
{
    struct Tool : IGViewerTool {
        bool take = true;
        int32_t presses = 0;
        bool viewerMouseDown(GViewer&, platform::Point) override
        {
            ++presses;
            return take;
        }
    } tool;
    Fixture f(0, GTreeInformer::kNoMoves);
    f.viewer->setTool(&tool);
    EXPECT_TRUE(f.press(f.rowPoint(1)));
    EXPECT_EQ(tool.presses, 1);
    EXPECT_TRUE(f.selected().empty()) << "taken by the tool";
    tool.take = false;
    EXPECT_TRUE(f.press(f.rowPoint(1)));
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a});
}

TEST(TreeColumnHeader, ShownOverTheViewersColumnsAndTakenAway)
{
    Host host;
    auto tree = IPtr<GTree>::adopt(new GTree("root"));
    auto informer = IPtr<treetestsupport::Informer>::adopt(new treetestsupport::Informer(tree.get()));
    auto view = IPtr<GTreeView>::adopt(new GTreeView(URect(0, 0, 300, 200), informer.get(), GTreeViewerBase::kColumnHeader, 0x3));
    GTreeViewerBase* viewer = view->getViewer();
    ASSERT_NE(viewer->getColumnList(), nullptr) << "made for the header";
    auto* header = castTo<UColumnView>(view->getHeaderView());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(view->getOptions() & UScrollView::kHeaderScrolls);
    EXPECT_LT(view->getClipRect().bottom - view->getClipRect().top, 200) << "the header takes room";

    auto list = IPtr<UColumnList>::adopt(new UColumnList(3));
    (void)list->addColumn(100, "Name");
    (void)list->addColumn(50, "Size");
    view->setColumnList(list.get());
    EXPECT_EQ(viewer->getColumnList(), list.get());
    EXPECT_FALSE(list->getColumn(0)->isMovable()) << "the tree column stays first";

    view->showColumnHeader(false);
    EXPECT_EQ(view->getHeaderView(), nullptr);
    EXPECT_FALSE(view->getOptions() & UScrollView::kHeader);
}

TEST(TreeNewFolder, InsertedAsOneStepAndRenamed)
{
    Fixture f(0);
    GTreeEntry* created = f.viewer->createFolder(f.b);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getParentEntry(), f.b);
    EXPECT_EQ(std::string(f.tree->getEntryTitle(created).getText()), "New Folder");
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{created});
    EXPECT_NE(f.viewer->getEditControl(), nullptr) << "the rename is open";
    EXPECT_EQ(f.history->countUndo(), 1);
    f.viewer->setEditControl(nullptr);
    f.history->undo();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(f.b->countSubEntries(false), 2);
    EXPECT_EQ(f.viewer->createFolder(nullptr), nullptr);
}

TEST(TreeFoundEntries, SelectedWithTheirAncestorsOpened)
{
    struct StartsWithB : GTreeFilter {
        GTree* tree;
        bool accepts(GTreeEntry* e) override { return tree->getEntryTitle(e).getText()[0] == 'b'; }
    };
    struct Nothing : GTreeFilter {
        bool accepts(GTreeEntry*) override { return false; }
    };
    Fixture f(GTreeViewerBase::kMultiSelect);
    f.viewer->selectRow(GTreeRowLocator{f.a1, -1, 0}, false);
    Nothing nothing;
    EXPECT_FALSE(f.viewer->selectMatching(nothing));
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a1}) << "unchanged";

    StartsWithB filter;
    filter.tree = f.tree.get();
    ASSERT_TRUE(f.viewer->selectMatching(filter));
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{f.b1, f.b2}));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.b1);
    EXPECT_TRUE(f.b->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(f.a->hasFlag(GTreeEntry::kExpanded)) << "everything else collapsed";

    CmDLinkedList some;
    (void)some.add(f.a);
    (void)some.add(f.b2);
    f.viewer->selectEntries(some, true);
    EXPECT_EQ(f.selected(), (std::vector<GTreeEntry*>{f.a, f.b2}));
    EXPECT_EQ(f.viewer->getFocusEntry(), f.a);
    CmDLinkedList one;
    (void)one.add(f.a2);
    f.viewer->selectEntries(one, false);
    EXPECT_EQ(f.selected(), std::vector<GTreeEntry*>{f.a2});
    EXPECT_TRUE(f.a->hasFlag(GTreeEntry::kExpanded)) << "opened to show it";
}

TEST(TreeCellEditor, ChangedValueGoesToTheInformerOnClose)
{
    struct Cells : treetestsupport::Informer {
        using Informer::Informer;
        std::vector<std::pair<GTreeEntry*, int32_t>> stored;
        bool setCellValue(GTreeEntry* entry, int32_t column, CmObject* value, CmObject*) override
        {
            if (castTo<UValue>(value))
                stored.emplace_back(entry, column);
            return true;
        }
    };
    Fixture f(0);
    auto cells = IPtr<Cells>::adopt(new Cells(f.tree.get()));
    f.tree->setInformer(cells.get());
    auto viewer = IPtr<GTreeViewer>::adopt(new GTreeViewer(URect(0, 0, 300, 300), cells.get(), 0));
    auto open = [&] {
        viewer->setEditTarget(f.a1, 3);
        viewer->beginEdit(new UTextEdit(URect(0, 0, 80, 16), 3, nullptr, -1, "1"), nullptr, -1);
        return viewer->getEditControl();
    };

    UControl* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->getValueObject()->changed(UValue::kMessageChanged);
    FDependencies::instance()->deliverDeferredChanges();
    viewer->setEditControl(nullptr);
    EXPECT_EQ(cells->stored, (std::vector<std::pair<GTreeEntry*, int32_t>>{{f.a1, 3}}));

    // Cancelled: nothing is stored.
    editor = open();
    editor->getValueObject()->changed(UValue::kMessageChanged);
    FDependencies::instance()->deliverDeferredChanges();
    FMessage reset("ResetEditControl");
    reset.setInt64Arg("Canceled", 1);
    reset.setInt64Arg("Tag", editor->getValueObject()->getTag());
    EXPECT_EQ(viewer->notify(reset), 1);
    EXPECT_EQ(viewer->getEditControl(), nullptr);
    EXPECT_EQ(cells->stored.size(), 1u);

    // Unchanged: nothing either.
    (void)open();
    viewer->setEditControl(nullptr);
    EXPECT_EQ(cells->stored.size(), 1u);
}

TEST(TreeBusyCursor, ShownWhileChildrenAreBuilt)
{
    Fixture f(0);
    auto top = IPtr<treetestsupport::Node>::adopt(new treetestsupport::Node("top"));
    auto child = IPtr<treetestsupport::Node>::adopt(new treetestsupport::Node("child"));
    f.informer->children[top.get()] = {child.get()};
    GTreeEntry* t = f.tree->addEntry(f.tree->getRoot(), top.get(), nullptr, -1);
    GTreeRowLocator row{t, -1, 0};
    ASSERT_TRUE(f.viewer->locateRow(row));
    ASSERT_EQ(t->countSubEntries(false), 0) << "not built yet";
    const Point box{f.viewer->getLeftMargin() + row.depth * GTreeViewerBase::kIndent - 15, f.viewer->rowToY(row.row) + 7};
    f.host.busy.clear();
    EXPECT_TRUE(f.viewer->hitExpandBoxAt(box));
    EXPECT_TRUE(t->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(t->countSubEntries(false), 1);
    EXPECT_EQ(f.host.busy, (std::vector<bool>{true, false}));

    f.host.busy.clear();
    EXPECT_TRUE(f.viewer->hitExpandBoxAt(box));
    EXPECT_TRUE(f.viewer->hitExpandBoxAt(box));
    EXPECT_TRUE(t->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(f.host.busy.empty()) << "built already";
}

} // namespace treeinteraction_test
