#include "platform/display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace window_test {

using namespace platform;

constexpr int64_t kMs = 1000000;

std::vector<DisplayEvent> takeAll(Display& display)
{
    std::vector<DisplayEvent> events;
    DisplayEvent event;
    while (display.pollEvent(event))
        events.push_back(event);
    return events;
}

std::vector<DisplayEvent> inputOnly(const std::vector<DisplayEvent>& events)
{
    std::vector<DisplayEvent> input;
    for (const DisplayEvent& event : events)
        if (isInputEvent(event.type) || event.type == EventType::CaptureLost)
            input.push_back(event);
    return input;
}

DisplayEvent mouse(EventType type, WindowId window, Point position, MouseButton button = MouseButton::Left)
{
    DisplayEvent event;
    event.type = type;
    event.window = window;
    event.mouse.position = position;
    event.mouse.button = type == EventType::MouseMove ? MouseButton::None : button;
    return event;
}

struct Desk {
    ManualClock clock{1000 * kMs};
    HeadlessDisplay display{clock};

    WindowId open(WindowKind kind, Rect rect, WindowId owner = 0, bool topmost = false)
    {
        WindowOptions options;
        options.kind = kind;
        options.owner = owner;
        options.rect = rect;
        options.topmost = topmost;
        const WindowId id = display.createWindow(options);
        EXPECT_NE(id, 0u) << display.lastError();
        EXPECT_TRUE(display.showWindow(id, ShowState::Normal));
        return id;
    }
};

TEST(WindowKinds, StackingKeepsTopmostAndOwnedWindowsAbove)
{
    Desk d;
    const WindowId frame = d.open(WindowKind::Normal, {0, 0, 800, 600});
    const WindowId panel = d.open(WindowKind::Panel, {10, 10, 100, 100}, frame);
    const WindowId popup = d.open(WindowKind::Popup, {20, 20, 100, 100}, frame);
    const WindowId other = d.open(WindowKind::Normal, {0, 0, 300, 300});
    const WindowId tooltip = d.open(WindowKind::Tooltip, {30, 30, 50, 20});
    // Raising the frame again brings what it owns along, but never over the topmost kinds.
    EXPECT_TRUE(d.display.raiseWindow(frame));
    EXPECT_EQ(d.display.stackingOrder(), (std::vector<WindowId>{tooltip, popup, panel, frame, other}));
    EXPECT_TRUE(d.display.raiseWindow(other));
    EXPECT_EQ(d.display.stackingOrder(), (std::vector<WindowId>{tooltip, popup, other, panel, frame}));
    // A topmost normal window joins the topmost layer.
    EXPECT_TRUE(d.display.setTopmost(frame, true));
    EXPECT_TRUE(d.display.isTopmost(frame));
    EXPECT_EQ(d.display.stackingOrder().back(), other);
    EXPECT_TRUE(d.display.isTopmost(popup));
    EXPECT_FALSE(d.display.isTopmost(other));
    // Hidden windows are not in the order.
    EXPECT_TRUE(d.display.showWindow(tooltip, ShowState::Hidden));
    EXPECT_EQ(d.display.stackingOrder().size(), 4u);
}

