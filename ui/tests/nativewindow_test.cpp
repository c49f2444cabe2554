#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/icontroller.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/udrawport.h"
#include "ui/menu/umenu.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/ustudiohost.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowmessages.h"

namespace nativewindow_test {

// Answers named messages from a table and remembers what it was sent.
class ScriptedController : public IController {
public:
    int32_t handleMessage(FMessage& message) override
    {
        received.push_back(message.getName().getText());
        for (const auto& [name, answer] : answers)
            if (message.hasName(name.c_str()))
                return answer;
        return 0;
    }
    UValue* findValue(const char*) override { return nullptr; }
    std::vector<std::pair<std::string, int32_t>> answers;
    std::vector<std::string> received;
};

// Counts its drawing, takes the wheel and answers messages.
class ProbeView : public UView {
public:
    explicit ProbeView(const platform::Rect& frame) : UView(frame) {}
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        ++draws;
        port.fillRect(update, platform::rgb(200, 0, 0));
    }
    int32_t notify(FMessage& message) override
    {
        messages.push_back(message.getName().getText());
        if (message.hasName("Wheel"))
            distances.push_back(message.getInt64Arg("Distance"));
        return answer;
    }
    bool isA(const char* name) const override { return (baseView && cmClassNameEquals(name, "UBaseView")) || UView::isA(name); }
    int32_t draws = 0;
    int32_t answer = 1;
    bool baseView = false;
    std::vector<std::string> messages;
    std::vector<int64_t> distances;
};

class MouseWindow : public UWindow {
public:
    using UWindow::UWindow;
    bool onMouseDown(platform::Point point) override
    {
        downs.push_back(point);
        return true;
    }
    bool onMouseMove(platform::Point point) override
    {
        moves.push_back(point);
        return true;
    }
    std::vector<platform::Point> downs;
    std::vector<platform::Point> moves;
};

class NativeWindowBase : public ::testing::Test {
protected:
    explicit NativeWindowBase(int32_t startMode = UController::kMdi) : display(clock), controller(display, startMode) {}

    // A shown window of the document plane over a native window at `rect`.
    template <class Window = UWindow>
    std::unique_ptr<Window> makeWindow(platform::Rect rect, uint32_t style, int32_t plane = UDesktop::kDocument)
    {
        platform::WindowOptions options;
        options.rect = rect;
        const platform::WindowId native = display.createWindow(options);
        EXPECT_NE(native, 0u);
        auto window = std::make_unique<Window>(rect, style, "Test");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), plane);
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        return window;
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
};

class NativeWindow : public NativeWindowBase {};

TEST_F(NativeWindow, SizeIsClampedToLimitsAndScreen)
{
    struct Row {
        platform::Size asked;
        platform::Size expected;
    };
    const Row rows[] = {
        {{5, 5}, {80, 20}},
        {{300, 200}, {300, 200}},
        {{100000, 100000}, {1920, 1080}},   // the limits, then what the screen can show
        {{-7, 0}, {80, 20}},
    };
    auto window = makeWindow({100, 100, 200, 150}, 0);
    for (const Row& row : rows) {
        window->setSize(row.asked);
        EXPECT_EQ(window->getNormalSize(), row.expected) << row.asked.width;
        const platform::Rect native = display.windowRect(window->nativeWindow());
        EXPECT_EQ((platform::Size{native.width, native.height}), row.expected);
        EXPECT_EQ(display.backBuffer(window->nativeWindow())->width(), row.expected.width);
    }
}

TEST_F(NativeWindow, SizeLimitsTakeOnlyPositiveSidesAndClampTheWindow)
{
    auto window = makeWindow({0, 0, 500, 300}, 0);
    window->setSizeLimits({0, 0, 400, 0});
    EXPECT_EQ(window->getSizeLimits(), (platform::Rect{80, 20, 400, 10000}));
    EXPECT_EQ(window->getNormalSize(), (platform::Size{400, 300}));
    window->setSize({1000, 1000});
    EXPECT_EQ(window->getNormalSize(), (platform::Size{400, 1000}));
}

