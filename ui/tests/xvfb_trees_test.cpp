// An explorer (a tree with lines, boxes, icons, a selection and the focus frame; a folder list in
// columns with a full-row highlight; the title bar; the bar between them) drawn through SDL2 on a
// virtual X server of its own: the screenshot equals the back buffer and what the headless display
// shows for the same scene. The screenshot stays behind as a PNG file in the working folder.
// Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/tests/treetestsupport.h"
#include "ui/trees/gfolderview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_trees_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// Name, size and kind columns; the extra cells say which entry and column they belong to.
class ColumnsInformer : public treetestsupport::Informer {
public:
    using treetestsupport::Informer::Informer;
    bool setupColumns(CmObject*, UColumnList* list, bool folderSide) override
    {
        if (!folderSide)
            return false; // the tree side has no columns of its own
        if (list->getCount() == 0) {
            (void)list->addColumn(110, "Name");
            (void)list->addColumn(70, "Size");
            (void)list->addColumn(80, "Kind");
        }
        return true;
    }
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32_t column, int32_t row) override
    {
        if (column <= 0)
            return false;
        const std::string text = std::string(getTree()->getEntryTitle(entry).getText()) + " " + std::to_string(column * 10 + row);
        port.setFont(*getEntryFont());
        port.drawStringInRect(text, {cell.left + 2, cell.top, cell.getWidth() - 2, cell.getHeight()}, UDrawDevice::kAlignLeft, 0);
        return true;
    }
};

struct TreesScene {
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<GTree> tree;
    Orvantide::IPtr<ColumnsInformer> informer;
    GExplorerView* explorer = nullptr;
    GTreeEntry* bass = nullptr;
    Point selectedBand;   // inside the folder list's selected row, right of its text
    Point treeSelection;  // inside the tree's selected label

    void open(UController& controller)
    {
        tree = Orvantide::IPtr<GTree>::adopt(new GTree("Library"));
        informer = Orvantide::IPtr<ColumnsInformer>::adopt(new ColumnsInformer(tree.get()));
        auto& colors = informer->getDisplayStyle().colors;
        colors[0] = UColor::fromRgb8(0, 0, 0);
        colors[1] = UColor::fromRgb8(60, 110, 200);
        colors[2] = UColor::fromRgb8(255, 255, 255);
        colors[4] = UColor::fromRgb8(230, 200, 90);
        colors[5] = UColor::fromRgb8(110, 110, 110);
        colors[7] = UColor::fromRgb8(200, 200, 200);
        colors[8] = UColor::fromRgb8(255, 255, 255);
        informer->setBackgroundBrush(UBrush(UColor::fromRgb8(255, 255, 255)));
        GTreeEntry* root = tree->getRoot();
        GTreeEntry* music = tree->addNamedEntry(root, "Music", -1);
        GTreeEntry* drums = tree->addNamedEntry(music, "Drums", -1);
        leaf(drums, "kick");
        bass = leaf(music, "bass");
        leaf(music, "lead");
        GTreeEntry* samples = tree->addNamedEntry(root, "Samples", -1);
        (void)tree->addNamedEntry(samples, "Loops", -1);
        leaf(samples, "snare");

        window = std::make_unique<UDocWindow>(Rect{40, 40, 560, 300}, UWindow::kStyleSizeStored, "Trees");
        explorer = new GExplorerView(URect(0, 0, 560, 300), informer.get(), nullptr, true, 200);
        EXPECT_TRUE(window->addView(explorer));
        auto* treeViewer = castTo<GTreeViewer>(explorer->getTreeView()->getViewer());
        (void)tree->setExpanded(samples, true);
        treeViewer->selectRow(GTreeRowLocator{music, -1, 0}, false);
        FDependencies::instance()->deliverDeferredChanges();
        GFolderViewer* folder = explorer->getFolderView()->getFolderViewer();
        folder->selectRow(GTreeRowLocator{bass, -1, 0}, false);
        FDependencies::instance()->deliverDeferredChanges();

        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        controller.setFocusView(folder);
        window->paint();

        Orvantide::Point band{folder->getFrame().getWidth() - 8, folder->rowToY(folder->rowOfEntry(bass)) + 8};
        folder->localToWindow(band);
        selectedBand = {band.x, band.y};
        GTreeRowLocator row{music, -1, 0};
        URect rect;
        EXPECT_TRUE(treeViewer->getEntryRowRect(row, rect));
        Orvantide::Point label{rect.right - 2, rect.top + 1};
        treeViewer->localToWindow(label);
        treeSelection = {label.x, label.y};
    }

    GTreeEntry* leaf(GTreeEntry* parent, const char* name)
    {
        GTreeEntry* e = tree->addNamedEntry(parent, name, -1);
        e->setFlag(GTreeEntry::kFolder, false);
        return e;
    }
};

TEST(XvfbTrees, AnExplorerShowsAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbtrees");
    ASSERT_FALSE(dumps.path().empty());
    xvfbharness::Screen screen(201, 205, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbTrees";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TreesScene scene;
        scene.open(controller);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window, dumps.path() + "/trees.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    EXPECT_TRUE(xvfbharness::keepAsPng(*shot, "xvfb_trees_explorer.png"));

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    UController::Setup setup;
    setup.displayName = "XvfbTrees";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    TreesScene scene;
    scene.open(controller);
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    scene.window->paint();
    const platform::Surface* shown = headless.screenImage(scene.window->nativeWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(xvfbharness::differing(*shown, *shot), 0);

    // What agrees is the scene itself: the folder list's full-row highlight and the tree's
    // selected label.
    auto seen = [&](Point p) { return shot->pixels[size_t(p.y) * size_t(shot->width) + size_t(p.x)]; };
    EXPECT_EQ(seen(scene.selectedBand), platform::rgb(60, 110, 200) | 0xff000000u);
    EXPECT_EQ(seen(scene.treeSelection), platform::rgb(60, 110, 200) | 0xff000000u);
}

} // namespace xvfb_trees_test
