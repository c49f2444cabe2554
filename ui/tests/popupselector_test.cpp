// Pop-up selectors on the headless display: placement on the monitor under the point, one pop-up
// at a time, the highlight following the mouse, keys, and scrolling while the button is held
// beyond the list's edge.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/message/fdependencies.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/lists/upopupselector.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gtreeview.h"
#include "ui/trees/utreepopupselector.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

namespace popupselector_test {

using Orvantide::IPtr;
using platform::Rect;

constexpr int32_t kRow = 16;

IPtr<UMatrixView> makeList(int32_t rows, int32_t height = 6 * kRow)
{
    auto list = IPtr<UMatrixView>::adopt(new UMatrixView(URect(0, 0, 120, height), UMatrixView::kSingleSelection,
                                                        new UMatrixDef, nullptr, 0, 0));
    list->setRowMetric(kRow);
    list->setScrollSteps(-1, kRow);
    (void)list->setRowCount(rows);
    return list;
}

// Remembers the window the pop-up made, as the window asks for the selection while it is built.
class SpySelector : public UMatrixPopupSelector {
public:
    using UMatrixPopupSelector::UMatrixPopupSelector;
    bool getSelection(int32_t& row, int32_t& column) override
    {
        ++asked;
        if (auto* window = castTo<UWindow>(getView()->getWindow()))
            frame = window->frame();
        return UMatrixPopupSelector::getSelection(row, column);
    }
    int32_t asked = 0;
    Rect frame;
};

class PopupSelectors : public ::testing::Test {
protected:
    PopupSelectors()
        : display(clock, {{0, 0, 1024, 768}, {1024, 0, 800, 600}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Selectors";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(PopupSelectors, PopupLiesEightPixelsInsideTheMonitorUnderThePoint)
{
    struct Case {
        platform::Point at;
        Rect expected;
    };
    const Case cases[] = {
        {{1020, 760}, {1024 - 8 - 120, 768 - 8 - 96, 120, 96}}, // bottom-right of the first monitor
        {{1820, 590}, {1824 - 8 - 120, 600 - 8 - 96, 120, 96}}, // of the second
        {{1030, 2}, {1024 + 8, 8, 120, 96}},                     // top-left of the second
        {{300, 200}, {300, 200, 120, 96}},
    };
    for (const Case& c : cases) {
        auto list = makeList(20);
        SpySelector selector(list.get());
        int32_t row = 7;
        int32_t column = 7;
        EXPECT_EQ(selector.runPopup(c.at, row, column, 0), 0) << "nothing chosen";
        ASSERT_EQ(selector.asked, 1);
        EXPECT_EQ(selector.frame, c.expected) << c.at.x << "," << c.at.y;
        EXPECT_EQ(UPopupSelectorWindow::running(), nullptr);
        EXPECT_EQ(list->getParent(), nullptr) << "the caller keeps its list";
    }
}

TEST_F(PopupSelectors, SecondPopupIsRefusedWhileOneRuns)
{
    auto first = makeList(5);
    UMatrixPopupSelector firstSelector(first.get());
    int32_t row = -1;
    int32_t column = -1;
    uint8_t result = 0;
    auto* window = new UPopupSelectorWindow(&firstSelector, 0, first.get(), {10, 10, 120, 96}, &row, &column, &result);
    UPopupSelectorWindow::setRunning(window);

    auto second = makeList(5);
    SpySelector selector(second.get());
    int32_t r = 0;
    int32_t c = 0;
    EXPECT_EQ(selector.runPopup({100, 100}, r, c, 0), 0);
    EXPECT_EQ(selector.asked, 0) << "no window was made";
    UPopupSelectorWindow::setRunning(nullptr);
    (void)window->removeSubview(first.get());
    window->release();
}

class OpenPopup : public PopupSelectors {
protected:
    OpenPopup() : list(makeList(100)), selector(list.get())
    {
        window = new UPopupSelectorWindow(&selector, 0, list.get(), {10, 10, 120, 96}, &row, &column, &result);
        UPopupSelectorWindow::setRunning(window);
        EXPECT_TRUE(window->open());
    }
    ~OpenPopup() override
    {
        UPopupSelectorWindow::setRunning(nullptr);
        if (window->nativeWindow())
            window->closeWindow();
        (void)window->removeSubview(list.get());
        window->release();
    }
    // A point of a row in the window (the list lies at its origin).
    platform::Point rowPoint(int32_t visibleRow) const { return {20, visibleRow * kRow + kRow / 2}; }

    IPtr<UMatrixView> list;
    UMatrixPopupSelector selector;
    UPopupSelectorWindow* window = nullptr;
    int32_t row = -1;
    int32_t column = -1;
    uint8_t result = 9;
};

TEST_F(OpenPopup, HighlightFollowsTheMouseAndLeavesOutside)
{
    EXPECT_EQ(result, 0);
    EXPECT_EQ(row, -1);
    EXPECT_TRUE(window->onMouseMove(rowPoint(3)));
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(list->isRowSelected(3));
    (void)window->onMouseMove(rowPoint(5));
    EXPECT_EQ(row, 5);
    EXPECT_FALSE(list->isRowSelected(3));
    EXPECT_TRUE(list->isRowSelected(5));
    (void)window->onMouseMove({20, 500});
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
    EXPECT_FALSE(list->isRowSelected(5));
}

TEST_F(OpenPopup, ReturnChoosesOnlyWithASelectionEscapeCancels)
{
    EXPECT_TRUE(window->keyDown(UKeyCode{0, UKeyCode::kReturn, 0}));
    EXPECT_NE(window->nativeWindow(), 0u) << "Return with nothing selected does nothing";
    EXPECT_EQ(result, 0);

    list->selectRow(4);
    EXPECT_TRUE(window->keyDown(UKeyCode{0, UKeyCode::kReturn, 0}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(window->nativeWindow(), 0u);
    EXPECT_EQ(UPopupSelectorWindow::running(), nullptr);
}

TEST_F(OpenPopup, EscapeCancelsAndClosing)
{
    (void)window->onMouseMove(rowPoint(2));
    EXPECT_TRUE(window->keyDown(UKeyCode{0, UKeyCode::kEscape, 0}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->nativeWindow(), 0u);
}

TEST_F(OpenPopup, LosingTheActivationCancels)
{
    (void)window->onMouseMove(rowPoint(2));
    window->deactivated();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->nativeWindow(), 0u);
    EXPECT_EQ(UPopupSelectorWindow::running(), nullptr);
}

// The button held at a fixed point in the pop-up's coordinates, released at a given tick; each
// tracking step is one millisecond.
class HeldButtonHost : public UViewHost {
public:
    HeldButtonHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~HeldButtonHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    uint32_t mouseButtons() const override { return now < releaseAt ? 1u : 0u; }
    Orvantide::Point mousePosition() const override { return mouse; }
    bool trackingStep() override
    {
        ++now;
        if (list)
            positions.push_back(list->getVerticalPosition());
        return true;
    }
    int64_t ticks() const override { return now; }

    Orvantide::Point mouse;
    int64_t now = 0;
    int64_t releaseAt = 0;
    UMatrixView* list = nullptr;
    std::vector<int32_t> positions;

private:
    UViewHost* m_previous;
};

TEST_F(OpenPopup, HeldBelowTheListItScrollsAfterTheIntervalAndAReleaseOutsideChoosesNothing)
{
    struct Case {
        int32_t below;
        int32_t interval; // a step when more than this many ms have passed
    };
    for (const Case c : {Case{25, 75}, Case{80, 5}, Case{5, 105}}) {
        list->setVerticalPosition(0);
        HeldButtonHost host;
        host.list = list.get();
        host.mouse = {20, list->getHeight() + c.below};
        host.releaseAt = 10 * (c.interval + 1);
        window->trackPress();
        ASSERT_FALSE(host.positions.empty());
        // The first step comes once more than the interval has passed since the press.
        int32_t firstStep = -1;
        for (size_t i = 0; i < host.positions.size(); ++i)
            if (host.positions[i] > 0) {
                firstStep = static_cast<int32_t>(i);
                break;
            }
        EXPECT_EQ(firstStep, c.interval + 1) << c.below;
        EXPECT_EQ(list->getVerticalPosition(), 9) << c.below << ": one row per step, nine steps before the release";
        EXPECT_EQ(result, 0) << "released below the list";
        EXPECT_NE(window->nativeWindow(), 0u);
    }
}

TEST_F(PopupSelectors, TreeRowsAreHitHighlightedAndReportedAsTheSelection)
{
    auto tree = IPtr<GTree>::adopt(new GTree("root"));
    auto informer = IPtr<treetestsupport::Informer>::adopt(new treetestsupport::Informer(tree.get()));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* folder = tree->addNamedEntry(root, "Folder", -1);
    for (const char* name : {"one", "two", "three"})
        tree->addNamedEntry(folder, name, -1)->setFlag(GTreeEntry::kFolder, false);
    auto view = IPtr<GTreeView>::adopt(new GTreeView(URect(0, 0, 200, 160), informer.get(), 0, 0));
    GTreeViewerBase* viewer = view->getViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->expandAll(true);

    UTreePopupSelector selector(view.get());
    int32_t row = -1;
    int32_t column = -1;
    EXPECT_FALSE(selector.getSelection(row, column));
    const int32_t rows = viewer->countRows();
    ASSERT_GE(rows, 3);
    // A point of the last row, in the tree view's coordinates.
    GTreeRowLocator locator{nullptr, rows - 1, 0};
    URect rect;
    ASSERT_TRUE(viewer->getEntryRowRect(locator, rect));
    const URect clip = view->getClipRect();
    const Orvantide::Point at{rect.right - 3 + viewer->getFrame().left + clip.left,
                              rect.top + rect.getHeight() / 2 + viewer->getFrame().top + clip.top};
    ASSERT_TRUE(selector.hitTest(at, row, column));
    EXPECT_EQ(row, rows - 1);
    EXPECT_EQ(column, 0);
    EXPECT_FALSE(selector.hitTest({at.x, 5000}, row, column));

    selector.setHighlight(rows - 1, 0, true);
    ASSERT_TRUE(selector.getSelection(row, column));
    EXPECT_EQ(row, rows - 1);
    selector.setHighlight(rows - 1, 0, false);
    EXPECT_FALSE(selector.getSelection(row, column));
    FDependencies::instance()->deliverDeferredChanges();
}

} // namespace popupselector_test
