// Knobs, option toggles and joypads: the dial's geometry, the circular, relative and linear drags
// with fine movement, the pop-up slider on Alt, the rotated handle, the film-strip knob; the
// joypad's axes, reversal, fine and constrained drags, Ctrl-click, wheel and pads no larger than
// their handle; and the built-in pictures they and the drag and drop use.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/image/ufilmstrip.h"
#include "files/ui/uresourceref.h"
#include "foundation/message/fmessage.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "platform/cursor.h"
#include "platform/draw.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/uknob.h"
#include "ui/control/ujoypad.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"

namespace knobs_test {

using Orvantide::Point;

constexpr double kPi = 3.14159265358979323846;

using ScriptHost = viewhostscript::ScriptedViewHost;

int16_t g_knobMode = 0;
std::vector<int32_t> g_popupOrientations;

// A point on the circle of radius r around (r, r) at a fraction of a turn counter-clockwise from the right.
Point onCircle(int32_t r, double turn, double radius)
{
    const double a = turn * 2.0 * kPi;
    return {static_cast<int32_t>(std::lround(r + radius * std::cos(a))),
            static_cast<int32_t>(std::lround(r - radius * std::sin(a)))};
}

class Knobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIEventCollection::instance().setEnabled(false);
        g_knobMode = 0;
        g_popupOrientations.clear();
        UKnob::setKnobModeHook([] { return g_knobMode; });
        UKnob::setPopupHook([](UControl*, UValue*, const Point&, int32_t orientation) {
            g_popupOrientations.push_back(orientation);
        });
    }
    void TearDown() override
    {
        UKnob::setKnobModeHook(nullptr);
        UKnob::setPopupHook(nullptr);
    }
    // A 100 x 100 knob (radius 50) over a float value 0..1 at `initial`.
    UKnob& make(float initial, uint16_t style = 0)
    {
        auto value = Orvantide::IPtr<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
        value->setNormalizedAndSend(initial, false);
        m_knob = Orvantide::IPtr<UKnob>::adopt(new UKnob(URect(0, 0, 100, 100), style, value.get()));
        return *m_knob;
    }
    bool click(Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {},
               std::vector<std::pair<int64_t, uint32_t>> modifierMoves = {})
    {
        host.press(at, ms, std::move(moves), std::move(modifierMoves));
        return m_knob->onMouseDown(platform::Point{at.x, at.y});
    }
    float normalized() const { return m_knob->getValueObject()->getNormalized(); }

    ScriptHost host;
    Orvantide::IPtr<UKnob> m_knob;
};

TEST_F(Knobs, DialGeometryMapsValuesToPointsAndBack)
{
    UKnob& knob = make(0.0f);
    struct Case {
        float x;
        Point point;
    };
    // 225 degrees at 0, the top at 0.5, the lower right at 1.
    for (const Case& c : {Case{0.0f, {15, 85}}, Case{0.5f, {50, 0}}, Case{1.0f, {85, 85}}}) {
        const UPoint p = knob.handlePoint(c.x);
        EXPECT_EQ(p.x, c.point.x) << c.x;
        EXPECT_EQ(p.y, c.point.y) << c.x;
    }
    struct Back {
        const char* what;
        Point at;
        float value;
    };
    const Back backs[] = {
        {"top", {50, 10}, 0.5f},
        {"left", {10, 50}, 1.0f / 6.0f},
        {"right", {90, 50}, 5.0f / 6.0f},
        {"dead zone, left half", {45, 95}, 0.0f},
        {"dead zone, right half", {55, 95}, 1.0f},
    };
    for (const Back& b : backs)
        EXPECT_NEAR(knob.valueAtPoint(b.at), b.value, 1e-3) << b.what;

    // A full-circle dial starts and ends at the bottom and has no dead zone.
    UKnob& alpha = make(0.0f, UKnob::kAlphaDial);
    EXPECT_NEAR(alpha.valueAtPoint({50, 10}), 0.5f, 1e-3);
    EXPECT_NEAR(alpha.valueAtPoint({49, 95}), 0.0f, 0.02);
    EXPECT_NEAR(alpha.valueAtPoint({51, 95}), 1.0f, 0.02);
    EXPECT_NEAR(alpha.valueAtPoint({10, 50}), 0.25f, 1e-3);
    const UPoint bottom = alpha.handlePoint(0.0f);
    EXPECT_EQ(bottom.x, 50);
    EXPECT_EQ(bottom.y, 100);

    // The circle, not the rectangle, is the knob.
    EXPECT_TRUE(alpha.containsPoint({50, 50}));
    EXPECT_TRUE(alpha.containsPoint({50, 0}));
    EXPECT_FALSE(alpha.containsPoint({3, 3}));
    EXPECT_FALSE(alpha.containsPoint({97, 96}));
}

