// Tables, pictures and a side-strip panel drawn through SDL2 on a virtual X server of their own:
// each window's screenshot equals its back buffer and what the headless display draws for the same
// scene. The screenshots stay behind as PNG files in the working folder. Skipped where Xvfb or xwd
// is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "ui/composite/uimage.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixclient.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/upanel.h"
#include "xvfbharness.h"

namespace xvfb_tables_test {

using platform::Point;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;
constexpr int32_t kPictureSide = 40;

// Every cell says where it is, so a shifted column or row shows in the pixels.
class CellTextDef : public UMatrixDef {
public:
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override
    {
        const std::string text = "r" + std::to_string(row) + " c" + std::to_string(column);
        port.drawStringInRect(text, {cell.left, cell.top, cell.getWidth(), cell.getHeight()}, UDrawDevice::kAlignLeft, 4);
        return true;
    }
};

// Each pixel tells where it came from: red 100 + x, green 100 + y.
Orvantide::IPtr<UBitmap> tablesPicture()
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{kPictureSide, kPictureSide}));
    platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < kPictureSide; ++y)
        for (int32_t x = 0; x < kPictureSide; ++x)
            pixels.row(y)[x] = platform::rgb(uint8_t(100 + x), uint8_t(100 + y), 30);
    return bitmap;
}

Orvantide::IPtr<UColumnList> tablesColumns()
{
    // Movable, sortable and hideable columns, sorted by the second.
    auto columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(0x19));
    (void)columns->addColumn(100, "Name");
    (void)columns->addColumn(80, "Kind");
    (void)columns->addColumn(70, "Size");
    columns->setSortingColumn(1);
    return columns;
}

// Where the scene's pieces lie, to check that the windows show them and not only agree.
struct TablesLayout {
    Point selectedRow;   // inside row 2 of the striped table, right of the last column
    Point plainPicture;  // the plain picture's pixel (5, 7)
    int32_t rowHeight = 0;
};

struct TablesScene {
    std::unique_ptr<UDocWindow> window;
    std::unique_ptr<UPanel> panel;
    UMatrixView* striped = nullptr;
    UMatrixView* editing = nullptr;
    UTextEdit* editor = nullptr;
    UImage* plain = nullptr;
    Orvantide::IPtr<UBitmap> picture = tablesPicture();
    TablesLayout layout;

    void open()
    {
        window = std::make_unique<UDocWindow>(Rect{40, 40, 540, 320}, UWindow::kStyleSizeStored, "Tables");

        // Header, stripes, grids, two selected rows, a bold first column and the focus cell marked.
        const uint64_t stripedFlags = UMatrixView::kHeader | UMatrixView::kVerticalBar | UMatrixView::kMouseSelects |
                                      UMatrixView::kCellFocus | UMatrixView::kHorizontalGrid |
                                      UMatrixView::kVerticalGrid | UMatrixView::kFocusAlwaysMarked;
        auto columns = tablesColumns();
        striped = new UMatrixView(URect(10, 10, 300, 200), stripedFlags, new CellTextDef, columns.get(), -1,
                                  UMatrixView::kStripedRows | UMatrixView::kBoldFirstColumn);
        EXPECT_TRUE(striped->setRowCount(30));
        striped->selectRow(2);
        striped->selectRow(3);
        striped->setFocusColumn(1);
        striped->setFocusAndAnchorRow(5);
        EXPECT_TRUE(window->addView(striped));

        // A second table with a text editor open over a cell.
        editing = new UMatrixView(URect(320, 10, 520, 120), UMatrixView::kHeader | UMatrixView::kCellFocus,
                                  new CellTextDef, tablesColumns().get(), -1, 0);
        EXPECT_TRUE(editing->setRowCount(5));
        EXPECT_TRUE(window->addView(editing));
        URect cell;
        EXPECT_TRUE(editing->cellRect(0, 1, cell));
        editor = new UTextEdit(cell, 0, nullptr, -1, "edited");
        editing->setEditView(editor, false);

        // The picture kinds side by side: plain, scaled, repeated both ways, film strip at rest,
        // the user's picture, nine-part and border.
        const uint32_t types[] = {0, 1, 6, 8, 16, 32, 64};
        int32_t x = 10;
        for (const uint32_t type : types) {
            Orvantide::IPtr<UImage> image = type == 8
                ? Orvantide::IPtr<UImage>::adopt(new UAnimatedImage(URect(x, 220, x + 60, 300), picture.get(), 0, nullptr, 17))
                : createImageView(URect(x, 220, x + 60, 300), picture.get(), type);
            EXPECT_NE(image, nullptr) << type;
            if (!image)
                continue;
            if (type == 0)
                plain = image.get();
            image->addReference();
            EXPECT_TRUE(window->addView(image.get())) << type;
            x += 70;
        }

        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();

        // A panel with side strips around a repeated picture.
        panel = std::make_unique<UPanel>(Rect{620, 40, 220, 160}, UPanel::kStyleSideStrips, "Tables Panel");
        Orvantide::IPtr<UImage> filling = createImageView(URect(0, 0, 160, 160), picture.get(), 6);
        EXPECT_NE(filling, nullptr);
        if (filling) {
            filling->addReference();
            EXPECT_TRUE(panel->addView(filling.get()));
        }
        EXPECT_TRUE(panel->open());
        panel->paint();

        Orvantide::Point row{265, 0};
        striped->getClient()->localToWindow(row);
        layout.rowHeight = striped->getRowHeight();
        layout.selectedRow = {row.x, row.y + 2 * layout.rowHeight + layout.rowHeight / 2};
        Orvantide::Point pictureCorner{5, 7};
        plain->localToWindow(pictureCorner);
        layout.plainPicture = {pictureCorner.x, pictureCorner.y};
    }

