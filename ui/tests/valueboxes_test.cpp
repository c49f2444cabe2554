// Value boxes and up/down boxes: stepping, the three mouse modes, arrows and held clicks on the
// window system's clock, the mode-2 drag, keys and wheel, the value bar, fitting, the rational box,
// and boxes too small for their arrows and bar. Scripted input on a manual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/urationalvalue.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/display.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/uslider.h"
#include "ui/control/uupdownbox.h"
#include "ui/control/uvaluebox.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace valueboxes_test {

using Orvantide::Point;

// Value boxes keep the focus they are given.
class ScriptHost : public viewhostscript::ScriptedViewHost {
public:
    ScriptHost() : ScriptedViewHost(Focus::kept) {}
};

// The value's target: each send's plain value and time.
class Sends : public CmObject {
public:
    explicit Sends(const ScriptHost& host) : m_host(host) {}
    void update(CmObject* sender, int32_t message) override
    {
        if (message != 1)
            return;
        values.push_back(static_cast<UValue*>(sender)->getValue());
        times.push_back(m_host.now);
    }
    std::vector<int32_t> values;
    std::vector<int64_t> times;

private:
    const ScriptHost& m_host;
};

struct PopupCall {
    UControl* control;
    int32_t orientation;
};
std::vector<PopupCall> g_popups;
int32_t g_mouseMode = 0;

class ValueBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIEventCollection::instance().setEnabled(false);
        g_popups.clear();
        g_mouseMode = 0;
        UValueBox::setMouseModeHook([] { return g_mouseMode; });
        UValueBox::setPopupHook([](UControl* control, UValue*, const Point&, int32_t orientation) {
            g_popups.push_back({control, orientation});
        });
    }
    void TearDown() override
    {
        UValueBox::setMouseModeHook(nullptr);
        UValueBox::setPopupHook(nullptr);
        USlider::setSliderModeHook(nullptr);
    }

    // A box over the value (kept by the test), which tells `sends` at once.
    UValueBox& make(UValue* value, uint32_t flags = 0, const URect& frame = {0, 0, 60, 20}, const char* title = nullptr)
    {
        value->setFlagBit12(true);
        value->setTarget(&sends, 1, false);
        m_values.push_back(Orvantide::IPtr<UValue>::adopt(value));
        m_box = Orvantide::IPtr<UValueBox>::adopt(new UValueBox(frame, flags, value, title));
        return *m_box;
    }
    bool click(UValueBox& box, Point at, int64_t ms, uint32_t buttons = 1,
               std::vector<std::pair<int64_t, Point>> moves = {})
    {
        host.pressWith(at, ms, buttons, std::move(moves));
        return box.onMouseDown(platform::Point{at.x, at.y});
    }
    // A press at a frame-relative point outside the content (arrows, bar).
    bool frameClick(UValueBox& box, Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {})
    {
        host.pressWith(at, ms, 1, std::move(moves));
        return box.onFrameMouseDown(platform::Point{at.x, at.y});
    }
    int32_t value() const { return m_box->getValueObject()->getValue(); }

    ScriptHost host;
    Sends sends{host};
    std::vector<Orvantide::IPtr<UValue>> m_values;
    Orvantide::IPtr<UValueBox> m_box;
};

