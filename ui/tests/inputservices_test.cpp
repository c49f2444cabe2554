#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

namespace inputservices_test {

constexpr int64_t kMsNs = 1000000;

class InputServices : public ::testing::Test {
protected:
    InputServices() : display(clock), controller(display)
    {
        platform::WindowOptions options;
        options.rect = {0, 0, 400, 300};   // client and screen coordinates agree
        native = display.createWindow(options);
        window = std::make_unique<UWindow>(options.rect, 0u, "Input");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        EXPECT_TRUE(window->open());
    }
    void inject(platform::EventType type, platform::Point at)
    {
        platform::DisplayEvent event;
        event.type = type;
        event.window = native;
        event.mouse.position = at;
        event.mouse.button = type == platform::EventType::MouseMove ? platform::MouseButton::None : platform::MouseButton::Left;
        ASSERT_TRUE(display.injectEvent(event));
    }
    // A press at (100, 100) as the loop takes it.
    void press()
    {
        inject(platform::EventType::MouseDown, {100, 100});
        (void)controller.processMessage(0);
        ASSERT_EQ(controller.lastPressPosition(), (platform::Point{100, 100}));
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    platform::WindowId native = 0;
    std::unique_ptr<UWindow> window;
};

TEST_F(InputServices, DragStartsBeyondTwoPixels)
{
    struct Row {
        platform::Point moveTo;
        bool drag;
    };
    const Row rows[] = {
        {{101, 101}, false}, {{98, 98}, false},   // inside the square: the release ends it
        {{102, 100}, true}, {{100, 102}, true}, {{97, 100}, true},
    };
    for (const Row& row : rows) {
        press();
        inject(platform::EventType::MouseMove, row.moveTo);
        inject(platform::EventType::MouseUp, row.moveTo);
        EXPECT_EQ(controller.isDragStart(), row.drag) << row.moveTo.x << "," << row.moveTo.y;
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        clock.advance(1000 * kMsNs);
    }
}

TEST_F(InputServices, DragDelayMustPassWithTheButtonHeld)
{
    // Leaving the square and letting go before the delay is no drag (without a delay it is).
    controller.setDragDelay(100);
    press();
    inject(platform::EventType::MouseMove, {120, 100});
    inject(platform::EventType::MouseUp, {120, 100});
    EXPECT_FALSE(controller.isDragStart());
}

TEST_F(InputServices, DoubleClickWithinThreePixelsAndTheTime)
{
    struct Row {
        platform::Point second;
        int64_t afterMs;
        bool doubleClick;
    };
    const Row rows[] = {
        {{100, 100}, 100, true}, {{103, 97}, 100, true}, {{104, 100}, 100, false},
        {{100, 100}, 500, true}, {{100, 100}, 501, false},
    };
    for (const Row& row : rows) {
        press();
        clock.advance(row.afterMs * kMsNs);
        inject(platform::EventType::MouseDown, row.second);
        EXPECT_EQ(controller.isDoubleClick(), row.doubleClick) << row.second.x << " after " << row.afterMs;
        // Decided once for the press.
        EXPECT_EQ(controller.isDoubleClick(), row.doubleClick);
        inject(platform::EventType::MouseUp, row.second);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        clock.advance(1000 * kMsNs);
    }
}

TEST_F(InputServices, MoveAwayEndsTheDoubleClickWait)
{
    press();
    inject(platform::EventType::MouseMove, {130, 100});
    clock.advance(50 * kMsNs);
    inject(platform::EventType::MouseDown, {130, 100});
    EXPECT_FALSE(controller.isDoubleClick());
    // The press after the move is still queued for the loop.
    EXPECT_TRUE(controller.hasPendingMessages());
}

// A view that logs what the window system tells it.
class LogView : public UView {
public:
    LogView(std::vector<std::string>& log, const char* name, platform::Rect frame, bool control = false)
        : UView(frame, name), m_log(log), m_control(control)
    {
    }
    bool isA(const char* name) const override
    {
        return (m_control && std::strcmp(name, "UControl") == 0) || UView::isA(name);
    }
    bool keyDown(const UKey& key) override { return note("down", key); }
    bool keyUp(const UKey& key) override { return note("up", key); }
    void focusGained() override { m_log.push_back(title() + " gained"); }
    void focusLost() override { m_log.push_back(title() + " lost"); }
    bool updateCursor(platform::Point) override { return takesHover; }
    bool onMouseMove(platform::Point at) override
    {
        m_log.push_back(title() + " move " + std::to_string(at.x) + "," + std::to_string(at.y));
        return false;
    }
    bool onMouseLeave(platform::Point) override
    {
        m_log.push_back(title() + " leave");
        return false;
    }
    bool takesHover = false;

private:
    bool note(const char* what, const UKey& key)
    {
        m_log.push_back(title() + " " + what + " " + std::to_string(key.character) + "/" + std::to_string(key.keyIndex) +
                        "/" + std::to_string(key.modifiers));
        return true;
    }
    std::vector<std::string>& m_log;
    bool m_control;
};

class InputViews : public InputServices {
protected:
    // Adds a view to the window (or to `parent`); the tree holds it.
    LogView* add(const char* name, platform::Rect frame, bool focusable = true, bool control = false,
                 UView* parent = nullptr)
    {
        auto* view = new LogView(log, name, frame, control);
        view->setWantsFocus(focusable);
        (parent ? parent : window.get())->addSubview(view);
        view->releaseReference();
        return view;
    }
    void key(platform::EventType type, UKey record, bool repeat = false)
    {
        platform::DisplayEvent event;
        event.type = type;
        event.window = native;
        event.key.record = record;
        event.key.repeat = repeat;
        ASSERT_TRUE(display.injectEvent(event));
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    std::vector<std::string> log;
};

TEST_F(InputViews, KeysReachTheFocusViewAsTheTableGivesThem)
{
    LogView* field = add("field", {10, 10, 50, 20});
    controller.setFocusView(field);
    log.clear();
    platform::DisplayEvent event;
    event.type = platform::EventType::KeyDown;
    event.window = native;
    event.key.scancode = 4;   // the A key
    event.key.keySym = 'a';
    event.key.modifiers = platform::kModCtrl;   // Ctrl chords bring no text
    ASSERT_TRUE(display.injectEvent(event));
    event.key.scancode = 57;   // Caps Lock alone gives no record and reaches no view
    event.key.keySym = 0;
    event.key.modifiers = 0;
    ASSERT_TRUE(display.injectEvent(event));
    event.key.scancode = 96;   // keypad 8, Num Lock off: the keypad's index, no character
    ASSERT_TRUE(display.injectEvent(event));
    event.key.scancode = 20;   // Q, typing a character outside Windows-1252
    std::strcpy(event.text, "\xe4\xb8\xad");
    ASSERT_TRUE(display.injectEvent(event));
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"field down 97/145/4", "field down 0/32/0", "field down 0/161/0"}));
}

