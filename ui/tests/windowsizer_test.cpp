// The window mover and sizer with a scripted pointer on the manual clock: the sizing zones, the
// resize loop with its limits and Escape, moves clamped to the desktop, the size handle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowsizer.h"

namespace windowsizer_test {

// A headless display whose pointer and buttons follow a script: each wait of a tracking loop takes
// the next step and moves the manual clock on. Past the script the buttons are let go, so that no
// loop can run forever.
class ScriptedDisplay : public platform::HeadlessDisplay {
public:
    struct Step {
        platform::Point mouse;
        uint32_t buttons = 1;
        bool escape = false;
    };

    explicit ScriptedDisplay(platform::ManualClock& clock) : HeadlessDisplay(clock), m_clock(clock) {}

    void press(platform::Point mouse, uint32_t buttons = 1)
    {
        setMousePosition(mouse);
        held = buttons;
    }
    void script(std::vector<Step> steps)
    {
        m_steps = std::move(steps);
        m_next = 0;
    }
    uint32_t held = 0;
    int32_t waits = 0;

protected:
    uint32_t nativeMouseButtons() const override { return held; }
    void waitNative(int32_t timeoutMs) override
    {
        ++waits;
        m_clock.advance(int64_t(timeoutMs > 0 ? timeoutMs : 1) * 1000000);
        if (m_next >= m_steps.size()) {
            held = 0;
            return;
        }
        const Step& step = m_steps[m_next++];
        setMousePosition(step.mouse);
        held = step.buttons;
        if (step.escape) {
            platform::DisplayEvent key;
            key.type = platform::EventType::KeyDown;
            key.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
            (void)injectEvent(key);
        }
    }

private:
    platform::ManualClock& m_clock;
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

class WindowSizer : public ::testing::Test {
protected:
    WindowSizer() : display(clock), controller(display, UController::kTopLevel) { UWindowSizer::install(&sizer); }
    ~WindowSizer() override { UWindowSizer::install(nullptr); }