TEST(WindowKinds, WindowAtPointFollowsOurStacking)
{
    Desk d;
    const WindowId back = d.open(WindowKind::Normal, {0, 0, 400, 400});
    const WindowId front = d.open(WindowKind::Normal, {100, 100, 400, 400});
    const WindowId tip = d.open(WindowKind::Tooltip, {150, 150, 50, 20});
    const WindowId minimized = d.open(WindowKind::Normal, {0, 0, 50, 50});
    EXPECT_TRUE(d.display.showWindow(minimized, ShowState::Minimized));
    const struct {
        Point point;
        WindowId expected;
    } cases[] = {
        {{10, 10}, back},       // only the back window is there (the minimised one is passed over)
        {{150, 150}, front},    // the tooltip is passed over
        {{120, 120}, front},
        {{499, 499}, front},
        {{500, 500}, 0},        // right and bottom edges are outside
        {{-1, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.display.windowAt(c.point), c.expected) << c.point.x << "," << c.point.y;
    EXPECT_TRUE(d.display.raiseWindow(back));
    EXPECT_EQ(d.display.windowAt({120, 120}), back);
    (void)tip;
}

TEST(WindowKinds, ShowWithoutActivationKeepsItsPlace)
{
    Desk d;
    WindowOptions options;
    options.rect = {0, 0, 100, 100};
    const WindowId quiet = d.display.createWindow(options);
    const WindowId loud = d.display.createWindow(options);
    const WindowId first = d.open(WindowKind::Normal, {0, 0, 100, 100});
    ASSERT_TRUE(d.display.showWindow(quiet, ShowState::Normal, ShowActivation::NoActivate));
    ASSERT_TRUE(d.display.showWindow(loud, ShowState::Normal, ShowActivation::Activate));
    EXPECT_EQ(d.display.stackingOrder(), (std::vector<WindowId>{loud, first, quiet}));
}

TEST(WindowKinds, SizeLimitsOpacityAndKind)
{
    Desk d;
    const WindowId owner = d.open(WindowKind::Normal, {0, 0, 300, 300});
    const WindowId w = d.open(WindowKind::Modal, {10, 10, 5, 5}, owner);
    EXPECT_EQ(d.display.windowKind(w), WindowKind::Modal);
    EXPECT_EQ(d.display.windowOwner(w), owner);
    ASSERT_TRUE(d.display.setSizeLimits(w, {80, 20}, {400, 0}));
    // The limits apply to the window at once and to every later placement; 0 leaves a side free.
    EXPECT_EQ(d.display.windowRect(w), (Rect{10, 10, 80, 20}));
    ASSERT_TRUE(d.display.setWindowRect(w, {10, 10, 1000, 900}));
    EXPECT_EQ(d.display.windowRect(w), (Rect{10, 10, 400, 900}));
    EXPECT_EQ(d.display.backBuffer(w)->width(), 400);
    // A maximum below the minimum is raised to it.
    ASSERT_TRUE(d.display.setSizeLimits(w, {200, 50}, {100, 40}));
    EXPECT_EQ(d.display.maximumSize(w), (Size{200, 50}));

    const struct {
        float asked;
        float kept;
    } opacities[] = {{0.7f, 0.7f}, {0.0f, 0.1f}, {-1.0f, 0.1f}, {2.0f, 1.0f},
                     {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : opacities) {
        EXPECT_FLOAT_EQ(d.display.setOpacity(w, c.asked), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(d.display.opacity(w), c.kept);
    }
    WindowOptions bad;
    bad.opacity = std::numeric_limits<float>::quiet_NaN();
    const WindowId created = d.display.createWindow(bad);
    EXPECT_FLOAT_EQ(d.display.opacity(created), 1.0f);
}

TEST(WindowKinds, MonitorsWithWorkAreas)
{
    Desk d;
    d.display.setScreens({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    d.display.setWorkAreas({{0, 0, 1920, 1040}});
    const auto monitors = d.display.monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].bounds, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(monitors[0].workArea, (Rect{0, 0, 1920, 1040}));
    EXPECT_EQ(monitors[1].workArea, monitors[1].bounds);
}

TEST(WindowInput, DisabledWindowsGetNoInput)
{
    Desk d;
    const WindowId w = d.open(WindowKind::Normal, {0, 0, 100, 100});
    takeAll(d.display);
    ASSERT_TRUE(d.display.enableWindow(w, false));
    EXPECT_FALSE(d.display.isWindowEnabled(w));
    DisplayEvent key;
    key.type = EventType::KeyDown;
    key.window = w;
    key.key.keySym = 'a';
    d.display.injectEvent(key);
    d.display.injectEvent(mouse(EventType::MouseDown, w, {5, 5}));
    DisplayEvent close;
    close.type = EventType::CloseRequest;
    close.window = w;
    d.display.injectEvent(close);
    const auto events = takeAll(d.display);
    ASSERT_EQ(events.size(), 1u);   // window events still come
    EXPECT_EQ(events[0].type, EventType::CloseRequest);
    // The press was physical all the same: the button counts as held.
    EXPECT_EQ(d.display.mouseButtons(), 1u);
    ASSERT_TRUE(d.display.enableWindow(w, true));
    d.display.injectEvent(key);
    EXPECT_EQ(inputOnly(takeAll(d.display)).size(), 1u);
    // Capture cannot go to a disabled window.
    ASSERT_TRUE(d.display.enableWindow(w, false));
    EXPECT_FALSE(d.display.setCapture(w));
}

TEST(WindowInput, CaptureTakesMouseEventsWithRelativePositions)
{
    Desk d;
    const WindowId left = d.open(WindowKind::Normal, {0, 0, 100, 100});
    const WindowId holder = d.open(WindowKind::Normal, {200, 100, 100, 100});
    const WindowId right = d.open(WindowKind::Normal, {400, 100, 100, 100});
    takeAll(d.display);
    ASSERT_TRUE(d.display.setCapture(holder));
    d.display.injectEvent(mouse(EventType::MouseMove, left, {10, 20}));
    d.display.injectEvent(mouse(EventType::MouseMove, right, {10, 20}));
    auto events = takeAll(d.display);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].window, holder);
    EXPECT_EQ(events[0].mouse.position, (Point{-190, -80}));
    EXPECT_EQ(events[0].mouse.screen, (Point{10, 20}));
    EXPECT_EQ(events[1].mouse.position, (Point{210, 20}));

    // Another window taking the capture, a release, hiding and destroying each end it.
    ASSERT_TRUE(d.display.setCapture(right));
    d.display.releaseCapture();
    events = takeAll(d.display);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EventType::CaptureLost);
    EXPECT_EQ(events[0].window, holder);
    EXPECT_EQ(events[1].window, right);
    EXPECT_EQ(d.display.captureWindow(), 0u);

    ASSERT_TRUE(d.display.setCapture(left));
    ASSERT_TRUE(d.display.showWindow(left, ShowState::Hidden));
    EXPECT_EQ(d.display.captureWindow(), 0u);
    ASSERT_TRUE(d.display.setCapture(holder));
    d.display.destroyWindow(holder);
    EXPECT_EQ(d.display.captureWindow(), 0u);
    d.display.injectEvent(mouse(EventType::MouseMove, right, {1, 1}));
    events = takeAll(d.display);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().window, right);
    EXPECT_EQ(events.back().mouse.position, (Point{1, 1}));
}

// Presses at given times (ms after the first) and offsets (pixels), and the clicks each counts.
TEST(WindowInput, DoubleClickTimeAndDistanceOnTheManualClock)
{
    const struct {
        const char* name;
        int64_t secondAtMs;
        Point secondAt;
        bool sameWindow;
        MouseButton secondButton;
        int32_t clicks;
    } cases[] = {
        {"quick and near", 200, {13, 13}, true, MouseButton::Left, 2},
        {"at the time limit", 500, {10, 10}, true, MouseButton::Left, 2},
        {"beyond the time", 501, {10, 10}, true, MouseButton::Left, 1},
        {"at 3 pixels", 100, {7, 13}, true, MouseButton::Left, 2},
        {"beyond 3 pixels", 100, {14, 10}, true, MouseButton::Left, 1},
        {"another button", 100, {10, 10}, true, MouseButton::Right, 1},
        {"another window", 100, {10, 10}, false, MouseButton::Left, 1},
    };
    for (const auto& c : cases) {
        Desk d;
        const WindowId a = d.open(WindowKind::Normal, {0, 0, 100, 100});
        const WindowId b = d.open(WindowKind::Normal, {0, 0, 100, 100});
        takeAll(d.display);
        d.display.injectEvent(mouse(EventType::MouseDown, a, {10, 10}));
        d.display.injectEvent(mouse(EventType::MouseUp, a, {10, 10}));
        ASSERT_EQ(takeAll(d.display).front().mouse.clicks, 1) << c.name;
        d.clock.advance(c.secondAtMs * kMs);
        d.display.injectEvent(mouse(EventType::MouseDown, c.sameWindow ? a : b, c.secondAt, c.secondButton));
        const auto events = takeAll(d.display);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].mouse.clicks, c.clicks) << c.name;
    }
}