TEST_F(NativeWindow, MovesKeepFiftyPixelsOnTheDesktop)
{
    struct Row {
        platform::Point asked;
        platform::Point expected;
    };
    const Row rows[] = {
        {{500, 400}, {500, 400}},
        {{5000, 5000}, {1870, 1030}},     // 50 pixels stay in the bottom-right corner
        {{-5000, 300}, {0, 300}},         // never left of the desktop
        {{100, -30}, {100, 0}},           // nor above it
        {{1800, 500}, {1800, 500}},       // overlaps the inner area already
    };
    auto window = makeWindow({10, 10, 200, 100}, 0);
    for (const Row& row : rows) {
        window->moveTo(row.asked);
        EXPECT_EQ(window->getPosition(), row.expected) << row.asked.x << "," << row.asked.y;
        const platform::Rect native = display.windowRect(window->nativeWindow());
        EXPECT_EQ((platform::Point{native.x, native.y}), row.expected);
    }
}

TEST_F(NativeWindow, RefusedCloseKeepsOwnerAndOwnedWindowsOpen)
{
    struct Row {
        bool controllerRefuses;
        bool ownedRefuses;
        bool closes;
    };
    const Row rows[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const Row& row : rows) {
        struct Stubborn : UWindow {
            using UWindow::UWindow;
            bool refuse = false;
            bool canClose() override { return !refuse; }
        };
        auto owner = makeWindow({0, 0, 300, 200}, 0);
        auto owned = makeWindow<Stubborn>({20, 20, 100, 100}, 0);
        owned->refuse = row.ownedRefuses;
        owned->setOwner(owner.get());
        ScriptedController answers;
        if (row.controllerRefuses)
            answers.answers = {{"MsgCloseRequest", -1}};
        owner->setController(&answers);

        EXPECT_EQ(owner->close(), row.closes);
        EXPECT_EQ(controller.desktop().planeOf(owner.get()) == -1, row.closes);
        EXPECT_EQ(controller.desktop().planeOf(owned.get()) == -1, row.closes);
        EXPECT_EQ(owned->owner() == owner.get(), !row.closes);
        EXPECT_EQ(owned->isVisible(), !row.closes);
        owner->setController(nullptr);
    }
}

TEST_F(NativeWindow, StoredStateRoundTrip)
{
    const uint32_t style = UWindow::kStyleSizeStored | UWindow::kStyleOpacity | UWindow::kStyleOpacity2 | UWindow::kStyleMaximizable;
    auto window = makeWindow({200, 150, 640, 480}, style);
    window->setAlpha(0.5f);
    window->maximize(true);
    FAttributes stored;
    ASSERT_TRUE(window->storeAttributes(stored));
    EXPECT_EQ(stored.getInt64Value("Maximized"), 1);
    EXPECT_FALSE(stored.getInt64Value("Minimized"));
    EXPECT_DOUBLE_EQ(stored.getDoubleValue("Opacity"), 0.5);
    ASSERT_NE(stored.getAttributes("Position"), nullptr);
    EXPECT_EQ(stored.getAttributes("Position")->getInt64Value("x"), 200);
    ASSERT_NE(stored.getAttributes("Size"), nullptr);
    EXPECT_EQ(stored.getAttributes("Size")->getInt64Value("x"), 640);
    EXPECT_EQ(stored.getAttributes("Size")->getInt64Value("y"), 480);

    auto restored = makeWindow({0, 0, 300, 200}, style);
    ASSERT_TRUE(restored->restoreAttributes(stored));
    EXPECT_TRUE(restored->isMaximized());
    EXPECT_EQ(display.showState(restored->nativeWindow()), platform::ShowState::Maximized);
    EXPECT_FLOAT_EQ(restored->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(display.opacity(restored->nativeWindow()), 0.5f);

    // Without the opacity styles nothing about opacity is written.
    auto plain = makeWindow({0, 0, 300, 200}, 0);
    FAttributes plainStored;
    ASSERT_TRUE(plain->storeAttributes(plainStored));
    double opacity = 0;
    EXPECT_FALSE(plainStored.getDouble("Opacity", opacity));
    EXPECT_EQ(plainStored.getAttributes("Size"), nullptr);
}

TEST_F(NativeWindow, StoredOpacityIsBroughtIntoRange)
{
    const uint32_t style = UWindow::kStyleOpacity | UWindow::kStyleOpacity2;
    const std::pair<double, float> rows[] = {
        {0.0, 0.1f}, {-1.0, 0.1f}, {std::numeric_limits<double>::quiet_NaN(), 1.0f}, {7.0, 1.0f}, {0.35, 0.35f}};
    auto window = makeWindow({0, 0, 300, 200}, style);
    for (const auto& [stored, expected] : rows) {
        FAttributes attributes;
        attributes.setDouble("Opacity", stored);
        ASSERT_TRUE(window->restoreAttributes(attributes));
        EXPECT_FLOAT_EQ(window->getAlpha(), expected) << stored;
        EXPECT_FLOAT_EQ(display.opacity(window->nativeWindow()), expected) << stored;
    }
}

TEST_F(NativeWindow, UpdateLockPaintsOnceAtItsEnd)
{
    auto window = makeWindow({0, 0, 200, 100}, 0);
    auto* view = new ProbeView({10, 10, 50, 40});
    window->addSubview(view);
    view->releaseReference();
    {
        UWindowUpdateLock outer(*window);
        {
            UWindowUpdateLock inner(*window);
            window->paint(true);
        }
        window->paint(true);
        EXPECT_EQ(view->draws, 0);
        EXPECT_EQ(window->paintCount(), 0);
    }
    EXPECT_EQ(view->draws, 1);
    EXPECT_EQ(window->paintCount(), 1);
    // The view drew at its place on the presented image, the window background around it.
    const platform::Surface* image = display.screenImage(window->nativeWindow());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(15, 15), platform::rgb(200, 0, 0));
    EXPECT_NE(image->pixel(5, 5), platform::rgb(200, 0, 0));
    EXPECT_NE(image->pixel(61, 15), platform::rgb(200, 0, 0));
}

