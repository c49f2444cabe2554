// Sliders: handle geometry, the mouse modes (jump, touch, ramp, relative) on the window system's
// clock, snapping to the default, fine movement, keys and wheel, and sliders too short to move.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/ufloatdefvalue.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/uslider.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"

namespace sliders_test {

using Orvantide::Point;

using ScriptHost = viewhostscript::ScriptedViewHost;

// The value's target: each send's normalized value and time.
class Sends : public CmObject {
public:
    explicit Sends(const ScriptHost& host) : m_host(host) {}
    void update(CmObject* sender, int32_t message) override
    {
        if (message != 1)
            return;
        values.push_back(static_cast<UValue*>(sender)->getNormalized());
        times.push_back(m_host.now);
    }
    std::vector<float> values;
    std::vector<int64_t> times;

private:
    const ScriptHost& m_host;
};

class Sliders : public ::testing::Test {
protected:
    void SetUp() override { UIEventCollection::instance().setEnabled(false); }
    void TearDown() override { USlider::setSliderModeHook(nullptr); }

    // A slider over the value, which tells `sends` at once.
    USlider& make(const URect& frame, uint32_t style, UValue* value, float initial)
    {
        value->setNormalizedAndSend(initial, false);
        value->setFlagBit12(true);
        value->setTarget(&sends, 1, false);
        m_values.push_back(Orvantide::IPtr<UValue>::adopt(value));
        m_slider = Orvantide::IPtr<USlider>::adopt(new USlider(frame, style, value));
        return *m_slider;
    }
    // Presses at a local point of the slider (a root view: local = screen).
    bool click(USlider& slider, Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {},
               std::vector<std::pair<int64_t, uint32_t>> modifierMoves = {})
    {
        host.press(at, ms, std::move(moves), std::move(modifierMoves));
        return slider.onMouseDown(platform::Point{at.x, at.y});
    }
    float normalized() { return m_slider->getValueObject()->getNormalized(); }