TEST_F(Knobs, CircularClicksJumpAndTurningPastTheEndStops)
{
    make(0.2f);
    EXPECT_TRUE(click({50, 5}, 0));
    EXPECT_FLOAT_EQ(normalized(), 0.5f);
    EXPECT_TRUE(click({40, 95}, 0));
    EXPECT_FLOAT_EQ(normalized(), 0.0f);
    EXPECT_TRUE(click({60, 95}, 0));
    EXPECT_FLOAT_EQ(normalized(), 1.0f);

    // From the right clockwise past the lower right end, through the dead zone to the lower left.
    EXPECT_TRUE(click({95, 50}, 40, {{10, {90, 90}}, {20, {60, 97}}, {30, {20, 90}}}));
    EXPECT_FLOAT_EQ(normalized(), 1.0f);
    EXPECT_FALSE(m_knob->getValueObject()->isEditing());

    // A full-circle dial goes right round.
    make(0.0f, UKnob::kAlphaDial);
    EXPECT_TRUE(click({49, 95}, 40, {{10, {5, 50}}, {20, {50, 5}}, {30, {95, 50}}}));
    EXPECT_NEAR(normalized(), 0.75f, 1e-3);
}

TEST_F(Knobs, RelativeCircularTurnsByTheMouseAngleFromAnywhere)
{
    g_knobMode = UKnob::kModeRelativeCircular;
    make(0.25f);
    // The press alone changes nothing; a quarter turn clockwise adds a third of the range.
    EXPECT_TRUE(click(onCircle(50, 0.5, 40), 20, {{10, onCircle(50, 0.25, 40)}}));
    EXPECT_NEAR(normalized(), 0.25f + 1.0f / 3.0f, 0.02);
    EXPECT_TRUE(click({10, 50}, 0));
    EXPECT_NEAR(normalized(), 0.25f + 1.0f / 3.0f, 0.02);

    // Shift in circular mode turns relatively too.
    g_knobMode = UKnob::kModeCircular;
    make(0.25f);
    host.mods = UKeyCode::kShift;
    EXPECT_TRUE(click({50, 5}, 0));
    host.mods = 0;
    EXPECT_FLOAT_EQ(normalized(), 0.25f);
}

TEST_F(Knobs, LinearDragsBy200PixelsOr350WithShiftWithoutJumping)
{
    g_knobMode = UKnob::kModeLinear;
    make(0.0f);
    EXPECT_TRUE(click({50, 150}, 20, {{10, {50, 50}}}));
    EXPECT_NEAR(normalized(), 0.5f, 1e-5);
    // Right counts as up.
    EXPECT_TRUE(click({0, 0}, 20, {{10, {40, 0}}}));
    EXPECT_NEAR(normalized(), 0.7f, 1e-5);

    make(0.0f);
    host.mods = UKeyCode::kShift;
    EXPECT_TRUE(click({50, 200}, 20, {{10, {50, 25}}}));
    host.mods = 0;
    EXPECT_NEAR(normalized(), 0.5f, 1e-5);

    // Shift pressed halfway: the value goes on from where it is (the next move is measured from
    // there), at the slower rate.
    make(0.0f);
    EXPECT_TRUE(click({50, 200}, 40, {{10, {50, 100}}, {25, {50, 99}}, {30, {50, 29}}}, {{20, UKeyCode::kShift}}));
    EXPECT_NEAR(normalized(), 0.5f + 70.0f / 350.0f, 1e-5);

    // Alt with Shift turns linear off again: the click's angle counts.
    host.mods = UKeyCode::kAlt | UKeyCode::kShift;
    EXPECT_TRUE(click({50, 5}, 0));
    host.mods = 0;
    EXPECT_FLOAT_EQ(normalized(), 0.5f);
    EXPECT_TRUE(g_popupOrientations.empty());
}

TEST_F(Knobs, AltOrThePopupStyleOpensThePopupSlider)
{
    make(0.3f);
    host.mods = UKeyCode::kAlt;
    EXPECT_TRUE(click({50, 5}, 0));
    host.mods = 0;
    make(0.3f, UKnob::kPopupSlider);
    EXPECT_TRUE(click({50, 5}, 0));
    EXPECT_EQ(g_popupOrientations, (std::vector<int32_t>{1, 1}));
    EXPECT_FLOAT_EQ(normalized(), 0.3f);
}