TEST_F(InputViews, WaitForKeyReleaseDropsTheAutoRepeat)
{
    LogView* field = add("field", {10, 10, 50, 20});
    controller.setFocusView(field);
    const UKey a{'a', UKeyCode::kLetterA, 0};
    const UKey b{'b', UKeyCode::kLetterA + 1, 0};
    key(platform::EventType::KeyDown, a);
    drain();
    log.clear();
    for (int i = 0; i < 3; ++i)
        key(platform::EventType::KeyDown, a, true);
    key(platform::EventType::KeyUp, a);
    key(platform::EventType::KeyDown, b);
    EXPECT_TRUE(controller.waitForKeyRelease(a));
    // The release is routed; the key after it waits for the loop.
    EXPECT_EQ(log, (std::vector<std::string>{"field up 97/145/0"}));
    EXPECT_TRUE(controller.hasPendingMessages());
    drain();

    // Another key ends the wait while the first is still held.
    key(platform::EventType::KeyDown, a);
    drain();
    log.clear();
    key(platform::EventType::KeyDown, UKey{'A', UKeyCode::kLetterA, UKeyCode::kShift}, true);
    key(platform::EventType::KeyDown, b);
    key(platform::EventType::KeyUp, a);
    EXPECT_TRUE(controller.waitForKeyRelease(a));
    EXPECT_EQ(log, (std::vector<std::string>{"field down 98/146/0"}));
    EXPECT_TRUE(controller.hasPendingMessages());
    drain();

    // Nothing to wait for: a record without a key index, or a key not held.
    EXPECT_FALSE(controller.waitForKeyRelease(UKey{',', 0, 0}));
    EXPECT_TRUE(controller.waitForKeyRelease(a));
}