    ScriptHost host;
    Sends sends{host};
    std::vector<Orvantide::IPtr<UValue>> m_values;
    Orvantide::IPtr<USlider> m_slider;
};

TEST_F(Sliders, HandleGeometryFollowsStyleAndSize)
{
    struct Case {
        const char* what;
        uint32_t style;
        URect frame;
        int32_t valueMode; // 0: leave the value's mode
        float x;
        URect handle;
        int32_t travel;
    };
    const uint32_t kVRampSmall = USlider::kVerticalSmall | USlider::kRamp;
    const Case cases[] = {
        {"vertical at maximum", USlider::kVertical, {0, 0, 20, 100}, 0, 1.0f, {0, 0, 20, 16}, 84},
        {"vertical at minimum", USlider::kVertical, {0, 0, 20, 100}, 0, 0.0f, {0, 84, 20, 100}, 84},
        {"vertical small reversed", USlider::kVerticalSmallReversed, {0, 0, 20, 100}, 0, 0.0f, {0, 0, 20, 10}, 90},
        {"no orientation word is horizontal", 0, {0, 0, 116, 20}, 0, 0.5f, {50, 0, 66, 20}, 100},
        {"horizontal small reversed", USlider::kHorizontalSmallReversed, {0, 0, 110, 20}, 0, 1.0f, {0, 0, 10, 20}, 100},
        {"ramp with end zones, minimum", kVRampSmall, {0, 0, 20, 100}, 0, 0.0f, {0, 78, 20, 88}, 66},
        {"ramp with end zones, maximum", kVRampSmall, {0, 0, 20, 100}, 0, 1.0f, {0, 12, 20, 22}, 66},
        {"border insets by 2", USlider::kHorizontal | USlider::kBorder, {0, 0, 120, 24}, 0, 1.0f, {100, 0, 116, 20}, 100},
        {"value reversed", USlider::kHorizontal, {0, 0, 116, 20}, 4, 1.0f, {0, 0, 16, 20}, 100},
        {"value reversed ignored", USlider::kHorizontal | USlider::kNoReverse, {0, 0, 116, 20}, 4, 1.0f, {100, 0, 116, 20}, 100},
        {"popup handle is the smaller side", USlider::kPopup | USlider::kVertical, {0, 0, 30, 80}, 0, 0.0f, {0, 50, 30, 80}, 50},
        {"truncates toward the minimum end", USlider::kVertical, {0, 0, 20, 100}, 0, 0.5f, {0, 42, 20, 58}, 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = new UFloatValue(0.0f, 1.0f);
        if (c.valueMode)
            value->setMode(c.valueMode);
        USlider& slider = make(c.frame, c.style, value, 0.0f);
        URect handle;
        int32_t travel = -1;
        slider.getHandleRect(handle, c.x, &travel);
        EXPECT_EQ(handle, c.handle) << handle.left << "," << handle.top << "," << handle.right << "," << handle.bottom;
        EXPECT_EQ(travel, c.travel);
    }
}

TEST_F(Sliders, MouseModeFromStyleEndZonesAndPreference)
{
    const uint32_t kVRampSmall = USlider::kVerticalSmall | USlider::kRamp;
    USlider& zones = make({0, 0, 20, 100}, kVRampSmall, new UFloatValue(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(zones.mouseModeAt({10, 5}), USlider::kModeRamp);
    EXPECT_EQ(zones.mouseModeAt({10, 12}), USlider::kModeJump);
    EXPECT_EQ(zones.mouseModeAt({10, 87}), USlider::kModeJump);
    EXPECT_EQ(zones.mouseModeAt({10, 95}), USlider::kModeRamp);

    USlider& plain = make({0, 0, 116, 20}, USlider::kHorizontal, new UFloatValue(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(plain.mouseModeAt({5, 5}), USlider::kModeJump); // no preference known
    static int16_t preference = 0;
    USlider::setSliderModeHook([] { return preference; });
    for (int16_t mode : {0, 1, 2, 3}) {
        preference = mode;
        EXPECT_EQ(plain.mouseModeAt({5, 5}), mode);
    }
    preference = 9;
    EXPECT_EQ(plain.mouseModeAt({5, 5}), USlider::kModeJump);
    // Style words win over the preference.
    preference = 3;
    USlider& touch = make({0, 0, 116, 20}, USlider::kHorizontal | USlider::kTouch, new UFloatValue(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(touch.mouseModeAt({5, 5}), USlider::kModeTouch);
}

TEST_F(Sliders, JumpPutsTheHandleUnderTheMouseAndFollowsIt)
{
    // Travel 100 and a grab of 7 beside the handle: x pixels map to (x - 7) / 100.
    USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal | USlider::kJump, new UFloatValue(0.0f, 1.0f), 0.0f);
    EXPECT_TRUE(click(slider, {57, 10}, 30, {{10, {77, 10}}, {20, {500, 3}}}));
    ASSERT_EQ(sends.values.size(), 3u);
    EXPECT_FLOAT_EQ(sends.values[0], 0.5f);
    EXPECT_FLOAT_EQ(sends.values[1], 0.7f);
    EXPECT_FLOAT_EQ(sends.values[2], 1.0f);
    EXPECT_FALSE(slider.getValueObject()->isEditing());

    // A vertical slider: the top is the maximum.
    USlider& vertical = make({0, 0, 20, 100}, USlider::kVertical | USlider::kJump, new UFloatValue(0.0f, 1.0f), 0.0f);
    EXPECT_TRUE(click(vertical, {10, 50}, 0)); // grab 8: 1 - 42 / 84
    EXPECT_FLOAT_EQ(normalized(), 0.5f);
}

TEST_F(Sliders, TouchTakesOnlyTheHandleUnlessAltIsHeld)
{
    USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal | USlider::kTouch, new UFloatValue(0.0f, 1.0f), 0.5f);
    EXPECT_TRUE(click(slider, {20, 10}, 20, {{5, {40, 10}}}));
    EXPECT_TRUE(sends.values.empty());

    // On the handle (50..66) without moving: no jump; then it moves by the mouse's distance.
    EXPECT_TRUE(click(slider, {55, 10}, 20, {{10, {65, 10}}}));
    ASSERT_EQ(sends.values.size(), 1u);
    EXPECT_FLOAT_EQ(sends.values[0], 0.6f);

    host.mods = UKeyCode::kAlt;
    EXPECT_TRUE(click(slider, {20, 10}, 0));
    EXPECT_FLOAT_EQ(normalized(), 0.13f);

    // "mousetransparent" leaves a click beside the handle to what lies behind.
    USlider& clear = make({0, 0, 116, 20}, USlider::kHorizontal | USlider::kMouseTransparent,
                          new UFloatValue(0.0f, 1.0f), 0.5f);
    EXPECT_FALSE(click(clear, {20, 10}, 0));
    EXPECT_TRUE(click(clear, {55, 10}, 0));
}

TEST_F(Sliders, RelativeMovesByTheMouseDistanceFromWhereverItIsPressed)
{
    USlider::setSliderModeHook([] { return static_cast<int16_t>(USlider::kModeRelative); });
    USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal, new UFloatValue(0.0f, 1.0f), 0.5f);
    EXPECT_TRUE(click(slider, {20, 10}, 40, {{10, {20, 14}}, {20, {30, 14}}, {30, {10, 14}}}));
    ASSERT_EQ(sends.values.size(), 2u);
    EXPECT_FLOAT_EQ(sends.values[0], 0.6f);
    EXPECT_FLOAT_EQ(sends.values[1], 0.4f);
}

TEST_F(Sliders, RampStepsAtOnceAfterHalfASecondThenEvery50ms)
{
    // Vertical 100 high at 0.5: the handle spans 42..58; a press above it ramps up.
    USlider& slider = make({0, 0, 20, 100}, USlider::kVertical | USlider::kRamp, new UFloatValue(0.0f, 1.0f), 0.5f);
    const int64_t t0 = host.now;
    EXPECT_TRUE(click(slider, {10, 5}, 560));
    ASSERT_EQ(sends.times.size(), 3u);
    EXPECT_EQ(sends.times[0], t0);
    EXPECT_EQ(sends.times[1], t0 + 500);
    EXPECT_EQ(sends.times[2], t0 + 550);
    EXPECT_NEAR(sends.values[0], 0.51f, 1e-5);
    EXPECT_NEAR(sends.values[2], 0.53f, 1e-5);
    EXPECT_FALSE(slider.getValueObject()->isEditing());

    // Shift steps by a third; a press below ramps down.
    sends.values.clear();
    host.mods = UKeyCode::kShift;
    EXPECT_TRUE(click(slider, {10, 98}, 1));
    ASSERT_EQ(sends.values.size(), 1u);
    EXPECT_NEAR(sends.values[0], 0.53f - 1.0f / 300.0f, 1e-5);
}

TEST_F(Sliders, RampStopsWhenTheHandleReachesTheMouse)
{
    // A press at y 30 above the handle: it stops once the handle's bottom less the grab (8) is above 30.
    USlider& slider = make({0, 0, 20, 100}, USlider::kVertical | USlider::kRamp, new UFloatValue(0.0f, 1.0f), 0.5f);
    EXPECT_TRUE(click(slider, {10, 30}, 100000));
    URect handle;
    slider.getHandleRect(handle, normalized());
    EXPECT_LE(handle.bottom - 8, 30);
    EXPECT_GT(handle.bottom - 8 + 3, 30); // the last coarse step overshoots by at most one step
    EXPECT_LT(host.now, host.releaseAt);  // the click ended with the ramp, not with the release
    EXPECT_FALSE(slider.getValueObject()->isEditing());

    // With end zones: the top zone ramps, the middle jumps.
    USlider& zones = make({0, 0, 20, 100}, USlider::kVerticalSmall | USlider::kRamp, new UFloatValue(0.0f, 1.0f), 0.5f);
    sends.values.clear();
    EXPECT_TRUE(click(zones, {10, 5}, 1));
    ASSERT_EQ(sends.values.size(), 1u);
    EXPECT_NEAR(sends.values[0], 0.51f, 1e-5);
    EXPECT_TRUE(click(zones, {10, 83}, 0)); // grab 5 + 12: 1 - (83 - 17) / 66
    EXPECT_FLOAT_EQ(normalized(), 0.0f);
}

TEST_F(Sliders, DraggingAcrossTheDefaultSnapsToIt)
{
    // Default 0.335 lies between the pixels 40 (0.33) and 41 (0.34).
    USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal | USlider::kJump,
                           new UFloatDefValue(0.0f, 1.0f, 0.335f), 0.0f);
    EXPECT_TRUE(click(slider, {20, 10}, 30, {{10, {40, 10}}, {20, {41, 10}}}));
    ASSERT_EQ(sends.values.size(), 3u);
    EXPECT_FLOAT_EQ(sends.values[0], 0.13f);
    EXPECT_FLOAT_EQ(sends.values[1], 0.335f);
    EXPECT_FLOAT_EQ(sends.values[2], 0.34f);
}

TEST_F(Sliders, ShiftMovesATenthFromWhereItWasPressedAndReleaseReturns)
{
    USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal | USlider::kJump, new UFloatValue(0.0f, 1.0f), 0.0f);
    EXPECT_TRUE(click(slider, {57, 10}, 50, {{10, {67, 10}}, {30, {77, 10}}},
                      {{20, UKeyCode::kShift}, {40, 0}}));
    ASSERT_EQ(sends.values.size(), 4u);
    EXPECT_FLOAT_EQ(sends.values[1], 0.6f);
    EXPECT_NEAR(sends.values[2], 0.61f, 1e-6);
    EXPECT_FLOAT_EQ(sends.values[3], 0.7f);
}

TEST_F(Sliders, KeysStepTheValueOnlyWithFocusAndNoModifier)
{
    struct Case {
        uint8_t key;
        uint8_t modifiers;
        bool taken;
        int32_t after;
    };
    const Case cases[] = {
        {UKeyCode::kSpace, 0, true, 30},    {UKeyCode::kEnd, 0, true, 0},       {UKeyCode::kHome, 0, true, 100},
        {UKeyCode::kLeft, 0, true, 49},     {UKeyCode::kDown, 0, true, 49},     {UKeyCode::kUp, 0, true, 51},
        {UKeyCode::kRight, 0, true, 51},    {UKeyCode::kPageUp, 0, true, 60},   {UKeyCode::kPageDown, 0, true, 40},
        {UKeyCode::kTab, 0, false, 50},     {UKeyCode::kUp, UKeyCode::kShift, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal, new UIntDefValue(0, 100, 30), 0.5f);
        slider.setWantsFocus(true);
        EXPECT_EQ(slider.keyDown(UKeyCode{0, c.key, c.modifiers}), c.taken);
        EXPECT_EQ(slider.getValueObject()->getValue(), c.after);
    }
    USlider& unfocused = make({0, 0, 116, 20}, USlider::kHorizontal, new UIntValue(0, 100), 0.5f);
    EXPECT_FALSE(unfocused.keyDown(UKeyCode{0, UKeyCode::kUp, 0}));
    // A disabled value takes mouse and keys and ignores them.
    unfocused.getValueObject()->setEnabled(false);
    EXPECT_TRUE(unfocused.keyDown(UKeyCode{0, UKeyCode::kUp, 0}));
    EXPECT_TRUE(click(unfocused, {5, 5}, 0));
    EXPECT_EQ(unfocused.getValueObject()->getValue(), 50);
}

TEST_F(Sliders, WheelAxisAndDirectionFollowTheSlider)
{
    struct Case {
        const char* what;
        uint32_t style;
        int64_t axis;
        int32_t after;
    };
    const Case cases[] = {
        {"horizontal takes the horizontal wheel", USlider::kHorizontal, 2, 51},
        {"horizontal takes the vertical wheel", USlider::kHorizontal, 1, 51},
        {"vertical ignores the horizontal wheel", USlider::kVertical, 2, 50},
        {"reversed small slider inverts", USlider::kVerticalSmallReversed, 1, 49},
        {"unless no-reverse", USlider::kVerticalSmallReversed | USlider::kNoReverse, 1, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        USlider& slider = make({0, 0, 20, 100}, c.style, new UIntValue(0, 100), 0.5f);
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Axis", c.axis);
        wheel.setInt64Arg("Distance", 1);
        (void)slider.notify(wheel);
        EXPECT_EQ(slider.getValueObject()->getValue(), c.after);
    }
}

TEST_F(Sliders, ShortSlidersInEveryStyleKeepTheHandleAtTheStartAndTheValue)
{
    const uint32_t styles[] = {
        0,
        USlider::kVertical,
        USlider::kVerticalSmall,
        USlider::kVerticalSmallReversed,
        USlider::kHorizontalSmall,
        USlider::kHorizontalSmallReversed,
        USlider::kVerticalSmall | USlider::kRamp,
        USlider::kHorizontalSmall | USlider::kRamp,
        USlider::kVertical | USlider::kBorder,
        USlider::kHorizontal | USlider::kPopup,
        USlider::kHorizontal | USlider::kVolume,
        USlider::kVertical | USlider::kTouch,
    };
    platform::Surface surface(60, 60);
    for (uint32_t style : styles) {
        for (int32_t length = 0; length <= 30; ++length) {
            SCOPED_TRACE(std::to_string(style) + " length " + std::to_string(length));
            const bool vertical = (style & USlider::kVerticalMask) != 0;
            const URect frame = vertical ? URect{0, 0, 20, length} : URect{0, 0, length, 20};
            USlider& slider = make(frame, style, new UFloatValue(0.0f, 1.0f), 0.3f);
            URect handle;
            int32_t travel = 0;
            slider.getHandleRect(handle, 0.3f, &travel);
            const int32_t start = slider.hasEndZones() ? USlider::kEndZone : 0;
            if (travel <= 0) {
                EXPECT_EQ(vertical ? handle.top : handle.left, start);
            }

            UDrawPort port(surface);
            slider.draw(port, platform::Rect{0, 0, frame.getWidth(), frame.getHeight()});
            slider.drawBefore(port, slider.getFrameSizeRect());

            // A press and a drag across the whole slider and beyond.
            sends.values.clear();
            host.mods = UKeyCode::kAlt;
            (void)click(slider, {length / 2, length / 2}, 20, {{5, {-40, -40}}, {10, {90, 90}}});
            host.mods = 0;
            if (travel <= 0) {
                EXPECT_TRUE(sends.values.empty());
            }
            EXPECT_TRUE(std::isfinite(normalized()));
            EXPECT_GE(normalized(), 0.0f);
            EXPECT_LE(normalized(), 1.0f);
        }
    }
}

TEST_F(Sliders, VolumeSliderIsASmallJumpSliderAndCopiesKeepTheFields)
{
    auto* value = new UFloatValue(0.0f, 1.0f);
    m_values.push_back(Orvantide::IPtr<UValue>::adopt(value));
    auto volume = Orvantide::IPtr<UVolumeSlider>::adopt(new UVolumeSlider(URect{0, 0, 60, 12}, value));
    EXPECT_EQ(volume->getStyle(), 0x1098u);
    EXPECT_EQ(volume->getHandleSize(), 10);
    EXPECT_STREQ(volume->getClassName(), "UVolumeSlider");
    EXPECT_TRUE(volume->isA("USlider"));
    EXPECT_TRUE(volume->isA("UControl"));

    volume->setHandleSize(7);
    auto copy = Orvantide::IPtr<CmObject>::adopt(volume->clone());
    auto* slider = static_cast<USlider*>(copy.get());
    EXPECT_STREQ(slider->getClassName(), "UVolumeSlider");
    EXPECT_EQ(slider->getStyle(), 0x1098u);
    EXPECT_EQ(slider->getHandleSize(), 7);
    EXPECT_EQ(slider->getValueObject(), value);
}

// Pixels in the rectangle that differ from the colour.
int32_t countOther(const platform::Surface& surface, const platform::Rect& rect, platform::Color colour)
{
    int32_t count = 0;
    for (int32_t y = rect.y; y < rect.bottom(); ++y)
        for (int32_t x = rect.x; x < rect.right(); ++x)
            count += surface.pixel(x, y) != colour ? 1 : 0;
    return count;
}

TEST_F(Sliders, DrawingPaintsTheHandleWhereTheValueIs)
{
    // Handle 16 wide at 50..66; rows 0..8 lie above the groove, so only the handle marks them.
    USlider& slider = make({0, 0, 116, 20}, USlider::kHorizontal, new UFloatValue(0.0f, 1.0f), 0.5f);
    platform::Surface surface(116, 20);
    UDrawPort port(surface);
    slider.draw(port, platform::Rect{0, 0, 116, 20});
    EXPECT_FLOAT_EQ(slider.getDrawnPosition(), 0.5f);
    const platform::Color background = surface.pixel(30, 4);
    EXPECT_EQ(countOther(surface, {0, 0, 50, 9}, background), 0);
    EXPECT_GT(countOther(surface, {50, 0, 16, 9}, background), 0);
    EXPECT_EQ(countOther(surface, {66, 0, 50, 9}, background), 0);

    slider.getValueObject()->setNormalizedAndSend(0.0f, false);
    slider.draw(port, platform::Rect{0, 0, 116, 20});
    EXPECT_EQ(countOther(surface, {16, 0, 100, 9}, background), 0);
    EXPECT_GT(countOther(surface, {0, 0, 16, 9}, background), 0);

    slider.getValueObject()->setEnabled(false);
    slider.draw(port, platform::Rect{0, 0, 116, 20});
    EXPECT_FLOAT_EQ(slider.getDrawnPosition(), -1.0f);
    EXPECT_EQ(countOther(surface, {0, 0, 116, 9}, background), 0);
}

} // namespace sliders_test
