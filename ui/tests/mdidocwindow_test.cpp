#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/icontroller.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/mdi.h"
#include "ui/draw/udrawport.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/umdiclient.h"

namespace mdidocwindow_test {

using platform::MdiLayer;
using platform::Point;
using platform::Rect;

constexpr platform::Color kRed = 0xffc80000;

class LogController : public IController {
public:
    int32_t handleMessage(FMessage& message) override
    {
        const std::string name = message.getName().getText();
        if (name == "MsgWindowOnActivate" && message.getInt64Arg("State") == 1)
            ++activations;
        received.push_back(name);
        return name == "MsgCloseRequest" ? closeAnswer : 0;
    }
    UValue* findValue(const char*) override { return nullptr; }
    int32_t activations = 0;
    int32_t closeAnswer = 0;
    std::vector<std::string> received;
};

class RedView : public UView {
public:
    explicit RedView(const Rect& frame) : UView(frame) {}
    void draw(UDrawPort& port, const Rect& update) override { port.fillRect(update, kRed); }
};

class Doc : public UDocWindow {
public:
    using UDocWindow::UDocWindow;
    bool onMouseDown(Point point) override
    {
        downs.push_back(point);
        return true;
    }
    std::vector<Point> downs;
};

class MdiDocWindows : public ::testing::Test {
protected:
    MdiDocWindows() : display(clock), controller(display, UController::kMdi)
    {
        UController::Setup setup;
        setup.displayName = "Studio";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        frame = controller.getFrameWindow();
    }
    ~MdiDocWindows() override
    {
        for (auto& window : windows)
            window->setController(nullptr);
    }

    UMdiClient& client()
    {
        UMdiClient* mdi = controller.desktop().mdiClient();
        EXPECT_NE(mdi, nullptr);
        return *mdi;
    }
    MdiLayer& layer() { return client().layer(); }

    Doc& open(Rect rect, uint32_t style, const char* title)
    {
        windows.push_back(std::make_unique<Doc>(rect, style, title));
        Doc& window = *windows.back();
        window.setController(&log);
        EXPECT_TRUE(window.open());
        window.setUpdateSuspended(false);
        return window;
    }