TEST(WindowInput, DoubleClickTimeIsASetting)
{
    Desk d;
    EXPECT_EQ(d.display.doubleClickTime(), 500);
    d.display.setDoubleClickTime(200);
    const WindowId w = d.open(WindowKind::Normal, {0, 0, 100, 100});
    for (int64_t gap : {0, 150, 300}) {
        d.clock.advance(gap * kMs);
        d.display.injectEvent(mouse(EventType::MouseDown, w, {1, 1}));
        d.display.injectEvent(mouse(EventType::MouseUp, w, {1, 1}));
    }
    std::vector<int32_t> clicks;
    for (const DisplayEvent& event : inputOnly(takeAll(d.display)))
        clicks.push_back(event.mouse.clicks);
    EXPECT_EQ(clicks, (std::vector<int32_t>{1, 1, 2, 2, 1, 1}));
}

TEST(WindowInput, HeldButtonsFollowTheTakenEvents)
{
    Desk d;
    const WindowId w = d.open(WindowKind::Normal, {0, 0, 100, 100});
    takeAll(d.display);
    d.display.injectEvent(mouse(EventType::MouseDown, w, {1, 1}, MouseButton::Left));
    d.display.injectEvent(mouse(EventType::MouseDown, w, {1, 1}, MouseButton::Right));
    d.display.injectEvent(mouse(EventType::MouseMove, w, {5, 5}));
    d.display.injectEvent(mouse(EventType::MouseUp, w, {5, 5}, MouseButton::Left));
    // Nested loops read the buttons between events: they change only as each event is taken.
    EXPECT_EQ(d.display.mouseButtons(), 0u);
    const uint32_t expected[] = {1, 5, 5, 4};
    DisplayEvent event;
    for (uint32_t held : expected) {
        ASSERT_TRUE(d.display.pollEvent(event));
        EXPECT_EQ(d.display.mouseButtons(), held);
        EXPECT_EQ(event.mouse.buttons, held);
    }
}