    void paint()
    {
        window->paint();
        panel->paint();
    }
};

TEST(XvfbTables, TablesPicturesAndAPanelShowAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbtables");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(171, 181, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> windowShot;
    std::optional<xvfbharness::Dump> panelShot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbTables";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TablesScene scene;
        scene.open();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.paint();
        windowShot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window, folder + "/tables.xwd");
        ASSERT_TRUE(windowShot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.window->nativeWindow()), *windowShot), 0);
        panelShot = xvfbharness::dumpWindow(display->x11Handles(scene.panel->nativeWindow()).window, folder + "/panel.xwd");
        ASSERT_TRUE(panelShot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.panel->nativeWindow()), *panelShot), 0);
    }
    EXPECT_TRUE(xvfbharness::keepAsPng(*windowShot, "xvfb_tables_window.png"));
    EXPECT_TRUE(xvfbharness::keepAsPng(*panelShot, "xvfb_tables_panel.png"));

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    UController::Setup setup;
    setup.displayName = "XvfbTables";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    TablesScene scene;
    scene.open();
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    scene.paint();
    const platform::Surface* shown = headless.screenImage(scene.window->nativeWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(xvfbharness::differing(*shown, *windowShot), 0);
    const platform::Surface* panelShown = headless.screenImage(scene.panel->nativeWindow());
    ASSERT_NE(panelShown, nullptr);
    EXPECT_EQ(xvfbharness::differing(*panelShown, *panelShot), 0);

    // What agrees is the scene itself: the selected row, the open editor, the picture's own pixel
    // and the panel's strips.
    const TablesLayout& at = scene.layout;
    ASSERT_GT(at.rowHeight, 0);
    const UScheme& scheme = UScheme::defaultScheme();
    auto seen = [&](Point p) { return windowShot->pixels[size_t(p.y) * size_t(windowShot->width) + size_t(p.x)]; };
    EXPECT_EQ(seen(at.selectedRow), scene.striped->getClient()->color(UMatrixClient::kColorSelection) | 0xff000000u);
    EXPECT_EQ(scene.editing->getEditView(), scene.editor);
    EXPECT_TRUE(scene.editor->isVisible());
    EXPECT_EQ(seen(at.plainPicture), platform::rgb(105, 107, 30) | 0xff000000u);
    const int32_t strip = scene.panel->getSideStripWidth();
    EXPECT_EQ(panelShot->pixels[size_t(80) * size_t(panelShot->width) + size_t(strip / 2)],
              scheme.brushColor(38) | 0xff000000u);
    EXPECT_EQ(panelShot->pixels[size_t(7) * size_t(panelShot->width) + size_t(strip + 5)],
              platform::rgb(105, 107, 30) | 0xff000000u) << "the panel's picture starts beside the strip";
}

} // namespace xvfb_tables_test
