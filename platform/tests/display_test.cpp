#include "platform/display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace display_test {

using namespace platform;

constexpr int64_t kMs = 1000000;

DisplayEvent keyDown(WindowId window, int32_t code)
{
    DisplayEvent event;
    event.type = EventType::KeyDown;
    event.window = window;
    event.key.keySym = code;
    return event;
}

std::vector<DisplayEvent> drain(Display& display)
{
    std::vector<DisplayEvent> events;
    DisplayEvent event;
    while (display.pollEvent(event))
        events.push_back(event);
    return events;
}

struct ShownWindow {
    ManualClock clock;
    HeadlessDisplay display{clock};
    WindowId window = 0;

    ShownWindow()
    {
        WindowOptions options;
        options.title = "Frame";
        options.rect = {100, 50, 320, 200};
        window = display.createWindow(options);
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(display.showWindow(window, ShowState::Normal));
        EXPECT_TRUE(display.raiseWindow(window));
        drain(display);   // the first paint and the focus change
    }
};

TEST(DisplayQueue, InputComesBeforePaintAndTimers)
{
    ShownWindow f;
    const TimerId timer = f.display.addTimer(f.window, 10);
    f.display.invalidate(f.window, {0, 0, 10, 10});
    f.clock.advance(10 * kMs);
    ASSERT_TRUE(f.display.injectEvent(keyDown(f.window, 'a')));
    f.display.postWakeup();

    DisplayEvent event;
    ASSERT_TRUE(f.display.pollEvent(event));
    EXPECT_EQ(event.type, EventType::KeyDown);
    // Input that arrives while paint and timer are due still goes first.
    ASSERT_TRUE(f.display.injectEvent(keyDown(f.window, 'b')));

    const std::vector<DisplayEvent> rest = drain(f.display);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0].type, EventType::Wakeup);
    EXPECT_EQ(rest[1].type, EventType::KeyDown);
    EXPECT_EQ(rest[1].key.keySym, 'b');
    EXPECT_EQ(rest[2].type, EventType::Paint);
    EXPECT_EQ(rest[3].type, EventType::Timer);
    EXPECT_EQ(rest[3].timer, timer);
    EXPECT_EQ(rest[3].window, f.window);
    EXPECT_FALSE(f.display.hasPendingEvents());
}

TEST(DisplayQueue, TakesPaintAndTimersAlone)
{
    ShownWindow f;
    const TimerId timer = f.display.addTimer(0, 5);
    f.display.invalidateAll(f.window);
    f.clock.advance(5 * kMs);
    ASSERT_TRUE(f.display.injectEvent(keyDown(f.window, 'k')));

    DisplayEvent event;
    ASSERT_TRUE(f.display.takeTimerEvent(event));
    EXPECT_EQ(event.timer, timer);
    ASSERT_TRUE(f.display.takePaintEvent(event));
    EXPECT_EQ(event.rect, (Rect{0, 0, 320, 200}));
    EXPECT_FALSE(f.display.takePaintEvent(event));
    EXPECT_FALSE(f.display.takeTimerEvent(event));
    ASSERT_TRUE(f.display.pollEvent(event));
    EXPECT_EQ(event.type, EventType::KeyDown);
}

TEST(DisplayQueue, UnitesInvalidAreasIntoOnePaintPerWindow)
{
    ShownWindow f;
    WindowOptions options;
    options.rect = {0, 0, 50, 50};
    const WindowId hidden = f.display.createWindow(options);
    ASSERT_NE(hidden, 0u);

    f.display.invalidate(f.window, {10, 10, 5, 5});
    f.display.invalidate(f.window, {300, 190, 100, 100});   // cut to the client area
    f.display.invalidate(hidden, {0, 0, 10, 10});           // hidden windows are not painted
    f.display.invalidate(f.window, {-20, -20, 10, 10});     // wholly outside: nothing

    const std::vector<DisplayEvent> events = drain(f.display);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Paint);
    EXPECT_EQ(events[0].window, f.window);
    EXPECT_EQ(events[0].rect, (Rect{10, 10, 310, 190}));
}

TEST(DisplayQueue, RefusesInjectedPaintAndTimerEvents)
{
    ShownWindow f;
    for (EventType type : {EventType::Paint, EventType::Timer}) {
        DisplayEvent event;
        event.type = type;
        event.window = f.window;
        EXPECT_FALSE(f.display.injectEvent(event));
    }
    EXPECT_FALSE(f.display.hasPendingEvents());
}