TEST_F(Knobs, HorizontalWheelTurnsTheKnobAsTheVerticalOne)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(50);
    m_knob = Orvantide::IPtr<UKnob>::adopt(new UKnob(URect(0, 0, 40, 40), 0, value.get()));
    for (int64_t axis : {1, 2}) {
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Axis", axis);
        wheel.setInt64Arg("Distance", 1);
        EXPECT_EQ(m_knob->notify(wheel), 1);
    }
    EXPECT_EQ(value->getValue(), 52);
}

// A 32-bit picture of a surface.
Orvantide::IPtr<UDIBitmap> pictureOf(const platform::Surface& surface)
{
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(
        new UDIBitmap(UPoint(surface.width(), surface.height()), 32, nullptr));
    const platform::PixelView into = bitmapPixelsForWriting(*picture);
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            into.row(y)[x] = surface.pixel(x, y);
    return picture;
}

TEST_F(Knobs, FilmStripKnobShowsTheFrameOfItsValue)
{
    platform::Surface strip;
    ASSERT_TRUE(UBuiltinPictures::drawKnobFilmStrip(strip));
    auto picture = pictureOf(strip);
    auto film = Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(picture.get(), UBuiltinPictures::kKnobFrames, true));
    auto value = Orvantide::IPtr<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
    const int32_t side = UBuiltinPictures::kKnobSide;
    auto knob = Orvantide::IPtr<UAnimatedKnob>::adopt(new UAnimatedKnob(URect(0, 0, side, side), 0, value.get(), film.get()));
    for (int32_t frame : {0, 15, UBuiltinPictures::kKnobFrames - 1}) {
        SCOPED_TRACE(frame);
        value->setNormalizedAndSend(float(frame) / float(UBuiltinPictures::kKnobFrames - 1), false);
        platform::Surface surface(side, side);
        UDrawPort port(surface);
        knob->draw(port, platform::Rect{0, 0, side, side});
        int32_t differing = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                differing += surface.pixel(x, y) != strip.pixel(frame * side + x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
    // A copy shares the strip.
    auto copy = Orvantide::IPtr<CmObject>::adopt(knob->clone());
    EXPECT_EQ(static_cast<UAnimatedKnob*>(copy.get())->getFilmStrip(), film.get());
}

TEST_F(Knobs, RotatedHandleTurnsWithTheValueAndStaysStillForAnEmptyRange)
{
    platform::Surface handleSurface(8, 8);
    {
        platform::Painter painter(handleSurface);
        painter.fillRect({0, 0, 8, 8}, platform::rgb(0, 0, 200));
        painter.fillRect({3, 0, 2, 4}, platform::rgb(250, 250, 0));
    }
    auto handle = pictureOf(handleSurface);
    struct Case {
        int32_t minimum, maximum, value;
        double angle;
    };
    for (const Case& c : {Case{0, 100, 0, 5.0 * kPi / 4.0}, Case{0, 100, 100, 5.0 * kPi / 4.0 + 1.5 * kPi},
                          Case{7, 7, 7, 0.0}}) {
        SCOPED_TRACE(c.maximum);
        auto knob = Orvantide::IPtr<UBitmapKnob>::adopt(new UBitmapKnob(URect(0, 0, 40, 40), UKnob::kRotateHandle, c.value,
                                                                      c.minimum, c.maximum, handle.get(), nullptr, {}));
        EXPECT_EQ(knob->getRadius(), 16);
        EXPECT_NEAR(knob->handleRotation(), c.angle, 1e-9);
        platform::Surface surface(40, 40);
        UDrawPort port(surface);
        knob->draw(port, platform::Rect{0, 0, 40, 40});
        EXPECT_GE(knob->getLastHandlePoint().x, 0);
    }
}

TEST_F(Knobs, OptionToggleStepsThroughItsRangeAndWrapsToTheMinimum)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 2));
    value->setMode(UValue::kModeNumeric);
    auto toggle = Orvantide::IPtr<UOptionToggle>::adopt(new UOptionToggle(URect(0, 0, 60, 16), 0, value.get(), "", 0));
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        host.press({3, 3}, 0);
        EXPECT_TRUE(toggle->onMouseDown({3, 3}));
        seen.push_back(value->getValue());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 1}));
    // A plain two-state value of its own goes straight to its maximum.
    auto plain = Orvantide::IPtr<UOptionToggle>::adopt(new UOptionToggle(URect(0, 0, 60, 16), 0, nullptr, "", 0));
    EXPECT_TRUE(plain->onMouseDown({3, 3}));
    EXPECT_EQ(plain->getValueObject()->getValue(), plain->getValueObject()->getMax());
    EXPECT_TRUE(plain->isInteractive());
}