    std::unique_ptr<UWindow> makeWindow(platform::Rect rect, uint32_t style)
    {
        platform::WindowOptions options;
        options.rect = rect;
        const platform::WindowId native = display.createWindow(options);
        EXPECT_NE(native, 0u);
        auto window = std::make_unique<UWindow>(rect, style, "Sized");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        EXPECT_TRUE(window->open());
        return window;
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    static constexpr uint32_t kFrameless = UWindowSizer::kNoFrame | UWindowSizer::kSizable;

    platform::ManualClock clock;
    ScriptedDisplay display;
    UController controller;
    UWindowSizer sizer;
};

TEST_F(WindowSizer, EdgeZonesAreFivePixelsWithStrictComparisons)
{
    struct Case {
        int32_t x;
        int32_t y;
        int32_t dx;
        int32_t dy;
        int32_t cursor;
    };
    const Case cases[] = {
        {4, 50, -1, 0, 5}, {5, 50, 0, 0, 0}, {95, 50, 0, 0, 0}, {96, 50, 1, 0, 5},
        {50, 4, 0, -1, 6}, {50, 96, 0, 1, 6}, {0, 0, -1, -1, 7}, {99, 99, 1, 1, 7},
        {99, 0, 1, -1, 8}, {0, 99, -1, 1, 8},
    };
    for (const Case& c : cases) {
        int32_t dx = 9;
        int32_t dy = 9;
        UWindowSizer::edgeDirection({100, 100}, {c.x, c.y}, {5, 5}, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
        EXPECT_EQ(UWindowSizer::cursorForDirection(dx, dy), c.cursor) << c.x << "," << c.y;
    }
}

TEST_F(WindowSizer, PressesNearTheEdgesResizeFromThatEdgeOnly)
{
    struct Case {
        int32_t x;
        platform::Rect expected;   // after dragging 20 pixels to the right
    };
    const Case cases[] = {
        {4, {220, 200, 80, 100}},    // the left edge follows
        {5, {200, 200, 100, 100}},   // inside: nothing
        {95, {200, 200, 100, 100}},
        {96, {200, 200, 120, 100}},  // the right edge follows
    };
    for (const Case& c : cases) {
        auto window = makeWindow({200, 200, 100, 100}, kFrameless);
        window->setSizeLimits({10, 10, 1000, 1000});
        display.press({200 + c.x, 250});
        display.script({{{220 + c.x, 250}}, {{220 + c.x, 250}, 0}});
        const bool taken = sizer.mouseDown(window.get());
        EXPECT_EQ(taken, c.x == 4 || c.x == 96) << c.x;
        EXPECT_EQ(window->frame(), c.expected) << c.x;
        EXPECT_FALSE(UWindowSizer::isSizingWindow());
    }
}

TEST_F(WindowSizer, MaximisedWindowsAndOtherButtonsAreLeftAlone)
{
    auto window = makeWindow({200, 200, 100, 100}, kFrameless | UWindowSizer::kClientMovable);
    display.press({202, 250}, 4);   // the right button
    display.script({{{250, 250}, 4}});
    EXPECT_FALSE(sizer.mouseDown(window.get()));
    EXPECT_EQ(window->frame(), (platform::Rect{200, 200, 100, 100}));
    EXPECT_FALSE(sizer.isMoving());

    window->maximize(true);
    ASSERT_TRUE(window->isMaximized());
    const platform::Rect maximised = window->frame();
    display.press({maximised.x + 1, maximised.y + 50});
    display.script({{{maximised.x + 40, maximised.y + 50}}});
    EXPECT_FALSE(sizer.mouseDown(window.get()));
    EXPECT_EQ(window->frame(), maximised);
    EXPECT_FALSE(sizer.isMoving());
    EXPECT_FALSE(sizer.updateCursor(window.get(), {1, 50}));
}

TEST_F(WindowSizer, EscapeRestoresTheInitialFrameExactly)
{
    auto window = makeWindow({300, 300, 200, 150}, kFrameless);
    display.press({499, 449});
    display.script({{{520, 470}}, {{560, 500}}, {{560, 500}, 1, true}, {{600, 600}}});
    EXPECT_TRUE(sizer.trackResize(window.get(), 1, 1));
    EXPECT_EQ(window->frame(), (platform::Rect{300, 300, 200, 150}));
}

TEST_F(WindowSizer, SizeLimitsStopTheDraggedEdges)
{
    auto window = makeWindow({300, 300, 200, 150}, kFrameless);
    window->setSizeLimits({120, 90, 260, 400});
    struct Case {
        int32_t dx;
        int32_t dy;
        platform::Point to;
        platform::Rect expected;
    };
    const Case cases[] = {
        {1, 1, {100, 100}, {300, 300, 120, 90}},      // below the minimum: the minimum
        {1, 0, {900, 449}, {300, 300, 260, 150}},     // above the maximum width
        {-1, -1, {500, 500}, {380, 360, 120, 90}},    // the left and top edges stop
        {-1, 0, {0, 300}, {240, 300, 260, 150}},
    };
    for (const Case& c : cases) {
        window->setFrame({300, 300, 200, 150});
        display.press({400, 400});
        display.script({{c.to}, {c.to, 0}});
        EXPECT_TRUE(sizer.trackResize(window.get(), c.dx, c.dy));
        EXPECT_EQ(window->frame(), c.expected) << c.dx << "," << c.dy;
    }
    EXPECT_FALSE(sizer.trackResize(window.get(), 0, 0));
}

TEST_F(WindowSizer, TheLoopWaitsForTheSystemInsteadOfSpinning)
{
    auto window = makeWindow({300, 300, 200, 150}, kFrameless);
    display.press({499, 449});
    // The pointer stays where it is for ten steps, then the button goes up.
    std::vector<ScriptedDisplay::Step> still(10, ScriptedDisplay::Step{{499, 449}});
    still.push_back({{499, 449}, 0});
    display.script(still);
    const int64_t before = clock.nanoseconds();
    EXPECT_TRUE(sizer.trackResize(window.get(), 1, 1));
    // One wait per step of the script: the loop slept until the system had something new.
    EXPECT_EQ(display.waits, 11);
    EXPECT_GT(clock.nanoseconds(), before);
    EXPECT_EQ(window->frame(), (platform::Rect{300, 300, 200, 150}));
}

TEST_F(WindowSizer, MovesFollowTheMouseClampedToTheDesktop)
{
    auto window = makeWindow({300, 300, 200, 150}, UWindowSizer::kClientMovable);
    // The press reaches the sizer through the window's own handler.
    display.press({350, 320});
    platform::DisplayEvent down;
    down.type = platform::EventType::MouseDown;
    down.window = window->nativeWindow();
    down.mouse.position = {50, 20};
    down.mouse.button = platform::MouseButton::Left;
    ASSERT_TRUE(display.injectEvent(down));
    drain();
    EXPECT_TRUE(sizer.isMoving());
    EXPECT_EQ(window->getPosition(), (platform::Point{300, 300}));
    EXPECT_EQ(display.captureWindow(), window->nativeWindow());
    struct Case {
        platform::Point mouse;
        platform::Point expected;
    };
    const Case cases[] = {
        {{450, 420}, {400, 400}},
        {{-300, 420}, {0, 400}},       // the mouse held at the desktop's left edge
        {{100, -500}, {50, 0}},
    };
    for (const Case& c : cases) {
        display.setMousePosition(c.mouse);
        sizer.trackMove(window.get());
        EXPECT_EQ(window->getPosition(), c.expected) << c.mouse.x << "," << c.mouse.y;
    }
    platform::DisplayEvent up = down;
    up.type = platform::EventType::MouseUp;
    display.held = 0;
    ASSERT_TRUE(display.injectEvent(up));
    drain();
    EXPECT_FALSE(sizer.isMoving());
    EXPECT_EQ(display.captureWindow(), 0u);
    display.setMousePosition({700, 700});
    sizer.trackMove(window.get());
    EXPECT_EQ(window->getPosition(), (platform::Point{50, 0}));

    // A disabled sizer starts no move.
    EXPECT_TRUE(sizer.disable());
    EXPECT_FALSE(sizer.disable());
    sizer.beginMove(window.get());
    EXPECT_FALSE(sizer.isMoving());
    EXPECT_FALSE(sizer.enable());
}

TEST_F(WindowSizer, SizeHandleResizesFromItsCornerAndAlwaysTakesThePress)
{
    auto window = makeWindow({300, 300, 200, 150}, 0);
    window->setSizeLimits({150, 100, 1000, 1000});
    auto handle = Orvantide::IPtr<USizeHandleView>::adopt(new USizeHandleView({188, 138, 12, 12}));
    window->addSubview(handle.get());
    EXPECT_EQ(handle->directionX(), 1);
    EXPECT_EQ(handle->directionY(), 1);

    display.press({495, 445});
    display.script({{{200, 200}}, {{200, 200}, 0}});   // far below the minimum size
    EXPECT_TRUE(handle->onMouseDown({7, 7}));
    EXPECT_EQ(window->frame(), (platform::Rect{300, 300, 150, 100}));
    EXPECT_TRUE(handle->updateCursor({1, 1}));
    EXPECT_EQ(display.cursor(), UCursor::systemCursor(UWindowSizer::kCursorNWSE)->handle());

    UWindowSizer::install(nullptr);
    display.press({445, 395});
    display.script({{{600, 600}}, {{600, 600}, 0}});
    EXPECT_TRUE(handle->onMouseDown({7, 7}));
    EXPECT_EQ(window->frame(), (platform::Rect{300, 300, 150, 100}));
    EXPECT_FALSE(handle->updateCursor({1, 1}));
}

TEST_F(WindowSizer, FramelessWindowsShowTheSizingCursorsOnTheirBorder)
{
    auto window = makeWindow({300, 300, 100, 100}, kFrameless);
    EXPECT_TRUE(window->updateCursor({98, 50}));
    EXPECT_EQ(display.cursor(), UCursor::systemCursor(UWindowSizer::kCursorWE)->handle());
    EXPECT_FALSE(window->updateCursor({50, 50}));
    auto framed = makeWindow({500, 300, 100, 100}, UWindowSizer::kSizable);
    EXPECT_FALSE(framed->updateCursor({98, 50}));
}

class MdiWindowSizer : public ::testing::Test {
protected:
    MdiWindowSizer() : display(clock), controller(display, UController::kMdi)
    {
        UController::Setup setup;
        setup.displayName = "Sizer";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        UWindowSizer::install(&sizer);
    }
    ~MdiWindowSizer() override { UWindowSizer::install(nullptr); }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock;
    ScriptedDisplay display;
    UController controller;
    UWindowSizer sizer;
};

TEST_F(MdiWindowSizer, DocumentWindowsMoveInsideTheFramesDocumentArea)
{
    auto window = std::make_unique<UDocWindow>(platform::Rect{40, 40, 200, 100}, UWindowSizer::kClientMovable, "Doc");
    ASSERT_TRUE(window->open());
    window->setUpdateSuspended(false);
    ASSERT_NE(window->mdiWindow(), 0u);
    const platform::Rect area = controller.desktop().existingMdiClient()->area();
    const platform::Rect start = window->frame();
    // A press in the document's client area, 10 pixels in from its corner, given to the frame.
    const platform::Point pressInFrame{area.x + start.x + 10, area.y + start.y + 10};
    const platform::Rect frameRect = display.windowRect(controller.getFrameWindow());
    const platform::Point frameOrigin{frameRect.x, frameRect.y};
    display.press({frameOrigin.x + pressInFrame.x, frameOrigin.y + pressInFrame.y});
    platform::DisplayEvent down;
    down.type = platform::EventType::MouseDown;
    down.window = controller.getFrameWindow();
    down.mouse.position = pressInFrame;
    down.mouse.button = platform::MouseButton::Left;
    ASSERT_TRUE(display.injectEvent(down));
    drain();
    ASSERT_TRUE(sizer.isMoving());
    EXPECT_EQ(display.captureWindow(), controller.getFrameWindow());

    // Inside the area the window follows the mouse exactly.
    display.setMousePosition({frameOrigin.x + area.x + 110, frameOrigin.y + area.y + 90});
    sizer.trackMove(window.get());
    EXPECT_EQ(window->getPosition(), (platform::Point{100, 80}));
    // Far beyond the area's right edge it stops where the clamped mouse puts it.
    display.setMousePosition({frameOrigin.x + area.x + area.width + 5000, frameOrigin.y + area.y + 90});
    sizer.trackMove(window.get());
    EXPECT_LE(window->getPosition().x, area.width - 10);
    EXPECT_EQ(window->getPosition().y, 80);
    sizer.endMove();
    EXPECT_EQ(display.captureWindow(), 0u);
}

} // namespace windowsizer_test