    // Frame client coordinates of a point in the layer's area.
    Point inFrame(Point area)
    {
        const Rect a = controller.desktop().existingMdiClient()->area();
        return {a.x + area.x, a.y + area.y};
    }
    Point captionOf(const UWindow& window)
    {
        const Rect f = layer().frameRect(window.mdiWindow());
        return {f.right() - 40, f.y + MdiLayer::kBorder + MdiLayer::kCaption / 2};
    }
    void mouse(platform::EventType type, Point area, uint32_t buttons = 1)
    {
        platform::DisplayEvent event;
        event.type = type;
        event.window = frame;
        event.mouse.position = inFrame(area);
        event.mouse.screen = event.mouse.position;
        event.mouse.button = platform::MouseButton::Left;
        event.mouse.buttons = buttons;
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    void drag(Point from, Point to)
    {
        mouse(platform::EventType::MouseDown, from);
        mouse(platform::EventType::MouseMove, to);
        mouse(platform::EventType::MouseUp, to, 0);
    }
    void ctrlKey(uint8_t keyIndex)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.window = frame;
        event.key.record.keyIndex = keyIndex;
        event.key.record.modifiers = UKeyCode::kCtrl;
        event.key.modifiers = platform::kModCtrl;
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    platform::WindowId frame = 0;
    LogController log;
    std::vector<std::unique_ptr<Doc>> windows;
};

TEST_F(MdiDocWindows, LiveInTheFrameWithTheirOwnBackBuffer)
{
    Doc& window = open({0, 0, 0, 0}, 0, "Doc");
    EXPECT_EQ(window.nativeWindow(), 0u);
    ASSERT_NE(window.mdiWindow(), 0u);
    EXPECT_EQ(layer().clientRect(window.mdiWindow()), (Rect{50, 50, 450, 350}));
    EXPECT_EQ(window.frame(), (Rect{50, 50, 450, 350}));
    EXPECT_GT(client().area().y, 0) << "below the menu strip";
    EXPECT_EQ(controller.desktop().front(UDesktop::kDocument), &window);

    auto* view = new RedView({0, 0, 450, 350});
    window.addSubview(view);
    view->releaseReference();
    window.paint();
    const platform::Surface* image = display.screenImage(frame);
    ASSERT_NE(image, nullptr);
    const Point inside = inFrame({60, 60});
    EXPECT_EQ(image->pixel(inside.x, inside.y), kRed);
    const Point outside = inFrame({20, 20});
    EXPECT_NE(image->pixel(outside.x, outside.y), kRed);

    const UDocWindow::Borders borders = UDocWindow::getDocWindowBorders();
    const platform::MdiBorders expected = MdiLayer::borders();
    EXPECT_EQ(borders.left, expected.left);
    EXPECT_EQ(borders.top, expected.top);
}

TEST_F(MdiDocWindows, HiddenUntilOpenedAndGoneWhenDestroyed)
{
    auto window = std::make_unique<Doc>(Rect{10, 10, 200, 100}, 0, "Late");
    const platform::MdiWindowId id = window->mdiWindow();
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(layer().isShown(id));
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(layer().isShown(id));
    EXPECT_EQ(layer().activeWindow(), id);
    window.reset();
    EXPECT_FALSE(layer().isWindow(id));
    // Input where it stood reaches nothing.
    mouse(platform::EventType::MouseDown, {40, 40});
    mouse(platform::EventType::MouseUp, {40, 40}, 0);
}

TEST_F(MdiDocWindows, ClicksActivateOnceAndThePlaneFollowsTheStacking)
{
    Doc& a = open({40, 40, 200, 100}, 0, "A");
    Doc& b = open({90, 90, 200, 100}, 0, "B");
    Doc& c = open({140, 140, 200, 100}, 0, "C");
    const std::pair<Doc*, std::vector<UWindow*>> steps[] = {
        {&a, {&a, &c, &b}}, {&a, {&a, &c, &b}}, {&b, {&b, &a, &c}}, {&c, {&c, &b, &a}}};
    for (const auto& [target, order] : steps) {
        const int32_t before = log.activations;
        const bool change = layer().activeWindow() != target->mdiWindow();
        mouse(platform::EventType::MouseDown, captionOf(*target));
        mouse(platform::EventType::MouseUp, captionOf(*target), 0);
        EXPECT_EQ(layer().activeWindow(), target->mdiWindow());
        EXPECT_EQ(controller.desktop().windows(UDesktop::kDocument), order);
        EXPECT_EQ(log.activations, before + (change ? 1 : 0)) << target->title();
    }
    // A click into the client area goes on to the window at client coordinates.
    const Rect clientRect = layer().clientRect(c.mdiWindow());
    mouse(platform::EventType::MouseDown, {clientRect.x + 7, clientRect.y + 9});
    mouse(platform::EventType::MouseUp, {clientRect.x + 7, clientRect.y + 9}, 0);
    ASSERT_EQ(c.downs.size(), 1u);
    EXPECT_EQ(c.downs[0], (Point{7, 9}));
}

TEST_F(MdiDocWindows, CaptionMovesAndTheGripStopsAtTheMinimum)
{
    Doc& window = open({100, 100, 300, 200}, UWindow::kStyleSizeStored | UWindow::kStyleSizeGrip, "Grip");
    // Moves through the window keep 50 pixels of the frame in the area.
    window.moveTo({-5000, -5000});
    const Rect f = layer().frameRect(window.mdiWindow());
    EXPECT_EQ((Point{f.x, f.y}), (Point{0, 0}));
    window.moveTo({100000, 100000});
    const Rect g = layer().frameRect(window.mdiWindow());
    EXPECT_EQ(client().area().width - g.x, MdiLayer::kKeepVisible);
    EXPECT_EQ(client().area().height - g.y, MdiLayer::kKeepVisible);
    EXPECT_EQ(window.frame(), layer().clientRect(window.mdiWindow()));
    window.moveTo({100, 100});
    drag(captionOf(window), {captionOf(window).x + 40, captionOf(window).y + 30});
    EXPECT_EQ(window.frame(), (Rect{140, 130, 300, 200}));
    const Rect c = window.frame();
    const Point grip{c.right() - 3, c.bottom() - 3};
    drag(grip, {grip.x - 1000, grip.y - 1000});
    EXPECT_EQ(window.frame(), (Rect{140, 130, 80, 20}));
    EXPECT_EQ(layer().backBuffer(window.mdiWindow())->width(), 80);
}

TEST_F(MdiDocWindows, MaximiseMinimiseAndRestoreGoThroughTheLayer)
{
    const uint32_t style = UWindow::kStyleSizeStored | UWindow::kStyleMaximizable | UWindow::kStyleMinimizable;
    Doc& window = open({30, 40, 300, 200}, style, "Mix");
    window.maximize(true);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(layer().state(window.mdiWindow()), platform::ShowState::Maximized);
    EXPECT_EQ(window.frame(), (Rect{0, 0, client().area().width, client().area().height}));
    EXPECT_EQ(display.title(frame), "Studio - [Mix]");
    EXPECT_EQ(std::count(log.received.begin(), log.received.end(), "MsgWindowMaximized"), 1);

    window.maximize(false);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.frame(), (Rect{30, 40, 300, 200}));
    EXPECT_EQ(display.title(frame), "Studio");

    window.minimize(true);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_EQ(layer().state(window.mdiWindow()), platform::ShowState::Minimized);
    EXPECT_GT(layer().frameRect(window.mdiWindow()).y, client().area().height / 2) << "caption at the bottom";
    window.minimize(false);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(window.frame(), (Rect{30, 40, 300, 200}));