TEST_F(NativeWindow, ContextMenuStaysWithTheWindow)
{
    auto window = makeWindow({0, 0, 200, 100}, 0);
    auto* base = new ProbeView({0, 0, 200, 100});
    base->baseView = true;
    base->answer = 7;
    window->addSubview(base);
    base->releaseReference();
    FMessage context("ContextMenu");
    EXPECT_EQ(window->notify(context), 0);
    FMessage other("Some Message");
    EXPECT_EQ(window->notify(other), 7);
    EXPECT_EQ(base->messages, std::vector<std::string>{"Some Message"});

    // With a controller, the controller answers instead.
    ScriptedController answers;
    answers.answers = {{"ContextMenu", 1}};
    window->setController(&answers);
    EXPECT_EQ(window->notify(context), 1);
    EXPECT_EQ(base->messages.size(), 1u);
    window->setController(nullptr);
}

TEST_F(NativeWindow, MinimiseWithoutNativeMinimiseHides)
{
    struct Row {
        uint32_t style;
        platform::ShowState whileMinimised;
    };
    const Row rows[] = {{0, platform::ShowState::Hidden}, {UWindow::kStyleMinimizable, platform::ShowState::Minimized}};
    for (const Row& row : rows) {
        auto window = makeWindow({100, 100, 200, 100}, row.style);
        window->minimize(true);
        EXPECT_TRUE(window->isMinimized());
        EXPECT_EQ(display.showState(window->nativeWindow()), row.whileMinimised);
        EXPECT_EQ(window->getPosition(), (platform::Point{100, 100}));
        window->activate();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(display.showState(window->nativeWindow()), platform::ShowState::Normal);
        EXPECT_EQ(window->getNormalSize(), (platform::Size{200, 100}));
    }
}

TEST_F(NativeWindow, NativeMinimiseOfAWindowThatCannotIsUndone)
{
    auto window = makeWindow({100, 100, 200, 100}, 0);
    platform::DisplayEvent minimised;
    minimised.type = platform::EventType::WindowMinimized;
    minimised.window = window->nativeWindow();
    EXPECT_EQ(UWindowMessages::handle(*window, minimised), 0);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(display.showState(window->nativeWindow()), platform::ShowState::Normal);
}