TEST_F(InputViews, TabShiftTabLeftAndRightMoveTheFocus)
{
    LogView* first = add("first", {10, 10, 50, 20}, true, true);
    add("label", {70, 10, 50, 20}, false);
    UView* group = add("group", {10, 50, 200, 100}, false);
    LogView* inner = add("inner", {5, 5, 50, 20}, true, false, group);
    LogView* last = add("last", {5, 40, 50, 20}, true, true, group);
    const UKey tab{9, UKeyCode::kTab, 0};
    const UKey shiftTab{9, UKeyCode::kTab, UKeyCode::kShift};
    const UKey left{0, UKeyCode::kLeft, 0};
    const UKey right{0, UKeyCode::kRight, 0};
    const UKey ctrlTab{9, UKeyCode::kTab, UKeyCode::kCtrl};
    struct Step {
        UKey key;
        bool moved;
        UView* focus;
    };
    // Without a focus view Tab starts at the first focusable view; arrows do nothing then.
    EXPECT_FALSE(controller.navigateKey(right));
    const Step steps[] = {
        {tab, true, first},       {tab, true, inner},       {tab, true, last},
        {tab, true, first},       // wraps
        {shiftTab, true, last},   // and back
        {ctrlTab, false, last},   {left, true, inner},
        {left, false, inner},     // not a control: arrows stay
        {shiftTab, true, first},  {right, true, inner},
    };
    EXPECT_TRUE(controller.navigateKey(tab));
    EXPECT_EQ(controller.focusView(), first);
    controller.setFocusView(nullptr);
    for (const Step& step : steps) {
        if (!controller.focusView()) {
            ASSERT_TRUE(controller.navigateKey(tab));
            continue;
        }
        EXPECT_EQ(controller.navigateKey(step.key), step.moved);
        EXPECT_EQ(controller.focusView(), step.focus);
    }
    EXPECT_EQ(window->getFocusView(), inner);
    // The old focus hears of it before the new one.
    log.clear();
    controller.setFocusView(last);
    EXPECT_EQ(log, (std::vector<std::string>{"inner lost", "last gained"}));
    controller.setFocusView(nullptr);
}

TEST_F(InputViews, MoveFocusByPlaceHorizontallyAndVertically)
{
    // A 3 × 2 grid, 40 × 20 cells, 10 apart.
    LogView* cells[6];
    for (int i = 0; i < 6; ++i) {
        const std::string name = "c" + std::to_string(i);
        cells[i] = add(name.c_str(), {10 + (i % 3) * 50, 10 + (i / 3) * 30, 40, 20});
    }
    struct Row {
        int from;
        bool backward;
        int mode;
        int to;   // -1: no move
    };
    // Measured from the focus view's bottom-right corner to the candidates' top-left corners, so
    // the diagonal neighbour is often the nearest.
    const Row rows[] = {
        {0, false, 1, 4}, {1, false, 1, 5}, {2, false, 1, 5},
        {5, false, 1, 2},   // a left edge at the focus view's own counts
        {1, true, 1, 4},  {3, true, 1, 0},  {0, true, 1, 3},
        {0, false, 2, 4}, {4, true, 2, 5},  {5, false, 2, 4},
        {0, false, 3, -1},   // no such mode
    };
    for (const Row& row : rows) {
        controller.setFocusView(cells[row.from]);
        EXPECT_EQ(controller.moveFocus(row.backward, false, row.mode), row.to >= 0)
            << row.from << " mode " << row.mode << (row.backward ? " backward" : "");
        EXPECT_EQ(controller.focusView(), cells[row.to >= 0 ? row.to : row.from]) << row.from << " mode " << row.mode;
    }
    controller.setFocusView(nullptr);
}