TEST(DisplayTimers, CoalescesMissedPeriods)
{
    struct Case {
        int32_t periodMs;
        std::vector<int32_t> stepsMs;   // clock moves, each followed by a drain
        std::vector<size_t> expected;   // timer events after each step
    };
    const Case cases[] = {
        {10, {100, 0, 9, 1}, {1, 0, 0, 1}},
        {10, {9, 1, 10, 25}, {0, 1, 1, 1}},
        {1, {1000}, {1}},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        HeadlessDisplay display(clock);
        const TimerId timer = display.addTimer(0, c.periodMs);
        ASSERT_NE(timer, 0u);
        for (size_t i = 0; i < c.stepsMs.size(); ++i) {
            clock.advance(c.stepsMs[i] * kMs);
            const std::vector<DisplayEvent> events = drain(display);
            EXPECT_EQ(events.size(), c.expected[i]) << "period " << c.periodMs << " step " << i;
            for (const DisplayEvent& event : events)
                EXPECT_EQ(event.timer, timer);
        }
    }
}

TEST(DisplayTimers, RemovedTimerIsPurged)
{
    ShownWindow f;
    const TimerId kept = f.display.addTimer(f.window, 10);
    const TimerId removed = f.display.addTimer(f.window, 10);
    f.clock.advance(50 * kMs);
    ASSERT_TRUE(f.display.hasPendingEvents());
    EXPECT_TRUE(f.display.removeTimer(removed));
    EXPECT_FALSE(f.display.removeTimer(removed));

    const std::vector<DisplayEvent> events = drain(f.display);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].timer, kept);

    // Destroying a window takes its timers, its paint and its queued input along.
    f.display.invalidateAll(f.window);
    ASSERT_TRUE(f.display.injectEvent(keyDown(f.window, 'x')));
    f.clock.advance(50 * kMs);
    f.display.destroyWindow(f.window);
    EXPECT_FALSE(f.display.removeTimer(kept));
    EXPECT_TRUE(drain(f.display).empty());
}

TEST(DisplayTimers, IdentifiersGrowAndAreNeverReused)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    TimerId last = 0;
    for (int i = 0; i < 5; ++i) {
        const TimerId id = display.addTimer(0, 10);
        EXPECT_GT(id, last);
        EXPECT_TRUE(display.removeTimer(id));
        last = id;
    }
    EXPECT_EQ(display.addTimer(0, 0), 0u);
    EXPECT_EQ(display.addTimer(0, -5), 0u);
    EXPECT_EQ(display.addTimer(12345, 10), 0u);   // no such window
}

TEST(DisplayThreads, WakeupsFromManyThreadsEndTheWait)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    std::atomic<bool> waiting{false};
    std::thread poster([&] {
        while (!waiting.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display.postWakeup();
    });
    waiting.store(true);
    DisplayEvent event;
    ASSERT_TRUE(display.waitEvent(event, 10000));
    EXPECT_EQ(event.type, EventType::Wakeup);
    poster.join();

    // Many posts before the UI thread looks give one Wakeup.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                display.postWakeup();
        });
    for (auto& thread : threads)
        thread.join();
    const std::vector<DisplayEvent> events = drain(display);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Wakeup);
}

TEST(DisplayThreads, InjectedEventsKeepEachThreadsOrder)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                (void)display.injectEvent(keyDown(0, t * kEach + i));
        });
    std::vector<int32_t> next(kThreads, 0);
    int received = 0;
    DisplayEvent event;
    while (received < kThreads * kEach && display.waitEvent(event, 10000)) {
        const int32_t thread = event.key.keySym / kEach;
        ASSERT_EQ(event.key.keySym % kEach, next[size_t(thread)]);
        ++next[size_t(thread)];
        ++received;
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(received, kThreads * kEach);
}

TEST(DisplayThreads, WaitEndsWhenTheTimeRunsOut)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    DisplayEvent event;
    const int64_t start = monotonicNanoseconds();
    EXPECT_FALSE(display.waitEvent(event, 30));
    EXPECT_GE(monotonicNanoseconds() - start, 30 * kMs);
}