    // Without the minimise style the window hides.
    Doc& plain = open({30, 40, 300, 200}, UWindow::kStyleSizeStored, "Plain");
    plain.minimize(true);
    EXPECT_FALSE(layer().isShown(plain.mdiWindow()));
    plain.minimize(false);
    EXPECT_TRUE(layer().isShown(plain.mdiWindow()));
}

TEST_F(MdiDocWindows, CtrlF6CyclesAndCtrlF4AsksToClose)
{
    Doc& a = open({10, 10, 200, 100}, 0, "A");
    Doc& b = open({60, 60, 200, 100}, 0, "B");
    ctrlKey(UKeyCode::kF1 + 5);
    EXPECT_EQ(layer().activeWindow(), a.mdiWindow());
    EXPECT_EQ(controller.desktop().front(UDesktop::kDocument), &a);

    log.closeAnswer = -1;
    ctrlKey(UKeyCode::kF1 + 3);
    EXPECT_TRUE(a.isOpen()) << "the controller refused";
    log.closeAnswer = 0;
    ctrlKey(UKeyCode::kF1 + 3);
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(layer().isShown(a.mdiWindow()));
    EXPECT_EQ(layer().activeWindow(), b.mdiWindow());
}

TEST_F(MdiDocWindows, VisiblePartLeavesOutWindowsInFront)
{
    Doc& back = open({40, 40, 300, 200}, UWindow::kStyleMinimizable, "Back");
    Doc& front = open({200, 100, 300, 200}, UWindow::kStyleMinimizable, "Front");
    const Rect whole = layer().clientRect(back.mdiWindow());
    const Rect cover = layer().frameRect(front.mdiWindow());
    auto area = [](const std::vector<Rect>& parts) {
        int64_t sum = 0;
        for (const Rect& r : parts)
            sum += int64_t(r.width) * r.height;
        return sum;
    };
    const std::vector<Rect> parts = client().visiblePart(back.mdiWindow(), whole);
    EXPECT_EQ(area(parts), int64_t(whole.width) * whole.height - int64_t(whole.intersected(cover).width) *
                                                                      whole.intersected(cover).height);
    for (const Rect& part : parts) {
        EXPECT_TRUE(part.intersected(cover).isEmpty());
        EXPECT_EQ(part.intersected(whole), part);
    }
    // A rectangle beyond the client area is cut to it; the front window is whole.
    const Rect beyond{whole.x - 20, whole.y - 20, 100, 100};
    EXPECT_EQ(client().visiblePart(front.mdiWindow(), layer().clientRect(front.mdiWindow())),
              (std::vector<Rect>{layer().clientRect(front.mdiWindow())}));
    EXPECT_EQ(client().visiblePart(back.mdiWindow(), beyond), (std::vector<Rect>{{whole.x, whole.y, 80, 80}}));
    back.minimize(true);
    EXPECT_TRUE(client().visiblePart(back.mdiWindow(), whole).empty());
}

TEST_F(MdiDocWindows, FreezeHoldsTheirPaintingToo)
{
    Doc& window = open({40, 40, 200, 100}, 0, "Frozen");
    const int32_t before = window.paintCount();
    UWindow::freezeWindows(true);
    window.paint();
    EXPECT_EQ(window.paintCount(), before);
    UWindow::freezeWindows(false);
    EXPECT_EQ(window.paintCount(), before + 1);
}

TEST_F(MdiDocWindows, HugeSizesStopAtTheScreen)
{
    Doc& window = open({10, 10, 200, 100}, UWindow::kStyleSizeStored, "Big");
    window.setSize({100000, 100000});
    const platform::Surface* buffer = layer().backBuffer(window.mdiWindow());
    ASSERT_NE(buffer, nullptr);
    EXPECT_LE(buffer->width(), 1920);
    EXPECT_LE(buffer->height(), 1080);
    EXPECT_EQ(window.frame().width, buffer->width());
}

// Modifier keys go first to the view under the mouse, also inside a document window of the frame.
class ModifierView : public UView {
public:
    explicit ModifierView(const Rect& frame) : UView(frame) {}
    bool keyDown(const UKey& key) override
    {
        if (!key.isModifierKey())
            return false;
        ++modifierDowns;
        return true;
    }
    int32_t modifierDowns = 0;
};

TEST_F(MdiDocWindows, AModifierKeyReachesTheViewUnderTheMouse)
{
    Doc& window = open({0, 0, 0, 0}, 0, "Doc");
    auto* left = new ModifierView({0, 0, 200, 350});
    auto* right = new ModifierView({200, 0, 250, 350});
    window.addSubview(left);
    window.addSubview(right);
    left->releaseReference();
    right->releaseReference();
    const Rect client = layer().clientRect(window.mdiWindow());
    const Rect screenFrame = display.windowRect(frame);
    const Point over = inFrame({client.x + 150, client.y + 100});
    display.setMousePosition({screenFrame.x + over.x, screenFrame.y + over.y});

    platform::DisplayEvent event;
    event.type = platform::EventType::KeyDown;
    event.window = frame;
    event.key.record.keyIndex = UKeyCode::kShiftKey;
    event.key.record.modifiers = UKeyCode::kShift;
    event.key.modifiers = platform::kModShift;
    ASSERT_TRUE(display.injectEvent(event));
    drain();
    EXPECT_EQ(left->modifierDowns, 1);
    EXPECT_EQ(right->modifierDowns, 0);
}

} // namespace mdidocwindow_test