TEST_F(InputViews, HoverFollowsTheMouse)
{
    LogView* outer = add("outer", {100, 100, 100, 100}, false);
    LogView* inner = add("inner", {10, 10, 20, 20}, false, false, outer);
    inner->takesHover = true;
    struct Step {
        platform::Point at;
        UView* hover;
        std::vector<std::string> log;
    };
    const Step steps[] = {
        {{50, 50}, nullptr, {}},
        {{115, 115}, inner, {}},                      // taken through the outer view
        {{116, 117}, inner, {"inner move 6,7"}},
        {{131, 115}, nullptr, {"inner leave", "inner move 21,5"}},   // right edge excluded
        {{110, 110}, inner, {}},
    };
    for (const Step& step : steps) {
        log.clear();
        inject(platform::EventType::MouseMove, step.at);
        drain();
        EXPECT_EQ(controller.hoverView(), step.hover) << step.at.x;
        EXPECT_EQ(log, step.log) << step.at.x;
    }
    // Suspended, the mouse is not tracked.
    EXPECT_FALSE(controller.setMouseSuspended(true));
    log.clear();
    inject(platform::EventType::MouseMove, {300, 250});
    drain();
    EXPECT_EQ(controller.hoverView(), inner);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(controller.setMouseSuspended(false));
}

TEST_F(InputViews, DestroyedHoverFocusAndCursorOwnerLeaveNothingBehind)
{
    // Run under AddressSanitizer: a view kept after its end is a use after free here.
    LogView* view = add("doomed", {100, 100, 50, 50}, true);
    view->takesHover = true;
    inject(platform::EventType::MouseMove, {120, 120});
    drain();
    ASSERT_EQ(controller.hoverView(), view);
    controller.setFocusView(view);
    UCursor* cursor = UCursor::systemCursor(3);
    ASSERT_NE(cursor, nullptr);
    cursor->addReference();   // the reference handed over
    ASSERT_TRUE(controller.setCursor(cursor, view));
    EXPECT_EQ(display.cursor(), &cursor->cursor());
    log.clear();
    ASSERT_TRUE(window->removeSubview(view));   // the last reference: the view goes
    EXPECT_EQ(controller.hoverView(), nullptr);
    EXPECT_EQ(controller.focusView(), nullptr);
    EXPECT_EQ(controller.cursorOwner(), nullptr);
    EXPECT_EQ(display.cursor(), nullptr);   // the arrow again
    EXPECT_EQ(window->getFocusView(), nullptr);
    // Input after its end reaches nothing of it.
    inject(platform::EventType::MouseMove, {130, 130});
    key(platform::EventType::KeyDown, UKey{9, UKeyCode::kTab, 0});
    drain();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputViews, AWindowOutsideTheDesktopForgetsAFocusViewLeavingItsTree)
{
    // Run under AddressSanitizer: the window is on no plane, so only the tree can tell it.
    UWindow loose({0, 0, 200, 200}, 0u, "Loose");
    auto* box = new UView;
    loose.addSubview(box);
    box->releaseReference();
    auto* inner = new UView;
    box->addSubview(inner);
    inner->releaseReference();
    loose.setFocusView(inner);
    ASSERT_EQ(loose.getFocusView(), inner);
    ASSERT_TRUE(loose.removeSubview(box));   // the subtree and its focus view go
    EXPECT_EQ(loose.getFocusView(), nullptr);

    auto* kept = new UView;
    loose.addSubview(kept);
    kept->releaseReference();
    auto* other = new UView;
    loose.addSubview(other);
    other->releaseReference();
    loose.setFocusView(kept);
    ASSERT_TRUE(loose.removeSubview(other));   // a neighbour leaving changes nothing
    EXPECT_EQ(loose.getFocusView(), kept);
}

} // namespace inputservices_test