TEST_F(ValueBoxes, StepsByUnitsOrByAHundredthOfAWideRangeAndClamps)
{
    struct Case {
        const char* what;
        int32_t minimum, maximum;
        bool floating, wholeSteps, fine;
        float start;
        int32_t count;
        float expected; // normalized
    };
    const Case cases[] = {
        {"0..100 steps by one", 0, 100, false, false, false, 0.5f, 1, 0.51f},
        {"0..100 three steps down", 0, 100, false, false, false, 0.5f, -3, 0.47f},
        {"0..149 still by units", 0, 149, false, false, false, 0.0f, 2, 2.0f / 149.0f},
        {"0..1000 by a hundredth", 0, 1000, false, false, false, 0.5f, 1, 0.51f},
        {"0..1000 fine steps", 0, 1000, true, false, true, 0.5f, 1, 0.5005f},
        {"0..1000 whole steps", 0, 1000, false, true, false, 0.5f, 1, 0.501f},
        {"clamped at the top", 0, 1000, true, false, false, 0.995f, 3, 1.0f},
        {"clamped at the bottom", 0, 1000, true, false, false, 0.005f, -3, 0.0f},
        {"units stop at the limit", 0, 100, false, false, false, 0.02f, -200, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UValue* v = c.floating ? static_cast<UValue*>(new UFloatValue(float(c.minimum), float(c.maximum)))
                               : new UIntValue(c.minimum, c.maximum);
        v->setFlagBit15(c.wholeSteps);
        v->setFlagBit18(c.fine);
        v->setNormalizedAndSend(c.start, false);
        UValueBox& box = make(v);
        box.step(c.count);
        EXPECT_NEAR(v->getNormalized(), c.expected, 1e-5);
    }
}

TEST_F(ValueBoxes, MouseModesDecideWhatLeftAndRightClicksDo)
{
    enum Outcome { kNothing, kEdit, kPopupBelow, kPopupRight, kDown, kUp };
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t flags;
        uint32_t buttons;
        uint32_t modifiers;
        int32_t valueMode;
        bool handled;
        Outcome outcome;
    };
    const Case cases[] = {
        {"mode 0 left edits", 0, 0, 1, 0, 0, true, kEdit},
        {"mode 0 right is left alone", 0, 0, 4, 0, 0, false, kNothing},
        {"mode 0 pop-up below", 0, UValueBox::kPopupBelow, 1, 0, 0, true, kPopupBelow},
        {"mode 0 pop-up right", 0, UValueBox::kPopupRight, 1, 0, 0, true, kPopupRight},
        {"mode 0 pop-up box, right edits", 0, UValueBox::kPopupBelow, 4, 0, 0, true, kEdit},
        {"mode 1 left decrements", 1, 0, 1, 0, 0, true, kDown},
        {"mode 1 right increments", 1, 0, 4, 0, 0, true, kUp},
        {"mode 1 reversed value", 1, 0, 1, 0, UValue::kModeNumericParameter, true, kUp},
        {"mode 2 right edits", 2, 0, 4, 0, 0, true, kEdit},
        {"mode 2 left without moving", 2, 0, 1, 0, 0, true, kNothing},
        {"Alt opens the pop-up beside", 1, 0, 1, UKeyCode::kAlt, 0, true, kPopupRight},
        {"Alt pop-up switched off", 0, UValueBox::kNoAltPopup, 1, UKeyCode::kAlt, 0, true, kEdit},
        {"preference out of range is mode 0", 7, 0, 1, 0, 0, true, kEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_mouseMode = c.mode;
        g_popups.clear();
        host.focus = nullptr;
        host.mods = c.modifiers;
        auto* v = new UIntValue(0, 100);
        if (c.valueMode)
            v->setMode(c.valueMode);
        v->setValue(50);
        UValueBox& box = make(v, c.flags);
        EXPECT_EQ(click(box, {5, 5}, 0, c.buttons), c.handled);
        const int32_t expectedValue = c.outcome == kUp ? 51 : c.outcome == kDown ? 49 : 50;
        EXPECT_EQ(value(), expectedValue);
        EXPECT_EQ(host.focus == &box, c.outcome == kEdit);
        const bool popup = c.outcome == kPopupBelow || c.outcome == kPopupRight;
        ASSERT_EQ(g_popups.size(), popup ? 1u : 0u);
        if (popup) {
            EXPECT_EQ(g_popups[0].control, &box);
            EXPECT_EQ(g_popups[0].orientation, c.outcome == kPopupRight ? 1 : 8);
        }
        EXPECT_FALSE(v->isEditing());
    }
    host.mods = 0;
}

TEST_F(ValueBoxes, HeldClickInMode1RepeatsAfter300Then100ThenEvery30ms)
{
    g_mouseMode = 1;
    auto* v = new UIntValue(0, 100);
    v->setValue(50);
    UValueBox& box = make(v);
    const int64_t t0 = host.now;
    EXPECT_TRUE(click(box, {5, 5}, 465, 4));
    const std::vector<int64_t> expected = {t0, t0 + 300, t0 + 400, t0 + 430, t0 + 460};
    EXPECT_EQ(sends.times, expected);
    EXPECT_EQ(value(), 55);
}

TEST_F(ValueBoxes, HeldArrowStepsAt0And200ThenEvery50msAndFollowsTheMouse)
{
    auto* v = new UIntValue(0, 100);
    v->setValue(50);
    UValueBox& box = make(v, 0, {0, 0, 60, 20});
    const URect arrows = box.getArrowRect();
    ASSERT_EQ(arrows.getWidth(), UValueBox::kArrowWidth);
    const Point up{arrows.left + 4, 3};
    const int64_t t0 = host.now;
    EXPECT_TRUE(frameClick(box, up, 310));
    EXPECT_EQ(sends.times, (std::vector<int64_t>{t0, t0 + 200, t0 + 250, t0 + 300}));
    EXPECT_EQ(value(), 54);

    // Onto the lower half without a new delay; beside the arrows nothing steps. Mouse positions
    // are content coordinates; the column starts at the content's right edge.
    sends.values.clear();
    const Point downInContent{arrows.left - box.getBounds().left + 4, 16 - box.getBounds().top};
    const Point besideInContent{-30, 5};
    EXPECT_TRUE(frameClick(box, up, 400, {{100, downInContent}, {280, besideInContent}}));
    EXPECT_EQ(sends.values, (std::vector<int32_t>{55, 54, 53}));

    // A reversed value turns the arrows round.
    auto* reversed = new UIntValue(0, 100);
    reversed->setMode(UValue::kModeNumericParameter);
    reversed->setValue(50);
    UValueBox& other = make(reversed);
    EXPECT_TRUE(frameClick(other, up, 0));
    EXPECT_EQ(reversed->getValue(), 49);
}

TEST_F(ValueBoxes, Mode2DragStepsAtOnceThenByEveryThreePixels)
{
    g_mouseMode = 2;
    auto* v = new UIntValue(0, 100);
    v->setValue(50);
    UValueBox& box = make(v);
    // Up 1 (one step at once, the pixel stays in the sum), up 2 (sum 3: one), up 5 (one, 2 left),
    // down 1 (sum 1: none), down 7 (sum -6: two down).
    EXPECT_TRUE(click(box, {5, 50}, 100, 1, {{10, {5, 49}}, {20, {5, 47}}, {30, {5, 42}}, {40, {5, 43}}, {50, {5, 50}}}));
    EXPECT_EQ(sends.values, (std::vector<int32_t>{51, 52, 53, 52, 51}));
}

TEST_F(ValueBoxes, MiddleButtonStepsEachPassTowardsTheMouse)
{
    auto* v = new UIntValue(0, 100);
    v->setValue(50);
    UValueBox& box = make(v);
    // Level with the click: up; below: down; Shift doubles.
    EXPECT_TRUE(click(box, {5, 10}, 3, 2, {{2, {5, 12}}}));
    EXPECT_EQ(sends.values, (std::vector<int32_t>{51, 52, 51}));
    host.mods = UKeyCode::kShift;
    EXPECT_TRUE(click(box, {5, 10}, 1, 2, {{0, {5, 2}}}));
    EXPECT_EQ(value(), 53);
    host.mods = 0;
}

TEST_F(ValueBoxes, KeysAndWheelStepTheValue)
{
    struct Case {
        const char* what;
        bool wheel;
        uint8_t character, key, modifiers;
        int64_t axis, distance;
        int32_t valueMode;
        int32_t after;
    };
    const Case cases[] = {
        {"Up", false, 0, UKeyCode::kUp, 0, 0, 0, 0, 51},
        {"Down", false, 0, UKeyCode::kDown, 0, 0, 0, 0, 49},
        {"Page Up", false, 0, UKeyCode::kPageUp, 0, 0, 0, 0, 60},
        {"Page Down", false, 0, UKeyCode::kPageDown, 0, 0, 0, 0, 40},
        {"Ctrl +", false, '+', 0, UKeyCode::kCtrl, 0, 0, 0, 51},
        {"Ctrl -", false, '-', 0, UKeyCode::kCtrl, 0, 0, 0, 49},
        {"keys are not reversed", false, 0, UKeyCode::kUp, 0, 0, 0, UValue::kModeNumericParameter, 51},
        {"Tab is no step", false, 0, UKeyCode::kTab, 0, 0, 0, 0, 50},
        {"wheel up", true, 0, 0, 0, 1, 1, 0, 51},
        {"wheel down", true, 0, 0, 0, 1, -2, 0, 49},
        {"horizontal wheel ignored", true, 0, 0, 0, 2, 1, 0, 50},
        {"wheel reversed", true, 0, 0, 0, 1, 1, UValue::kModeNumericParameter, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* v = new UIntValue(0, 100);
        if (c.valueMode)
            v->setMode(c.valueMode);
        v->setValue(50);
        UValueBox& box = make(v);
        if (c.wheel) {
            FMessage wheel("Wheel");
            wheel.setInt64Arg("Axis", c.axis);
            wheel.setInt64Arg("Distance", c.distance);
            EXPECT_EQ(box.notify(wheel), 1);
        } else {
            (void)box.keyDown(UKeyCode{c.character, c.key, c.modifiers});
        }
        EXPECT_EQ(v->getValue(), c.after);
        EXPECT_FALSE(v->isEditing());
    }
}

// Counts the edit gestures it is given.
class CountingValue : public UIntValue {
public:
    CountingValue() : UIntValue(0, 100) {}
    void beginEdit() override
    {
        ++begins;
        UIntValue::beginEdit();
    }
    void endEdit() override
    {
        ++ends;
        UIntValue::endEdit();
    }
    int32_t begins = 0;
    int32_t ends = 0;
};

TEST_F(ValueBoxes, EditGesturesBracketAHeldClickOnceAndEachArrowStep)
{
    struct Case {
        const char* what;
        int32_t mode;
        bool arrow;
        bool wheel;
        bool bracketing;
        int32_t begins, ends;
    };
    const Case cases[] = {
        {"held click in mode 1: one gesture", 1, false, false, true, 1, 1},
        {"held arrow: one per step", 0, true, false, true, 3, 3},
        {"no bracketing asked for", 1, false, false, false, 0, 0},
        {"wheel: begun, only the mark cleared", 0, false, true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_mouseMode = c.mode;
        auto* v = new CountingValue;
        v->setValue(50);
        v->setFlagBit13(c.bracketing);
        UValueBox& box = make(v);
        if (c.wheel) {
            FMessage wheel("Wheel");
            wheel.setInt64Arg("Axis", 1);
            wheel.setInt64Arg("Distance", 1);
            (void)box.notify(wheel);
        } else if (c.arrow) {
            EXPECT_TRUE(frameClick(box, {box.getArrowRect().left + 3, 2}, 260));
        } else {
            EXPECT_TRUE(click(box, {5, 5}, 465, 4));
        }
        EXPECT_EQ(v->begins, c.begins);
        EXPECT_EQ(v->ends, c.ends);
        EXPECT_FALSE(v->isEditing());
    }
}

TEST_F(ValueBoxes, TheValueBarShowsTheValueAndOpensThePopupSlider)
{
    auto* v = new UIntValue(0, 100);
    UValueBox& box = make(v, UValueBox::kValueBar | UValueBox::kNoArrows, {0, 0, 63, 27});
    const URect bar = box.getValueBarRect();
    ASSERT_EQ(bar.getHeight(), UValueBox::kValueBarHeight);
    EXPECT_EQ(bar.top, box.getBounds().bottom);
    EXPECT_EQ(box.valueBarHandleLeft(0.0f), bar.left);
    EXPECT_EQ(box.valueBarHandleLeft(1.0f), bar.right - UValueBox::kHandleWidth);
    EXPECT_EQ(box.valueBarHandleLeft(0.5f), bar.left + 30);

    // The focus is not taken by a press on the bar's zone of the content.
    EXPECT_TRUE(box.wantsFocusOnClick({5, 1}));
    EXPECT_FALSE(box.wantsFocusOnClick({5, box.getHeight() - 1}));
    g_mouseMode = 1;
    EXPECT_FALSE(box.wantsFocusOnClick({5, 1}));
    g_mouseMode = 0;

    // A press on the bar opens the pop-up below; under the touch slider mode only its handle does.
    EXPECT_TRUE(frameClick(box, {bar.left + 40, bar.top + 2}, 0));
    ASSERT_EQ(g_popups.size(), 1u);
    EXPECT_EQ(g_popups[0].orientation, 8);
    USlider::setSliderModeHook([] { return static_cast<int16_t>(USlider::kModeTouch); });
    EXPECT_FALSE(frameClick(box, {bar.left + 40, bar.top + 2}, 0));
    EXPECT_TRUE(frameClick(box, {box.valueBarHandleLeft(0.0f) + 1, bar.top + 2}, 0));
    EXPECT_FALSE(click(box, {5, box.getHeight() - 1}, 0));
    EXPECT_EQ(g_popups.size(), 2u);

    // Drawing fills the bar up to the handle in "valuebar" and the handle in "valuebarhandle".
    v->setValue(50);
    platform::Surface surface(63, 27);
    UDrawPort port(surface);
    box.drawBefore(port, box.getFrameSizeRect());
    const UScheme& scheme = box.getScheme();
    const platform::Color filled = udraw::toPlatform(scheme.getNamedColorOrStandard("valuebar", 15));
    const platform::Color handle = udraw::toPlatform(scheme.getNamedColorOrStandard("valuebarhandle", 15));
    const platform::Color back = udraw::toPlatform(scheme.getNamedColorOrStandard("valuebarback", 15));
    const int32_t row = bar.top + 1;
    const int32_t at = box.valueBarHandleLeft(0.5f);
    EXPECT_EQ(surface.pixel(bar.left + 5, row), filled);
    EXPECT_EQ(surface.pixel(at + 1, row), handle);
    EXPECT_EQ(surface.pixel(at + 10, row), back);
}

TEST_F(ValueBoxes, FittingWithAValueBarAddsItsHeightOnce)
{
    for (uint32_t flags : {0u, uint32_t(UValueBox::kValueBar)}) {
        SCOPED_TRACE(flags);
        UValueBox& box = make(new UIntValue(0, 100), flags, {10, 10, 150, 30}, "Gain");
        const int32_t height = box.getFrame().getHeight();
        EXPECT_EQ(height, flags ? 27 : 20);
        const int32_t width = box.getFrame().getWidth();
        box.sizeToFit(0, 0);
        box.sizeToFit(0, 0);
        EXPECT_EQ(box.getFrame().getHeight(), height);
        EXPECT_EQ(box.getFrame().getWidth(), width);
    }
}

TEST_F(ValueBoxes, BoxesTooSmallForArrowsAndBarTakeEveryGestureSafely)
{
    const uint32_t bar = UValueBox::kValueBar;
    const uint32_t flagSets[] = {0, bar, bar | UTextDisplay::kBordered, bar | UTextDisplay::kLedLook,
                                 UValueBox::kNoArrows};
    platform::Surface surface(40, 40);
    for (uint32_t flags : flagSets) {
        for (int32_t side = 0; side <= 14; ++side) {
            SCOPED_TRACE(std::to_string(flags) + " side " + std::to_string(side));
            auto* v = new UIntValue(0, 1000);
            v->setValue(500);
            UValueBox& box = make(v, flags, {0, 0, side, side});
            EXPECT_GE(box.getWidth(), 0);
            EXPECT_GE(box.getHeight(), 0);
            UDrawPort port(surface);
            box.drawBefore(port, box.getFrameSizeRect());
            box.draw(port, platform::Rect{0, 0, side, side});
            for (int32_t mode : {0, 1, 2}) {
                g_mouseMode = mode;
                (void)click(box, {side / 2, side / 2}, 40, 1, {{5, {-50, -50}}, {10, {90, 90}}});
                (void)frameClick(box, {side / 2, side / 2}, 40, {{5, {-50, -50}}, {10, {90, 90}}});
                (void)frameClick(box, {side - 1, side - 1}, 10);
            }
            FMessage wheel("Wheel");
            wheel.setInt64Arg("Axis", 1);
            wheel.setInt64Arg("Distance", 3);
            (void)box.notify(wheel);
            EXPECT_GE(v->getValue(), 0);
            EXPECT_LE(v->getValue(), 1000);
            EXPECT_FALSE(v->isEditing());
        }
    }
}

// --- the rational box

TEST_F(ValueBoxes, RationalBoxStepsNumeratorAndDenominatorAndRefusesADenominatorBelowOne)
{
    auto fraction = Orvantide::IPtr<URationalValue>::adopt(new URationalValue);
    fraction->setRational(3, 1);
    auto box = Orvantide::IPtr<URationalValueBox>::adopt(new URationalValueBox({0, 0, 60, 20}, 0, nullptr, fraction.get()));
    UUpDownBox* denominator = box->getDenominatorControl();
    UUpDownBox* numerator = box->getNumeratorControl();
    ASSERT_NE(denominator, nullptr);
    ASSERT_NE(numerator, nullptr);
    EXPECT_EQ(box->countSubviews(), 3);
    EXPECT_EQ(box->getNumeratorValue()->getValue(), 3);
    EXPECT_EQ(box->getDenominatorValue()->getValue(), 1);

    // The mouse is read in the root's coordinates, the press given in the control's.
    const auto pressHalf = [this](UUpDownBox* control, bool upper) {
        const Point at{control->getWidth() / 2, upper ? 1 : control->getHeight() - 1};
        Point screen = at;
        control->localToScreen(screen);
        host.pressWith(screen, 0, 1, {});
        return control->onMouseDown({at.x, at.y});
    };
    EXPECT_TRUE(pressHalf(denominator, false));
    EXPECT_EQ(fraction->getDenominator(), 1);
    EXPECT_EQ(box->getDenominatorValue()->getValue(), 1);
    EXPECT_TRUE(pressHalf(denominator, true));
    EXPECT_EQ(fraction->getDenominator(), 2);
    EXPECT_TRUE(pressHalf(numerator, true));
    EXPECT_EQ(fraction->getNumerator(), 4);

    // The fraction set elsewhere shows in the controls.
    fraction->setRational(5, 8);
    box->update(fraction.get(), UValue::kMessageChanged);
    EXPECT_EQ(box->getNumeratorValue()->getValue(), 5);
    EXPECT_EQ(box->getDenominatorValue()->getValue(), 8);

    // A copy builds subviews of its own around the same fraction.
    auto copy = Orvantide::IPtr<CmObject>::adopt(box->clone());
    auto* other = static_cast<URationalValueBox*>(copy.get());
    EXPECT_EQ(other->countSubviews(), 3);
    EXPECT_NE(other->getDenominatorControl(), denominator);
    EXPECT_EQ(other->getValueObject(), fraction.get());
}

// --- the up/down box

TEST_F(ValueBoxes, UpDownBoxRepeatsAfter200ThenEvery50msAndFollowsTheHalves)
{
    auto v = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    v->setValue(50);
    v->setFlagBit12(true);
    v->setTarget(&sends, 1, false);
    for (uint32_t flags : {uint32_t(UUpDownBox::kStacked), uint32_t(UUpDownBox::kStacked | UUpDownBox::kPassive)}) {
        SCOPED_TRACE(flags);
        sends.times.clear();
        sends.values.clear();
        v->setValue(50);
        auto box = Orvantide::IPtr<UUpDownBox>::adopt(new UUpDownBox({0, 0, 10, 20}, flags, v.get()));
        const int64_t t0 = host.now;
        host.pressWith({5, 2}, 310, 1, {{260, {5, 15}}});
        EXPECT_TRUE(box->onMouseDown({5, 2}));
        EXPECT_EQ(sends.times, (std::vector<int64_t>{t0, t0 + 200, t0 + 250, t0 + 300}));
        EXPECT_EQ(sends.values, (std::vector<int32_t>{51, 52, 53, 52}));
        EXPECT_EQ(box->pressedPart(), 0);
    }
    // Side by side: the left half steps down.
    auto side = Orvantide::IPtr<UUpDownBox>::adopt(new UUpDownBox({0, 0, 20, 10}, UUpDownBox::kSideBySide, v.get()));
    host.pressWith({2, 5}, 0, 1, {});
    EXPECT_TRUE(side->onMouseDown({2, 5}));
    EXPECT_EQ(v->getValue(), 51);
}

TEST_F(ValueBoxes, SingleArrowHoldsTheMaximumAndPulsesWhenAsked)
{
    struct Case {
        uint32_t flags;
        size_t sends;
    };
    // Without repeat: maximum, then minimum at release. With it: 15 pulses of two sends in a second.
    for (const Case& c : {Case{UUpDownBox::kArrowUp, 2u}, Case{UUpDownBox::kArrowUp | UUpDownBox::kRepeat, 32u}}) {
        SCOPED_TRACE(c.flags);
        auto v = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
        v->setFlagBit12(true);
        v->setTarget(&sends, 1, false);
        sends.values.clear();
        auto box = Orvantide::IPtr<UUpDownBox>::adopt(new UUpDownBox({0, 0, 20, 20}, c.flags, v.get()));
        host.pressWith({5, 5}, 1000, 1, {});
        EXPECT_TRUE(box->onMouseDown({5, 5}));
        EXPECT_EQ(sends.values.size(), c.sends);
        EXPECT_EQ(sends.values.front(), 1);
        EXPECT_EQ(v->getValue(), 0);
    }
    // Drawing every kind and size leaves no gap in the code paths (a 0 x 0 box included).
    platform::Surface surface(30, 30);
    auto v = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 1));
    for (uint32_t flags : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x101u, 0x40u})
        for (int32_t side : {0, 1, 3, 20}) {
            auto box = Orvantide::IPtr<UUpDownBox>::adopt(new UUpDownBox({0, 0, side, side}, flags, v.get()));
            UDrawPort port(surface);
            box->draw(port, platform::Rect{0, 0, side, side});
        }
}

