// Panels: their title, placement relative to the document area, the side-strip frame (drawing,
// clicks and drops land in the views' area between the strips), activation within the panel plane,
// the refused maximise, tips of an inactive panel, and drops from this program and from others.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udragpack.h"
#include "ui/window/umdiclient.h"
#include "ui/window/upanel.h"
#include "ui/window/utooltips.h"

namespace panel_test {

using platform::Point;
using platform::Rect;

constexpr int64_t kMs = 1000000;
const platform::Color kViewColor = platform::rgb(200, 10, 10);

// A view that paints itself, takes the focus, and records clicks and drops.
class ProbeView : public UView {
public:
    explicit ProbeView(const Rect& frame) : UView(frame) { setWantsFocus(true); }
    void draw(UDrawPort& port, const Rect& update) override
    {
        (void)update;
        port.fillRect(bounds(), kViewColor);
    }
    bool onMouseDown(Point point) override
    {
        clicks.push_back(point);
        return true;
    }
    bool dragEnter(const Orvantide::Point& point, UDragPack* pack) override
    {
        (void)point;
        return pack && pack->count() > 0;
    }
    bool dragOver(const Orvantide::Point& point, UDragPack* pack) override
    {
        (void)pack;
        overAt.push_back({point.x, point.y});
        return true;
    }
    int32_t drop(const Orvantide::Point& point, UDragPack* pack) override
    {
        dropAt.push_back({point.x, point.y});
        dropped = pack ? pack->count() : 0;
        return UDragPack::kCopied;
    }
    void removed(UView* from) override
    {
        ++removals;
        UView::removed(from);
    }
    std::vector<Point> clicks;
    int32_t removals = 0;
    std::vector<Point> overAt;
    std::vector<Point> dropAt;
    int32_t dropped = 0;
};

class Panels : public ::testing::Test {
protected:
    Panels() : display(clock, {{0, 0, 1280, 800}}), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "Panels";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        drain();
    }
    ~Panels() override { UToolTipCollection::instance().hideTip(); }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    void wait(int32_t ms)
    {
        clock.advance(ms * kMs);
        drain();
    }
    Rect nativeRect(const UPanel& panel) { return display.windowRect(panel.nativeWindow()); }
    // A mouse event at a point of the panel's native client area.
    void mouse(UPanel& panel, platform::EventType type, Point native, uint32_t buttons = 0)
    {
        const Rect client = nativeRect(panel);
        platform::DisplayEvent event;
        event.type = type;
        event.window = panel.nativeWindow();
        event.mouse.position = native;
        event.mouse.screen = {client.x + native.x, client.y + native.y};
        event.mouse.button = type == platform::EventType::MouseDown ? platform::MouseButton::Left
                                                                    : platform::MouseButton::None;
        event.mouse.buttons = buttons;
        display.setMousePosition(event.mouse.screen);
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    void open(UPanel& panel)
    {
        ASSERT_TRUE(panel.open());
        drain();
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(Panels, AnEmptyOrMissingTitleBecomesPanel)
{
    UPanel empty(Rect{0, 0, 100, 80}, 0, "");
    UPanel missing(Rect{0, 0, 100, 80}, 0, nullptr);
    UPanel named(Rect{0, 0, 100, 80}, 0, "Transport");
    EXPECT_EQ(empty.getTitle(), "Panel");
    EXPECT_EQ(missing.getTitle(), "Panel");
    EXPECT_EQ(named.getTitle(), "Transport");
    EXPECT_EQ(display.windowKind(named.nativeWindow()), platform::WindowKind::Panel);
    EXPECT_EQ(display.windowOwner(named.nativeWindow()), controller.getFrameWindow());
}

TEST_F(Panels, TheFrameIsMeasuredFromTheDocumentAreasCorner)
{
    UMdiClient* mdi = controller.desktop().mdiClient();
    ASSERT_NE(mdi, nullptr);
    const Rect frameClient = display.windowRect(controller.getFrameWindow());
    UPanel panel(Rect{10, 20, 150, 100}, 0, "Placed");
    const Rect placed = nativeRect(panel);
    EXPECT_EQ(placed.x, frameClient.x + mdi->area().x + 10);
    EXPECT_EQ(placed.y, frameClient.y + mdi->area().y + 20);
    EXPECT_EQ(placed.width, 150);
    EXPECT_EQ(placed.height, 100);
}

TEST_F(Panels, SideStripsNarrowTheViewsAreaByTwoStripWidths)
{
    UPanel plain(Rect{0, 0, 200, 120}, 0, "Plain");
    EXPECT_FALSE(plain.hasSideStrips());
    EXPECT_EQ(plain.getSideStripWidth(), UPanel::kPlainStripWidth);
    EXPECT_EQ(plain.getBounds().getWidth(), 200);

    UPanel strips(Rect{0, 0, 200, 120}, UPanel::kStyleSideStrips, "Strips");
    const int32_t strip = strips.getSideStripWidth();
    EXPECT_EQ(strip, platform::MdiLayer::kCaption / 2 + platform::MdiLayer::kBorder + 1);
    EXPECT_EQ(nativeRect(strips).width, 200);
    EXPECT_EQ(strips.getBounds().getWidth(), 200 - 2 * strip);
    EXPECT_EQ(strips.getBounds().getHeight(), 120);

    // The views' origin lies beside the left strip, on the screen and in the back buffer.
    auto* probe = new ProbeView(Rect{0, 0, 30, 30});
    ASSERT_TRUE(strips.addView(probe));
    open(strips);
    strips.paint();
    const platform::Surface* buffer = display.backBuffer(strips.nativeWindow());
    ASSERT_NE(buffer, nullptr);
    const platform::Color stripColor = UScheme::defaultScheme().brushColor(38);
    EXPECT_EQ(buffer->pixel(strip / 2, 60), stripColor);
    EXPECT_EQ(buffer->pixel(200 - strip / 2, 60), stripColor);
    EXPECT_EQ(buffer->pixel(strip, 5), kViewColor);
    EXPECT_EQ(buffer->pixel(strip + 29, 29), kViewColor);
    EXPECT_NE(buffer->pixel(strip + 30, 29), kViewColor);
    Orvantide::Point corner{0, 0};
    probe->localToScreen(corner);
    EXPECT_EQ(corner.x, nativeRect(strips).x + strip);

    // A click in the native client area reaches the view at its own point; one on a strip does not.
    mouse(strips, platform::EventType::MouseDown, {strip + 4, 6}, 1);
    mouse(strips, platform::EventType::MouseUp, {strip + 4, 6});
    mouse(strips, platform::EventType::MouseDown, {strip / 2, 6}, 1);
    mouse(strips, platform::EventType::MouseUp, {strip / 2, 6});
    EXPECT_EQ(probe->clicks, (std::vector<Point>{{4, 6}}));
    strips.removeAllViews();
}

TEST_F(Panels, ActivationFrontsThePanelAndRestoresItsFocusView)
{
    UPanel first(Rect{0, 0, 120, 100}, 0, "First");
    UPanel second(Rect{200, 0, 120, 100}, 0, "Second");
    auto* probe = new ProbeView(Rect{10, 10, 40, 20});
    ASSERT_TRUE(first.addView(probe));
    open(first);
    open(second);
    ASSERT_EQ(controller.desktop().front(UDesktop::kPanel), &second) << "the newest panel is in front";

    first.setFocusView(probe);
    controller.setFocusView(nullptr);
    first.activated();
    EXPECT_EQ(controller.desktop().front(UDesktop::kPanel), &first);
    EXPECT_EQ(controller.focusView(), probe);
    EXPECT_TRUE(first.isActive());

    // Through the display: focus arriving at the second panel fronts it.
    platform::DisplayEvent focus;
    focus.type = platform::EventType::FocusGained;
    focus.window = second.nativeWindow();
    ASSERT_TRUE(display.injectEvent(focus));
    drain();
    EXPECT_EQ(controller.desktop().front(UDesktop::kPanel), &second);
    first.removeAllViews();
}

TEST_F(Panels, DestroyingAShownPanelTellsItsViewsTheyLeave)
{
    auto panel = std::make_unique<UPanel>(Rect{0, 0, 120, 100}, 0, "Going");
    auto* probe = new ProbeView(Rect{10, 10, 40, 20});
    probe->addReference();
    ASSERT_TRUE(panel->addView(probe));
    open(*panel);
    ASSERT_EQ(probe->removals, 0);
    const platform::WindowId native = panel->nativeWindow();
    panel.reset();
    EXPECT_EQ(probe->removals, 1);
    EXPECT_FALSE(display.isWindow(native));
    probe->releaseReference();
}

TEST_F(Panels, MaximiseIsRefusedFromEveryRoute)
{
    UPanel panel(Rect{0, 0, 150, 100}, UWindow::kStyleMaximizable, "Fixed");
    open(panel);
    const Rect before = nativeRect(panel);
    panel.maximize(true);
    EXPECT_FALSE(panel.isMaximized());
    (void)panel.systemCommand(UWindow::kCommandMaximize);
    EXPECT_FALSE(panel.isMaximized());

    // The window manager maximised it (a caption double-click): the panel goes back.
    ASSERT_TRUE(display.showWindow(panel.nativeWindow(), platform::ShowState::Maximized));
    platform::DisplayEvent maximized;
    maximized.type = platform::EventType::WindowMaximized;
    maximized.window = panel.nativeWindow();
    ASSERT_TRUE(display.injectEvent(maximized));
    drain();
    EXPECT_EQ(display.showState(panel.nativeWindow()), platform::ShowState::Normal);
    EXPECT_FALSE(panel.isMaximized());
    EXPECT_EQ(nativeRect(panel), before);
}

TEST_F(Panels, TipsShowWhileThePanelIsInactive)
{
    UPanel panel(Rect{0, 0, 200, 100}, UPanel::kStyleSideStrips, "Tips");
    auto* probe = new ProbeView(Rect{0, 0, 60, 40});
    probe->setTooltip("Tempo");
    ASSERT_TRUE(panel.addView(probe));
    open(panel);
    panel.deactivated();
    ASSERT_FALSE(panel.isActive());
    const int32_t strip = panel.getSideStripWidth();
    mouse(panel, platform::EventType::MouseMove, {strip + 20, 20});
    wait(UToolTips::kShowDelayMs);
    ASSERT_TRUE(panel.toolTips().isTipShown());
    EXPECT_EQ(panel.toolTips().shownText(), "Tempo");
    EXPECT_FALSE(panel.isActive());
    panel.toolTips().hideTip();
    panel.removeAllViews();
}

TEST_F(Panels, OtherProgramsFilesAndOurOwnDragsDropOnItsViews)
{
    UPanel panel(Rect{40, 40, 200, 120}, UPanel::kStyleSideStrips, "Drops");
    auto* probe = new ProbeView(Rect{0, 0, 100, 100});
    ASSERT_TRUE(panel.addView(probe));
    open(panel);
    const int32_t strip = panel.getSideStripWidth();
    const Rect client = nativeRect(panel);

    platform::Display::DropData data;
    data.files = {"/tmp/one.wav", "/tmp/two.wav"};
    display.injectDrop(panel.nativeWindow(), {client.x + strip + 7, client.y + 9}, data);
    drain();
    ASSERT_EQ(probe->dropAt.size(), 1u);
    EXPECT_EQ(probe->dropAt.back(), (Point{7, 9})) << "in the view's own coordinates";
    EXPECT_EQ(probe->dropped, 2);

    // A drag of this program's objects, carried over the panel and let go.
    auto object = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    auto pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(object.get(), nullptr, 0));
    const Orvantide::Point screen{client.x + strip + 12, client.y + 14};
    pack->enterWindow(&panel);
    pack->trackDrag(screen);
    EXPECT_EQ(pack->dropAt(screen), UDragPack::kCopied);
    ASSERT_EQ(probe->dropAt.size(), 2u);
    EXPECT_EQ(probe->dropAt.back(), (Point{12, 14}));
    EXPECT_EQ(probe->dropped, 1);
    pack->endTracking();
    panel.removeAllViews();
}

} // namespace panel_test