TEST_F(NativeWindow, OwnedWindowsFollowARestore)
{
    auto owner = makeWindow({0, 0, 300, 200}, UWindow::kStyleMinimizable);
    auto hiddenOwned = makeWindow({10, 10, 100, 100}, 0);
    auto nativeOwned = makeWindow({20, 20, 100, 100}, UWindow::kStyleMinimizable);
    hiddenOwned->setOwner(owner.get());
    nativeOwned->setOwner(owner.get());
    hiddenOwned->minimize(true);
    nativeOwned->minimize(true);
    owner->minimize(true);
    owner->minimize(false);
    // Only windows that were hidden rather than minimised come back with their owner.
    EXPECT_FALSE(hiddenOwned->isMinimized());
    EXPECT_TRUE(nativeOwned->isMinimized());

    UWindow::setFollowOwner(true);
    owner->minimize(true);
    owner->minimize(false);
    UWindow::setFollowOwner(false);
    EXPECT_FALSE(nativeOwned->isMinimized());
}

TEST_F(NativeWindow, DestroyedOwnerLeavesNoDanglingOwner)
{
    auto owned = makeWindow({20, 20, 100, 100}, 0);
    {
        auto owner = makeWindow({0, 0, 300, 200}, 0);
        owned->setOwner(owner.get());
        EXPECT_EQ(owned->owner(), owner.get());
    }
    EXPECT_EQ(owned->owner(), nullptr);
    EXPECT_EQ(UWindow::fromNative(owned->nativeWindow()), owned.get());
}

TEST_F(NativeWindow, FreezeSuspendsPaintingUntilItEnds)
{
    auto painting = makeWindow({0, 0, 200, 100}, 0);
    auto suspended = makeWindow({300, 0, 200, 100}, 0);
    suspended->setUpdateSuspended(true);
    UWindow::freezeWindows(true);
    painting->paint(true);
    EXPECT_EQ(painting->paintCount(), 0);
    UWindow::freezeWindows(false);
    EXPECT_EQ(painting->paintCount(), 1);
    EXPECT_FALSE(painting->isUpdateSuspended());
    EXPECT_EQ(suspended->paintCount(), 0);
    EXPECT_TRUE(suspended->isUpdateSuspended());
}

TEST_F(NativeWindow, StudioHostAnswersTheHeldModifiers)
{
    UStudioHost host(controller);
    IStudioHost* previous = setStudioHost(&host);
    const std::pair<uint32_t, int32_t> rows[] = {
        {0, 0}, {platform::kModShift, 1}, {platform::kModShift | platform::kModCtrl, 5}, {platform::kModAlt | platform::kModMeta, 10}};
    for (const auto& [held, expected] : rows) {
        display.setModifiers(held);
        EXPECT_EQ(studioHost().getKeyModifiers(), expected);
    }
    display.setModifiers(0);
    setStudioHost(previous);
}

// --- messages

class WindowMessages : public NativeWindowBase {};

TEST_F(WindowMessages, WheelDeltasBecomeWholeNotchesTowardZero)
{
    auto window = makeWindow({100, 100, 300, 200}, 0);
    auto* outer = new ProbeView({0, 0, 300, 200});
    auto* inner = new ProbeView({50, 50, 100, 100});
    outer->addSubview(inner);
    window->addSubview(outer);
    inner->releaseReference();
    outer->releaseReference();
    inner->answer = 0;   // passes the wheel on to its parent
    for (int32_t delta : {120, -240, 60}) {
        platform::DisplayEvent wheel;
        wheel.type = platform::EventType::MouseWheel;
        wheel.window = window->nativeWindow();
        wheel.mouse.screen = {180, 180};
        wheel.mouse.position = {80, 80};
        wheel.mouse.wheelDeltaY = delta;
        ASSERT_TRUE(display.injectEvent(wheel));
    }
    drain();
    EXPECT_EQ(inner->distances, (std::vector<int64_t>{1, -2, 0}));
    EXPECT_EQ(outer->distances, (std::vector<int64_t>{1, -2, 0}));
}