TEST(WindowInput, WheelDeltasInHundredTwentieths)
{
    Desk d;
    const WindowId w = d.open(WindowKind::Normal, {0, 0, 100, 100});
    takeAll(d.display);
    DisplayEvent wheel = mouse(EventType::MouseWheel, w, {1, 1}, MouseButton::None);
    wheel.mouse.wheelY = -2;
    d.display.injectEvent(wheel);
    wheel.mouse.wheelY = 0;
    wheel.mouse.wheelDeltaY = 60;   // half a notch from a precise wheel stays half
    d.display.injectEvent(wheel);
    const auto events = takeAll(d.display);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mouse.wheelDeltaY, -240);
    EXPECT_EQ(events[1].mouse.wheelDeltaY, 60);
}

TEST(WindowInput, EscapeLatchIsTakenOnceFromAnyThread)
{
    Desk d;
    const WindowId w = d.open(WindowKind::Normal, {0, 0, 100, 100});
    EXPECT_FALSE(d.display.takeEscapePressed());
    DisplayEvent key;
    key.type = EventType::KeyDown;
    key.window = w;
    key.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
    std::thread injector([&] { d.display.injectEvent(key); });
    injector.join();
    // Latched when queued, before the UI thread takes the event.
    bool taken = false;
    std::thread reader([&] { taken = d.display.takeEscapePressed(); });
    reader.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(d.display.takeEscapePressed());
}

TEST(WindowInput, CursorShownBusyAndScreenSaver)
{
    Desk d;
    const Cursor cross(SystemCursor::Cross);
    d.display.setCursor(&cross);
    EXPECT_EQ(d.display.shownCursor(), &cross);
    d.display.setBusy(true);
    EXPECT_TRUE(d.display.busyShown());
    d.display.showCursor(false);
    EXPECT_FALSE(d.display.cursorVisible());
    d.display.setCursor(nullptr);
    d.display.setBusy(false);
    d.display.showCursor(true);
    EXPECT_EQ(d.display.shownCursor(), nullptr);
    EXPECT_FALSE(d.display.busyShown());
    EXPECT_TRUE(d.display.cursorVisible());
    d.display.inhibitScreenSaver(true);
    EXPECT_TRUE(d.display.isScreenSaverInhibited());
    d.display.inhibitScreenSaver(false);
    EXPECT_FALSE(d.display.isScreenSaverInhibited());
}

} // namespace window_test