TEST(DisplayWindows, AreMadeHiddenAndPlacedAsAsked)
{
    ManualClock clock;
    HeadlessDisplay display(clock, {{0, 0, 1600, 900}});
    WindowOptions options;
    options.title = "Gr\xC3\xBC\xC3\x9F" "e";
    options.rect = {40, 30, 300, 200};
    const WindowId window = display.createWindow(options);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(display.showState(window), ShowState::Hidden);
    EXPECT_EQ(display.title(window), options.title);
    EXPECT_EQ(display.windowRect(window), options.rect);
    ASSERT_NE(display.backBuffer(window), nullptr);
    EXPECT_EQ(display.backBuffer(window)->bounds(), (Rect{0, 0, 300, 200}));
    EXPECT_TRUE(drain(display).empty());   // nothing to paint while hidden

    ASSERT_TRUE(display.setWindowRect(window, {10, 20, 640, 0}));
    EXPECT_EQ(display.windowRect(window), (Rect{10, 20, 640, 1}));
    EXPECT_EQ(display.backBuffer(window)->bounds(), (Rect{0, 0, 640, 1}));
    EXPECT_FALSE(display.setWindowRect(window, {0, 0, Surface::kMaxSurfaceSide + 1, 10}));
    ASSERT_TRUE(display.setWindowRect(window, {10, 20, 640, 480}));

    ASSERT_TRUE(display.showWindow(window, ShowState::Maximized));
    EXPECT_EQ(display.windowRect(window), (Rect{0, 0, 1600, 900}));
    EXPECT_EQ(display.restoredRect(window), (Rect{10, 20, 640, 480}));
    EXPECT_EQ(display.backBuffer(window)->width(), 1600);
    ASSERT_TRUE(display.showWindow(window, ShowState::Normal));
    EXPECT_EQ(display.windowRect(window), (Rect{10, 20, 640, 480}));

    ASSERT_TRUE(display.setTitle(window, "Other"));
    EXPECT_EQ(display.title(window), "Other");

    display.destroyWindow(window);
    EXPECT_FALSE(display.isWindow(window));
    EXPECT_EQ(display.backBuffer(window), nullptr);
    EXPECT_FALSE(display.showWindow(window, ShowState::Normal));
    EXPECT_FALSE(display.present(window));
}

TEST(DisplayWindows, PresentShowsTheBackBuffer)
{
    ShownWindow f;
    Surface& buffer = *f.display.backBuffer(f.window);
    fillRect(buffer, buffer.bounds(), rgb(10, 20, 30));
    fillRect(buffer, {5, 5, 10, 10}, rgb(200, 0, 0));
    ASSERT_TRUE(f.display.present(f.window));
    const Surface& screen = *f.display.screenImage(f.window);
    ASSERT_EQ(screen.bounds(), buffer.bounds());
    EXPECT_TRUE(std::equal(buffer.data(), buffer.data() + 320 * 200, screen.data()));

    // A partial present changes that part only.
    fillRect(buffer, buffer.bounds(), rgb(0, 0, 255));
    ASSERT_TRUE(f.display.present(f.window, {300, 190, 50, 50}));
    EXPECT_EQ(screen.pixel(310, 195), rgb(0, 0, 255));
    EXPECT_EQ(screen.pixel(299, 195), rgb(10, 20, 30));
    EXPECT_EQ(screen.pixel(7, 7), rgb(200, 0, 0));
    EXPECT_EQ(f.display.presentCount(f.window), 2);
}

TEST(DisplayWindows, ReportFocusAndScreenChanges)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    const WindowId first = display.createWindow({});
    const WindowId second = display.createWindow({});
    ASSERT_TRUE(display.raiseWindow(first));
    ASSERT_TRUE(display.raiseWindow(second));
    display.setScreens({{0, 0, 800, 600}, {800, 0, 800, 600}});

    const std::vector<DisplayEvent> events = drain(display);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, EventType::FocusGained);
    EXPECT_EQ(events[0].window, first);
    EXPECT_EQ(events[1].type, EventType::FocusLost);
    EXPECT_EQ(events[1].window, first);
    EXPECT_EQ(events[2].type, EventType::FocusGained);
    EXPECT_EQ(events[2].window, second);
    EXPECT_EQ(events[3].type, EventType::DisplayChanged);
    EXPECT_EQ(display.focusedWindow(), second);
    EXPECT_EQ(display.screens().size(), 2u);

    display.destroyWindow(second);
    EXPECT_EQ(display.focusedWindow(), 0u);
}

TEST(DisplayWindows, OwnerMustExist)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    WindowOptions options;
    options.kind = WindowKind::Popup;
    options.owner = 77;
    EXPECT_EQ(display.createWindow(options), 0u);
    EXPECT_FALSE(display.lastError().empty());
}

// Restores the variables it changed, so the next test of the suite sees the same environment.
class SavedEnvironment {
public:
    explicit SavedEnvironment(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~SavedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(DisplaySdl, RefusesToOpenWithoutADisplay)
{
    SavedEnvironment unset({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    std::string error;
    EXPECT_EQ(openSdlDisplay(error), nullptr);
    EXPECT_NE(error.find("display"), std::string::npos) << error;
    // A failed open leaves the way free for a later one.
    error.clear();
    EXPECT_EQ(openSdlDisplay(error), nullptr);
    EXPECT_EQ(error.find("open already"), std::string::npos) << error;
}

} // namespace display_test