TEST_F(WindowMessages, OpacityMenuItems)
{
    auto window = makeWindow({0, 0, 300, 200}, UWindow::kStyleOpacity | UWindow::kStyleOpacity2);
    window->systemMenu();
    ASSERT_NE(window->opacityMenu(), nullptr);
    UMenu* opacity = window->opacityMenu();
    ASSERT_EQ(opacity->countItems(), 10);
    EXPECT_EQ(opacity->getItem(0)->getTag(), 100);
    EXPECT_EQ(opacity->getItem(0)->getTitle(), "100 %");
    EXPECT_EQ(opacity->getItem(9)->getTag(), 109);
    EXPECT_EQ(opacity->getItem(9)->getTitle(), "10 %");
    EXPECT_TRUE(window->systemCommand(103));
    EXPECT_FLOAT_EQ(window->getAlpha(), 0.7f);
    EXPECT_FLOAT_EQ(display.opacity(window->nativeWindow()), 0.7f);

    auto plain = makeWindow({0, 0, 300, 200}, 0);
    plain->systemMenu();
    EXPECT_EQ(plain->opacityMenu(), nullptr);
}

TEST_F(WindowMessages, ControllerVetoesMaximise)
{
    auto window = makeWindow({0, 0, 300, 200}, UWindow::kStyleMaximizable);
    ScriptedController answers;
    answers.answers = {{"MsgWindowWillMaximize", 1}};
    window->setController(&answers);
    EXPECT_TRUE(window->systemCommand(UWindow::kCommandMaximize));
    EXPECT_FALSE(window->isMaximized());
    answers.answers.clear();
    EXPECT_TRUE(window->systemCommand(UWindow::kCommandMaximize));
    EXPECT_TRUE(window->isMaximized());
    window->setController(nullptr);
}

TEST_F(WindowMessages, CaptureReportsNegativePositions)
{
    auto window = makeWindow<MouseWindow>({400, 300, 200, 100}, 0);
    ASSERT_TRUE(display.setCapture(window->nativeWindow()));
    platform::DisplayEvent move;
    move.type = platform::EventType::MouseMove;
    move.mouse.screen = {370, 310};
    ASSERT_TRUE(display.injectEvent(move));
    drain();
    ASSERT_EQ(window->moves.size(), 1u);
    EXPECT_EQ(window->moves.front(), (platform::Point{-30, 10}));
    display.releaseCapture();
}

TEST_F(WindowMessages, TrackingSizeIsCappedByTheDesktop)
{
    struct Row {
        platform::Rect limits;
        UWindowMessages::TrackingSize expected;
    };
    const platform::Size desktop{1920, 1080};
    const platform::Size border{8, 30};
    const Row rows[] = {
        {{80, 20, 10000, 10000}, {{88, 50}, {1928, 1110}}},
        {{80, 20, 3000, 2000}, {{88, 50}, {3008, 2030}}},   // within twice the desktop: kept
        {{80, 20, 0, 0}, {{0, 0}, {0, 0}}},                  // no maximum: nothing given
    };
    for (const Row& row : rows) {
        const UWindowMessages::TrackingSize size = UWindowMessages::trackingSize(row.limits, desktop, border);
        EXPECT_EQ(size.minimum, row.expected.minimum);
        EXPECT_EQ(size.maximum, row.expected.maximum);
    }
}

TEST_F(WindowMessages, EventsOfClosedWindowsReachNothing)
{
    auto window = makeWindow<MouseWindow>({0, 0, 200, 100}, 0);
    const platform::WindowId native = window->nativeWindow();
    ASSERT_TRUE(window->close());
    EXPECT_EQ(UWindow::fromNative(native), nullptr);
    platform::DisplayEvent down;
    down.type = platform::EventType::MouseDown;
    down.window = native;
    down.mouse.button = platform::MouseButton::Left;
    ASSERT_TRUE(display.injectEvent(down));
    drain();
    EXPECT_TRUE(window->downs.empty());
}

class WindowMessagesTopLevel : public NativeWindowBase {
protected:
    WindowMessagesTopLevel() : NativeWindowBase(UController::kTopLevel) {}
};