// --- in a window: typing, and closing after a step

class ValueBoxWindow : public ::testing::Test {
protected:
    ValueBoxWindow() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Boxes";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        UValueBox::setMouseModeHook(nullptr);
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 300, 200}, 0, "Boxes");
        EXPECT_TRUE(window->open());
        drain();
    }
    ~ValueBoxWindow() override { controller.setFocusView(nullptr); }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        (void)controller.processPendingMessage();
    }
    void inject(platform::DisplayEvent event)
    {
        event.window = window->nativeWindow();
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    void key(UKeyCode code)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = code;
        event.key.numLock = true;
        inject(event);
        event.type = platform::EventType::KeyUp;
        inject(event);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
};

TEST_F(ValueBoxWindow, TypedTextIsTheValueAndAStepCanCloseTheWindow)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(20);
    auto* box = new UValueBox(URect(10, 10, 80, 30), UValueBox::kCloseWindowAfterStep, value.get(), nullptr);
    ASSERT_TRUE(window->addView(box));
    controller.setFocusView(box);
    drain();
    ASSERT_TRUE(box->isEditing());
    box->cell().select(0, 100);
    (void)box->cell().typeText("42");
    key(UKeyCode{0, UKeyCode::kReturn, 0});
    EXPECT_EQ(value->getValue(), 42);
    EXPECT_TRUE(window->isOpen());

    controller.setFocusView(box);
    drain();
    key(UKeyCode{0, UKeyCode::kUp, 0});
    EXPECT_EQ(value->getValue(), 43);
    EXPECT_FALSE(window->isOpen());
}

} // namespace valueboxes_test