// --- joypads

class JoyPads : public ::testing::Test {
protected:
    void SetUp() override { UIEventCollection::instance().setEnabled(false); }
    // A 116 x 116 pad over x and y 0..100: one pixel per step.
    UJoyPad& make(uint32_t style = 0, int32_t side = 116)
    {
        x = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
        y = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
        pad = Orvantide::IPtr<UJoyPad>::adopt(new UJoyPad(URect(0, 0, side, side), x.get(), y.get(), style));
        return *pad;
    }
    bool click(Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {},
               std::vector<std::pair<int64_t, uint32_t>> modifierMoves = {})
    {
        host.press(at, ms, std::move(moves), std::move(modifierMoves));
        return pad->onMouseDown(platform::Point{at.x, at.y});
    }

    ScriptHost host;
    Orvantide::IPtr<UIntValue> x;
    Orvantide::IPtr<UIntValue> y;
    Orvantide::IPtr<UJoyPad> pad;
};

TEST_F(JoyPads, ClickBesideTheHandleCentresItAndDragsOnePixelPerStep)
{
    make();
    URect handle;
    pad->getHandleRect(handle, 0.5f, 1.0f);
    EXPECT_EQ(handle, URect(50, 100, 67, 117));
    EXPECT_TRUE(click({58, 30}, 20, {{10, {108, 0}}}));
    EXPECT_EQ(x->getValue(), 100);
    EXPECT_EQ(y->getValue(), 0);
    EXPECT_FALSE(x->isEditing());
    EXPECT_TRUE(click({58, 30}, 0));
    EXPECT_EQ(x->getValue(), 50);
    EXPECT_EQ(y->getValue(), 22);

    // On the handle: a release before moving changes nothing; a drag keeps the grab offset.
    EXPECT_TRUE(click({52, 24}, 5));
    EXPECT_EQ(x->getValue(), 50);
    EXPECT_TRUE(click({52, 24}, 20, {{5, {62, 34}}}));
    EXPECT_EQ(x->getValue(), 60);
    EXPECT_EQ(y->getValue(), 32);
}

TEST_F(JoyPads, ShiftIsATenthAltOnlyXShiftAltOnlyY)
{
    make();
    // Plain to x 40 (mouse 48), then Shift: 20 more pixels are 2 steps.
    EXPECT_TRUE(click({48, 58}, 40, {{10, {48, 58}}, {30, {68, 78}}}, {{20, UKeyCode::kShift}}));
    EXPECT_EQ(x->getValue(), 42);
    EXPECT_EQ(y->getValue(), 52);

    host.mods = UKeyCode::kAlt;
    EXPECT_TRUE(click({18, 18}, 0));
    EXPECT_EQ(x->getValue(), 10);
    EXPECT_EQ(y->getValue(), 52);
    host.mods = UKeyCode::kShift | UKeyCode::kAlt;
    EXPECT_TRUE(click({98, 98}, 0));
    EXPECT_EQ(x->getValue(), 10);
    EXPECT_EQ(y->getValue(), 90);
    host.mods = 0;
}

TEST_F(JoyPads, CtrlClickReturnsToTheCentreAndReversalFlipsTheAxes)
{
    make();
    x->setValue(10);
    y->setValue(90);
    host.mods = UKeyCode::kCtrl;
    EXPECT_TRUE(click({5, 5}, 0));
    EXPECT_EQ(x->getValue(), 50);
    EXPECT_EQ(y->getValue(), 50);
    pad->setCentre(0.2f, 1.0f);
    EXPECT_TRUE(click({5, 5}, 0));
    EXPECT_EQ(x->getValue(), 20);
    EXPECT_EQ(y->getValue(), 100);
    host.mods = 0;

    struct Case {
        uint32_t style;
        int32_t expectedX;
    };
    for (const Case& c : {Case{0, 100}, Case{UJoyPad::kNotUseXReversed, 0}}) {
        make(c.style);
        x->setMode(UValue::kModeNumericParameter);
        EXPECT_EQ(pad->isXReversed(), c.style == 0);
        EXPECT_TRUE(click({8, 8}, 0));
        EXPECT_EQ(x->getValue(), c.expectedX);
    }
}

