// Pop-up windows (closing on lost activation, by time, modal runs, pop-up texts) and the pop-up
// slider (placement at the screen's edges, the pointer put on the handle and back, skin templates),
// on the headless display with a manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/uslider.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/upopupslider.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/upopupwindow.h"

namespace popupwindows_test {

using platform::Point;
using platform::Rect;

constexpr int64_t kMs = 1000000;

// What the slider saw when the pop-up handed it the mouse-down.
struct SeenAtDrag {
    bool called = false;
    Rect popupFrame;
    Point mouse;
};
SeenAtDrag g_seen;

class RecordingSlider : public USlider {
public:
    RecordingSlider(const URect& frame, uint32_t style, UValue* value) : USlider(frame, style, value) {}
    bool onMouseDown(platform::Point point) override
    {
        (void)point;
        g_seen.called = true;
        if (auto* window = castTo<UWindow>(getWindow()))
            g_seen.popupFrame = window->frame();
        g_seen.mouse = UController::instance()->display().mousePosition();
        return true;
    }
};

USlider* makeRecordingSlider(const URect& rect, UValue* value, uint32_t flags)
{
    return new RecordingSlider(rect, flags, value);
}

class PopupWindows : public ::testing::Test {
protected:
    PopupWindows() : display(clock, {{0, 0, 1024, 768}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Popups";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        g_seen = {};
        UPopupSlider::setCreateSliderHook(&makeRecordingSlider);
    }
    ~PopupWindows() override
    {
        UPopupSlider::setCreateSliderHook(nullptr);
        setDialogTemplates(nullptr);
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    void idleAfter(int32_t ms)
    {
        clock.advance(ms * kMs);
        controller.onIdle(false);
    }
    int32_t popupWindowsOpen(const char* className)
    {
        std::vector<UWindow*> found;
        controller.desktop().collectWindows(className, found);
        return static_cast<int32_t>(found.size());
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(PopupWindows, EmptyFrameGivesFiftyByFiftyAtFifty)
{
    auto* window = new UPopupWindow(Rect{300, 300, 0, 80}, 0);
    ASSERT_NE(window->nativeWindow(), 0u);
    EXPECT_EQ(window->frame(), (Rect{50, 50, 50, 50}));
    EXPECT_EQ(display.windowRect(window->nativeWindow()), (Rect{50, 50, 50, 50}));
    EXPECT_EQ(controller.desktop().planeOf(window), UDesktop::kPopup);
    window->release();
}

TEST_F(PopupWindows, ClosingDestroysTheNativeWindowAndLeavesTheDesktop)
{
    auto* window = new UPopupWindow(Rect{10, 10, 60, 40}, 0);
    const platform::WindowId native = window->nativeWindow();
    ASSERT_TRUE(window->open());
    window->closeWindow();
    EXPECT_EQ(window->nativeWindow(), 0u);
    EXPECT_FALSE(display.isWindow(native));
    EXPECT_EQ(controller.desktop().planeOf(window), -1);
    window->release();
}

TEST_F(PopupWindows, PopupTextClosesAfterItsTimeOnTheFirstIdleStep)
{
    UPopupWindow* window = UPopupWindow::showPopupText("Saved", 2000);
    ASSERT_NE(window, nullptr);
    window->addReference();
    drain();
    EXPECT_TRUE(window->isOpen());
    // Centred on the work area.
    const Rect frame = window->frame();
    EXPECT_EQ(frame.x, (1024 - frame.width) / 2);
    EXPECT_EQ(frame.y, (768 - frame.height) / 2);
    idleAfter(1999);
    EXPECT_NE(window->nativeWindow(), 0u);
    idleAfter(1);
    EXPECT_EQ(window->nativeWindow(), 0u);
    window->release();
}

TEST_F(PopupWindows, PopupTextWithoutTimeStaysUntilAnotherWindowIsActivated)
{
    UDocWindow other(Rect{600, 100, 200, 150}, 0, "Other");
    UPopupWindow* window = UPopupWindow::showPopupText("Hint", 0);
    ASSERT_NE(window, nullptr);
    window->addReference();
    drain();
    idleAfter(60000);
    EXPECT_NE(window->nativeWindow(), 0u);
    ASSERT_TRUE(other.open());
    (void)display.raiseWindow(other.nativeWindow());
    drain();
    EXPECT_EQ(window->nativeWindow(), 0u);
    window->release();
}

TEST_F(PopupWindows, AnewPopupTextClosesTheOldOneButNoPopupSlider)
{
    auto intValue = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    auto* slider = new UPopupSlider(intValue.get(), 1);
    ASSERT_TRUE(slider->open());
    UPopupWindow* first = UPopupWindow::showPopupText("One", 0);
    ASSERT_NE(first, nullptr);
    first->addReference();
    UPopupWindow* second = UPopupWindow::showPopupText("Two", 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->nativeWindow(), 0u);
    EXPECT_NE(second->nativeWindow(), 0u);
    EXPECT_NE(slider->nativeWindow(), 0u);
    first->release();
    second->closeWindow();
    slider->release();
}

TEST_F(PopupWindows, ModalRunEndsWhenThePopupLosesActivation)
{
    auto* window = new UPopupWindow(Rect{100, 100, 80, 60}, 0);
    ASSERT_TRUE(window->open());
    (void)display.raiseWindow(window->nativeWindow());
    drain();
    // Another window takes the focus: queued before the run, taken inside it.
    UDocWindow other(Rect{600, 100, 200, 150}, 0, "Other");
    ASSERT_TRUE(other.open());
    (void)display.raiseWindow(other.nativeWindow());
    UPopupWindow::runModalPopup(window);
    EXPECT_EQ(UPopupWindow::modalPopup(), nullptr);
    EXPECT_EQ(window->nativeWindow(), 0u);
    EXPECT_EQ(controller.modalWindow(), nullptr);
    // Hover tracking is back on.
    EXPECT_FALSE(controller.setMouseSuspended(false));
    window->release();
}

// --- the pop-up slider

struct EdgeCase {
    int32_t orientation;
    Point at;
    Rect expected;   // the pop-up's client rectangle on the screen
};

TEST_F(PopupWindows, PopupSliderStaysOnTheScreenAndPutsThePointerBack)
{
    const EdgeCase cases[] = {
        {1, {500, 768 - 30}, {490, 768 - 150, 20, 150}},   // ends exactly at the bottom
        {1, {500, 10}, {490, 0, 20, 150}},                 // starts at the top
        {1, {500, 400}, {490, 325, 20, 150}},
        {8, {1024 - 20, 300}, {1024 - 150, 290, 150, 20}},
        {8, {5, 300}, {0, 290, 150, 20}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " at " << c.at.x << "," << c.at.y);
        g_seen = {};
        const Point click{c.at.x - 7, c.at.y + 3};
        display.setMousePosition(click);
        auto intValue = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
        UPopupSlider::openPopupSlider(nullptr, {c.at.x, c.at.y}, intValue.get(), c.orientation);
        ASSERT_TRUE(g_seen.called);
        EXPECT_EQ(g_seen.popupFrame, c.expected);
        EXPECT_EQ(display.mousePosition(), click);
        EXPECT_EQ(popupWindowsOpen("UPopupSlider"), 0);
    }
}

TEST_F(PopupWindows, PointerGoesOntoTheHandleOfTheValue)
{
    struct Case {
        int32_t orientation;
        int32_t value;
        uint32_t mode;
        Point inPopup;
    };
    // Built-in layout: slider (3,3)-(17,147) or (3,3)-(147,17), handle 16, travel 128.
    const Case cases[] = {
        {1, 50, 0, {13, 147 - 8 - 1 - 64}},
        {1, 0, 0, {13, 147 - 8 - 1}},
        {1, 100, 4, {13, 147 - 8 - 1}},        // reversed value: the handle at the far end
        {8, 25, 0, {3 + 32 + 8 - 1, 3 + 10}},
        {8, 25, 4, {3 + 32 + 8 - 1, 3 + 10}},  // horizontal pop-ups ignore the reversed mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " value " << c.value << " mode " << c.mode);
        g_seen = {};
        auto intValue = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
        intValue->setValue(c.value);
        intValue->setMode(intValue->getMode() | c.mode);
        display.setMousePosition({400, 400});
        const size_t before = display.focusedWarps().size();
        UPopupSlider::openPopupSlider(nullptr, {400, 400}, intValue.get(), c.orientation);
        ASSERT_TRUE(g_seen.called);
        EXPECT_EQ(g_seen.mouse, (Point{g_seen.popupFrame.x + c.inPopup.x, g_seen.popupFrame.y + c.inPopup.y}));
        ASSERT_EQ(display.focusedWarps().size(), before + 2);
        EXPECT_EQ(display.focusedWarps().back(), (Point{400, 400}));
    }
}

TEST_F(PopupWindows, OpeningASecondPopupSliderClosesTheFirst)
{
    auto intValue = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    auto* first = new UPopupSlider(intValue.get(), 1);
    ASSERT_TRUE(first->open());
    UPopupSlider::openPopupSlider(nullptr, {300, 300}, intValue.get(), 1);
    EXPECT_TRUE(g_seen.called);
    EXPECT_EQ(first->nativeWindow(), 0u);
    first->release();
}

TEST_F(PopupWindows, ControlThatOpenedItLosesTheFocus)
{
    UDocWindow window(Rect{100, 100, 300, 200}, 0, "Owner");
    ASSERT_TRUE(window.open());
    auto intValue = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    auto* control = new USlider(URect(10, 10, 30, 110), USlider::kVertical | USlider::kPopup, intValue.get());
    ASSERT_TRUE(window.addView(control));
    controller.setFocusView(control);
    ASSERT_TRUE(window.isFocusView(control));
    UPopupSlider::installHooks();
    (void)control->onMouseDown({5, 5});
    EXPECT_TRUE(g_seen.called);
    EXPECT_FALSE(window.isFocusView(control));
    EXPECT_EQ(controller.focusView(), nullptr);
}

class TestSliderTemplates : public IDialogTemplates {
public:
    bool named = true;
    int32_t built = 0;
    bool findTemplate(const char*, TemplateInfo&) override { return true; }
    UView* createView(const char* name, IController* controller) override
    {
        ++built;
        lastName = name;
        auto* content = new UView(Rect{0, 0, 40, 180});
        auto* slider = new RecordingSlider(URect(5, 10, 35, 170), USlider::kVertical, controller->findValue("popupSlider"));
        slider->setTitle(named ? "popupSlider" : "other");
        (void)content->addView(slider);
        controller->viewCreated(slider, nullptr);
        return content;
    }
    std::string lastName;
};

TEST_F(PopupWindows, SkinTemplateGivesContentAndSizeWhenItNamesTheSlider)
{
    TestSliderTemplates templates;
    setDialogTemplates(&templates);
    auto intValue = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    auto popup = Orvantide::IPtr<UPopupSlider>::adopt(new UPopupSlider(intValue.get(), 1));
    EXPECT_EQ(templates.lastName, "PopupSliderVertical");
    ASSERT_NE(popup->getSlider(), nullptr);
    EXPECT_EQ(popup->getSlider()->getValueObject(), intValue.get());
    EXPECT_EQ(popup->getNormalSize().width, 40);
    EXPECT_EQ(popup->getNormalSize().height, 180);
    EXPECT_EQ(popup->findValue("other"), nullptr);

    templates.named = false;
    auto fallback = Orvantide::IPtr<UPopupSlider>::adopt(new UPopupSlider(intValue.get(), 8));
    EXPECT_EQ(templates.lastName, "PopupSliderHorizontal");
    ASSERT_NE(fallback->getSlider(), nullptr);
    EXPECT_EQ(URect(fallback->getSlider()->getFrame()), URect(3, 3, 147, 17));
    EXPECT_NE(fallback->getSlider()->getStyle() & USlider::kNoReverse, 0u);
    EXPECT_EQ(fallback->getNormalSize().width, 150);
}

} // namespace popupwindows_test