TEST_F(WindowMessagesTopLevel, ModalWindowEatsClicksElsewhere)
{
    auto document = makeWindow<MouseWindow>({0, 0, 400, 300}, 0);
    auto modal = makeWindow<MouseWindow>({100, 100, 200, 100}, 0, UDesktop::kModal);
    platform::DisplayEvent down;
    down.type = platform::EventType::MouseDown;
    down.mouse.button = platform::MouseButton::Left;
    down.mouse.position = {10, 10};
    down.window = document->nativeWindow();
    EXPECT_EQ(UWindowMessages::handle(*document, down), 4);
    EXPECT_TRUE(document->downs.empty());
    down.window = modal->nativeWindow();
    EXPECT_EQ(UWindowMessages::handle(*modal, down), -1);
    EXPECT_EQ(modal->downs.size(), 1u);

    // Activating the document activates the modal window instead.
    platform::DisplayEvent focus;
    focus.type = platform::EventType::FocusGained;
    focus.window = document->nativeWindow();
    EXPECT_EQ(UWindowMessages::handle(*document, focus), 0);
    EXPECT_FALSE(document->isActive());
    EXPECT_TRUE(modal->isActive());
}

// --- document windows

class DocumentWindows : public NativeWindowBase {
protected:
    DocumentWindows() : NativeWindowBase(UController::kTopLevel) {}
};

TEST_F(DocumentWindows, EmptyFrameOpensAtTheDefaultPlace)
{
    const platform::Rect frames[] = {{0, 0, 0, 0}, {10, 10, -5, 100}};
    for (const platform::Rect& frame : frames) {
        UDocWindow window(frame, 0, "Doc");
        ASSERT_NE(window.nativeWindow(), 0u);
        EXPECT_EQ(display.windowRect(window.nativeWindow()), (platform::Rect{50, 50, 450, 350}));
        EXPECT_EQ(controller.desktop().front(UDesktop::kDocument), &window);
        EXPECT_EQ(UWindow::fromNative(window.nativeWindow()), &window);
    }
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kDocument).empty());
}

TEST_F(DocumentWindows, ActivationOrderWithoutRepeatedCalls)
{
    UDocWindow a({10, 10, 200, 100}, 0, "A");
    UDocWindow b({20, 20, 200, 100}, 0, "B");
    UDocWindow c({30, 30, 200, 100}, 0, "C");
    ScriptedController log;
    for (UDocWindow* window : {&a, &b, &c})
        window->setController(&log);
    const std::pair<UDocWindow*, std::vector<UWindow*>> steps[] = {
        {&a, {&a, &c, &b}}, {&a, {&a, &c, &b}}, {&b, {&b, &a, &c}}, {&a, {&a, &b, &c}}};
    size_t expectedCalls = 0;
    UWindow* last = nullptr;
    for (const auto& [activate, order] : steps) {
        activate->activate();
        if (activate != last)
            ++expectedCalls;
        last = activate;
        EXPECT_EQ(controller.desktop().windows(UDesktop::kDocument), order);
        EXPECT_EQ(std::count(log.received.begin(), log.received.end(), "MsgWindowOnActivate"), long(expectedCalls));
    }
    for (UDocWindow* window : {&a, &b, &c})
        window->setController(nullptr);
}

TEST_F(DocumentWindows, GripKeepsItsCorner)
{
    UDocWindow window({100, 100, 300, 200}, UWindow::kStyleSizeStored | UWindow::kStyleSizeGrip, "Grip");
    ASSERT_TRUE(window.open());
    const int32_t side = UScheme::defaultScheme().metric(UScheme::kMetricGrip);
    const platform::Color face = UScheme::defaultScheme().buttonFaceColor();
    for (const platform::Size size : {platform::Size{300, 200}, platform::Size{450, 120}, platform::Size{80, 20}}) {
        window.setSize(size);
        window.setUpdateSuspended(false);
        window.paint(true);
        const platform::Surface* image = display.screenImage(window.nativeWindow());
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width(), size.width);
        EXPECT_EQ(image->pixel(size.width - 1, size.height - 1), face);
        EXPECT_EQ(image->pixel(size.width - side, size.height - side), face);
        EXPECT_NE(image->pixel(size.width - side - 1, size.height - side - 1), face);
    }
}

} // namespace nativewindow_test