TEST_F(JoyPads, WheelMovesXOrWithCtrlY)
{
    make();
    x->setValue(50);
    y->setValue(50);
    struct Case {
        int64_t axis;
        uint32_t modifiers;
        int64_t distance;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 0, 1, 51, 50}, {1, 0, 2, 53, 50}, {0, UKeyCode::kCtrl, 1, 53, 49},
        {2, 0, -3, 53, 52}, {0, UKeyCode::kShift, 5, 54, 52},
    };
    for (const Case& c : cases) {
        host.mods = c.modifiers;
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Axis", c.axis);
        wheel.setInt64Arg("Distance", c.distance);
        EXPECT_EQ(pad->notify(wheel), 1);
        EXPECT_EQ(x->getValue(), c.x) << c.axis;
        EXPECT_EQ(y->getValue(), c.y) << c.axis;
    }
    host.mods = 0;
}

TEST_F(JoyPads, PadsNoLargerThanTheirHandleAndLostValuesAreSafe)
{
    platform::Surface surface(40, 40);
    for (uint32_t style : {0u, uint32_t(UJoyPad::kBorder), uint32_t(UJoyPad::kTransparent)}) {
        for (int32_t side = 0; side <= 18; ++side) {
            SCOPED_TRACE(std::to_string(style) + " side " + std::to_string(side));
            make(style, side);
            x->setValue(30);
            y->setValue(70);
            EXPECT_TRUE(click({side / 2, side / 2}, 20, {{5, {-40, -40}}, {10, {90, 90}}}));
            if (side - UJoyPad::kDefaultHandleSize - ((style & UJoyPad::kBorder) ? 4 : 0) <= 0) {
                EXPECT_EQ(x->getValue(), 30);
                EXPECT_EQ(y->getValue(), 70);
            }
            UDrawPort port(surface);
            pad->drawBefore(port, pad->getFrameSizeRect());
            pad->draw(port, platform::Rect{0, 0, side, side});
        }
    }
    // A value that goes is forgotten; the other axis still works.
    make();
    y->setFlagBit12(true);
    y->changed(UValue::kMessageDestroyed);
    EXPECT_EQ(pad->getYValue(), nullptr);
    EXPECT_TRUE(click({58, 58}, 0));
    EXPECT_EQ(x->getValue(), 50);
}

// --- the built-in pictures

std::unique_ptr<platform::Cursor> parseCursor(std::vector<uint8_t> bytes)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    stream->constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    return UResourceRef::readCursorFile(*stream);
}

TEST(BuiltinPictures, DragCursorsKnobStripAndJoypadHandleAreMadeTheSameEveryTime)
{
    std::vector<std::vector<uint8_t>> files;
    for (int32_t id : {UBuiltinPictures::kDragCopyCursor, UBuiltinPictures::kDragMoveCursor,
                       UBuiltinPictures::kDragNoDropCursor}) {
        std::vector<uint8_t> file = UBuiltinPictures::cursorFile(id);
        EXPECT_EQ(file, UBuiltinPictures::cursorFile(id));
        std::unique_ptr<platform::Cursor> shape = parseCursor(file);
        ASSERT_NE(shape, nullptr) << id;
        // The same hot spot in all three: switching between them never moves the drop point.
        EXPECT_EQ(shape->hotSpot(), (platform::Point{1, 1}));
        for (const auto& other : files)
            EXPECT_NE(file, other);
        files.push_back(std::move(file));
    }
    EXPECT_TRUE(UBuiltinPictures::cursorFile(UBuiltinPictures::kLastCursor + 1).empty());

    platform::Surface strip;
    ASSERT_TRUE(UBuiltinPictures::drawKnobFilmStrip(strip));
    EXPECT_EQ(strip.width(), UBuiltinPictures::kKnobFrames * UBuiltinPictures::kKnobSide);
    EXPECT_EQ(strip.height(), UBuiltinPictures::kKnobSide);
    // Frames differ from their neighbours: the pointer turns.
    const int32_t side = UBuiltinPictures::kKnobSide;
    for (int32_t frame = 1; frame < UBuiltinPictures::kKnobFrames; ++frame) {
        int32_t differing = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                differing += strip.pixel(frame * side + x, y) != strip.pixel((frame - 1) * side + x, y) ? 1 : 0;
        EXPECT_GT(differing, 0) << frame;
    }
    platform::Surface handle;
    ASSERT_TRUE(UBuiltinPictures::drawJoypadHandle(handle));
    EXPECT_EQ(handle.width(), UBuiltinPictures::kJoypadHandleSide);
}

} // namespace knobs_test
