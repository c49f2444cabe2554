// Bitmap displays and scales: the picture a display shows per value, the lit, unlit and peak parts of
// a scale (drawn and read back), dragging an editable scale on a scripted mouse, and scales with no
// room, no bitmaps or a second value that goes away.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/image/udibitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "ui/control/ubitmapdisplay.h"
#include "ui/control/ubitmapscale.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"

namespace bitmapdisplays_test {

using Orvantide::Point;

constexpr platform::Color kWhite = platform::rgb(255, 255, 255);
constexpr platform::Color kLit = platform::rgb(255, 0, 0);
constexpr platform::Color kUnlit = platform::rgb(0, 0, 255);

// A 32-bit picture whose pixel (x, y) has green = y and blue = x (low bytes), so a read-back
// pixel tells which source pixel was drawn there.
Orvantide::IPtr<UDIBitmap> codedBitmap(int32_t width, int32_t height)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_TRUE(bitmap->setSizeAndCreateBlock({width, height}, 32, nullptr));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap->getMemoryRow(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            row[4 * x + 0] = uint8_t(x);
            row[4 * x + 1] = uint8_t(y);
            row[4 * x + 2] = 0;
            row[4 * x + 3] = 255;
        }
    }
    return bitmap;
}

Orvantide::IPtr<UDIBitmap> plainBitmap(int32_t width, int32_t height, platform::Color color)
{
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_TRUE(bitmap->setSizeAndCreateBlock({width, height}, 32, nullptr));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap->getMemoryRow(y);
        for (int32_t x = 0; x < width; ++x) {
            row[4 * x + 0] = uint8_t(color);
            row[4 * x + 1] = uint8_t(color >> 8);
            row[4 * x + 2] = uint8_t(color >> 16);
            row[4 * x + 3] = 255;
        }
    }
    return bitmap;
}

// The view drawn on white at its own size.
platform::Surface drawn(UView& view)
{
    platform::Surface surface(view.getWidth(), view.getHeight());
    platform::fillRect(surface, surface.bounds(), kWhite);
    {
        UDrawPort port(surface);
        view.draw(port, surface.bounds());
    }
    return surface;
}

// The rows (vertical) or columns of the surface whose first pixel has the colour.
std::pair<int32_t, int32_t> spanOf(const platform::Surface& surface, platform::Color color, bool vertical)
{
    int32_t first = -1;
    int32_t last = -1;
    const int32_t n = vertical ? surface.height() : surface.width();
    for (int32_t i = 0; i < n; ++i) {
        const platform::Color pixel = vertical ? surface.pixel(0, i) : surface.pixel(i, 0);
        if (pixel != color)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    return {first, last + 1};
}

// --- displays

TEST(BitmapDisplay, ShowsThePictureOfTheValue)
{
    auto strip = codedBitmap(8, 40);
    UIntValue value(0, 3);
    auto display = Orvantide::IPtr<UBitmapDisplay>::adopt(new UBitmapDisplay(URect(0, 0, 8, 10), &value, strip.get(), 0));
    EXPECT_FALSE(display->isInteractive());
    for (int32_t v = 0; v <= 3; ++v) {
        value.setValue(v);
        const platform::Surface surface = drawn(*display);
        EXPECT_EQ(surface.pixel(3, 0) & 0xffff, uint32_t((10 * v) << 8 | 3)) << "value " << v << ": top row";
        EXPECT_EQ(surface.pixel(3, 9) & 0xffff, uint32_t((10 * v + 9) << 8 | 3)) << "value " << v << ": bottom row";
    }
}

TEST(BitmapDisplay, DisabledValueHidesOrGreysByOption)
{
    auto strip = codedBitmap(8, 40);
    struct Case {
        uint32_t options;
        bool enabled;
        const char* expect; // "normal", "greyed" or "nothing"
    } cases[] = {
        {0, false, "normal"},
        {UBitmapDisplay::kGreyedWhenDisabled, false, "greyed"},
        {UBitmapDisplay::kHiddenWhenDisabled, false, "nothing"},
        {UBitmapDisplay::kHiddenWhenDisabled | UBitmapDisplay::kGreyedWhenDisabled, false, "nothing"},
        {UBitmapDisplay::kHiddenWhenDisabled | UBitmapDisplay::kGreyedWhenDisabled, true, "normal"},
    };
    for (const Case& c : cases) {
        UIntValue value(0, 3);
        value.setValue(2);
        value.setEnabled(c.enabled);
        auto display = Orvantide::IPtr<UBitmapDisplay>::adopt(new UBitmapDisplay(URect(0, 0, 8, 10), &value, strip.get(), c.options));
        const platform::Color pixel = drawn(*display).pixel(5, 5);
        const std::string expect = c.expect;
        if (expect == "normal")
            EXPECT_EQ(pixel & 0xffffff, uint32_t(25 << 8 | 5)) << c.options << " enabled " << c.enabled;
        else if (expect == "nothing")
            EXPECT_EQ(pixel, kWhite) << c.options;
        else
            EXPECT_TRUE(pixel != kWhite && (pixel & 0xffffff) != uint32_t(25 << 8 | 5)) << std::hex << pixel;
    }
}

// A value whose owner answers any range and state, however odd.
class OddValue : public UIntValue {
public:
    OddValue(int32_t minimum, int32_t maximum, int32_t value) : m_min(minimum), m_max(maximum), m_value(value) {}
    int32_t getMin() const override { return m_min; }
    int32_t getMax() const override { return m_max; }
    int32_t getValue() const override { return m_value; }

private:
    int32_t m_min;
    int32_t m_max;
    int32_t m_value;
};

TEST(BitmapDisplay, DrawsNothingWithoutBitmapOrPicture)
{
    auto strip = codedBitmap(8, 40);
    UIntValue value(0, 3);
    auto none = Orvantide::IPtr<UBitmapDisplay>::adopt(new UBitmapDisplay(URect(0, 0, 8, 10), &value, nullptr, 0));
    EXPECT_EQ(drawn(*none).pixel(2, 2), kWhite);
    const struct {
        int32_t minimum, maximum, value;
    } cases[] = {{5, 2, 3}, {0, 3, 4}, {0, 3, -1}, {INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX, INT32_MIN}};
    for (const auto& c : cases) {
        OddValue odd(c.minimum, c.maximum, c.value);
        auto display = Orvantide::IPtr<UBitmapDisplay>::adopt(new UBitmapDisplay(URect(0, 0, 8, 10), &odd, strip.get(), 0));
        // Reversed ranges, values outside them, and more pictures than the bitmap has rows.
        EXPECT_EQ(drawn(*display).pixel(2, 2), kWhite) << c.minimum << ".." << c.maximum << " value " << c.value;
    }
}

// --- redrawing

// A window that records what its controls ask of it and paints at once.
class RecordingHost : public viewhostscript::ScriptedViewHost {
public:
    RecordingHost()
    {
        buttons = 0;
        canPaint = true;
    }
};

class Window : public UView {
public:
    explicit Window(bool deferred) : UView(URect(0, 0, 100, 100), nullptr), m_deferred(deferred) {}
    bool drawsDeferred() const override { return m_deferred; }

private:
    bool m_deferred;
};

TEST(BitmapDisplay, RedrawsAtOnceUnlessDeferredOrSeeThrough)
{
    struct Case {
        bool deferred;
        bool keyed;
        bool hasBitmap;
        int32_t paints;
    } cases[] = {
        {false, false, true, 1},
        {true, false, true, 0},
        {false, true, true, 0},  // the background first, at the next paint
        {false, false, false, 0},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        auto window = Orvantide::IPtr<Window>::adopt(new Window(c.deferred));
        host.window = window.get();
        auto strip = codedBitmap(8, 40);
        if (c.keyed)
            strip->setTransparentColor(UColor::UColorWithRGB(0xff00ff));
        UIntValue value(0, 3);
        auto* display = new UBitmapDisplay(URect(0, 0, 8, 10), &value, c.hasBitmap ? strip.get() : nullptr, 0);
        ASSERT_TRUE(window->addView(display));
        host.invalidations = host.paints = 0; // what adding it asked
        EXPECT_TRUE(display->updateRect(display->getSizeRect()));
        EXPECT_EQ(host.paints, c.paints) << c.deferred << c.keyed << c.hasBitmap;
        EXPECT_EQ(host.invalidations, 1);
        display->hide();
        EXPECT_FALSE(display->updateRect(display->getSizeRect())) << "not shown";
    }
}

TEST(BitmapScale, RedrawsWhenTheSecondValueChanges)
{
    RecordingHost host;
    auto window = Orvantide::IPtr<Window>::adopt(new Window(true));
    host.window = window.get();
    auto lit = plainBitmap(40, 10, kLit);
    UIntValue value(0, 10);
    UIntValue second(0, 10);
    second.setFlagBit12(true); // tells its dependents at once
    auto* scale = new UBitmapScale(URect(0, 0, 40, 10), &value, &second, 0, lit.get(), nullptr, UPoint(0, 0));
    ASSERT_TRUE(window->addView(scale));
    host.invalidations = host.paints = 0; // what adding it asked
    second.setValue(7);
    EXPECT_EQ(host.invalidations, 1);
    EXPECT_EQ(host.paints, 0) << "deferred";
}

// --- scales: drawing

struct ScaleFixture {
    ScaleFixture(int32_t w, int32_t h) : lit(plainBitmap(w, h, kLit)), unlit(plainBitmap(w + 20, h + 20, kUnlit)) {}
    Orvantide::IPtr<UDIBitmap> lit;
    Orvantide::IPtr<UDIBitmap> unlit;
};

TEST(BitmapScale, LightsTheLevelRoundedDownToTheStep)
{
    struct Case {
        bool vertical;
        int32_t step;
        int32_t value; // of 0..100
        int32_t litExtent;
    } cases[] = {
        {true, 3, 50, 52},   // 50 lit pixels rounded down to 48
        {true, 1, 50, 50},
        {true, 3, 0, 100},   // nothing lit
        {true, 3, 100, 1},   // 99 of 100
        {false, 3, 50, 48},
        {false, 1, 100, 100},
        {false, 0, 37, 37},  // a step below 1 counts as 1
        {false, -5, 37, 37},
    };
    for (const Case& c : cases) {
        ScaleFixture f(100, 100);
        UIntValue value(0, 100);
        value.setValue(c.value);
        const uint32_t options = c.vertical ? uint32_t(UBitmapScale::kVertical) : 0u;
        auto scale = Orvantide::IPtr<UBitmapScale>::adopt(
            new UBitmapScale(URect(0, 0, 100, 100), &value, options, f.lit.get(), f.unlit.get(), UPoint(0, 0)));
        scale->setStep(c.step);
        EXPECT_EQ(scale->getLitExtent(), c.litExtent) << c.vertical << " step " << c.step << " value " << c.value;
        const platform::Surface surface = drawn(*scale);
        EXPECT_EQ(scale->getDrawnLitExtent(), c.litExtent);
        const auto lit = spanOf(surface, kLit, c.vertical);
        const auto unlit = spanOf(surface, kUnlit, c.vertical);
        if (c.vertical) {
            EXPECT_EQ(lit, (c.litExtent < 100 ? std::pair{c.litExtent, 100} : std::pair{-1, 0}));
            EXPECT_EQ(unlit, (c.litExtent > 0 ? std::pair{0, c.litExtent} : std::pair{-1, 0}));
        } else {
            EXPECT_EQ(lit, (c.litExtent > 0 ? std::pair{0, c.litExtent} : std::pair{-1, 0}));
            EXPECT_EQ(unlit, (c.litExtent < 100 ? std::pair{c.litExtent, 100} : std::pair{-1, 0}));
        }
    }
}

TEST(BitmapScale, UnlitPartComesFromTheOffsetSource)
{
    auto lit = plainBitmap(50, 10, kLit);
    auto unlit = codedBitmap(80, 30);
    UIntValue value(0, 10);
    value.setValue(4);
    auto scale = Orvantide::IPtr<UBitmapScale>::adopt(
        new UBitmapScale(URect(0, 0, 50, 10), &value, 0, lit.get(), unlit.get(), UPoint(7, 11)));
    const platform::Surface surface = drawn(*scale);
    EXPECT_EQ(surface.pixel(19, 0), kLit);
    // View pixel (x, y) of the unlit part shows source (x + 7, y + 11).
    EXPECT_EQ(surface.pixel(20, 0) & 0xffff, uint32_t(11 << 8 | 27));
    EXPECT_EQ(surface.pixel(49, 9) & 0xffff, uint32_t(20 << 8 | 56));
}

TEST(BitmapScale, SecondValueLightsOneStepWithinTheBitmap)
{
    struct Case {
        bool vertical;
        int32_t step;
        int32_t second; // of 0..100
        std::pair<int32_t, int32_t> peak; // rows or columns of lit pixels in the unlit part
    } cases[] = {
        {true, 4, 0, {-1, 0}},     // level 0: no peak
        {true, 4, 50, {52, 56}},
        {true, 4, 2, {-1, 0}},     // rounds to the bottom edge: clipped away
        {true, 3, 100, {1, 4}},
        {false, 4, 50, {48, 52}},
        {false, 8, 100, {96, 100}}, // level 1: clipped to the right edge
        {false, 3, 100, {99, 100}},
    };
    for (const Case& c : cases) {
        ScaleFixture f(100, 100);
        UIntValue value(0, 100);
        UIntValue second(0, 100);
        second.setValue(c.second);
        const uint32_t options = c.vertical ? uint32_t(UBitmapScale::kVertical) : 0u;
        auto scale = Orvantide::IPtr<UBitmapScale>::adopt(new UBitmapScale(
            URect(0, 0, 100, 100), &value, &second, options, f.lit.get(), f.unlit.get(), UPoint(0, 0)));
        scale->setStep(c.step);
        const platform::Surface surface = drawn(*scale);
        EXPECT_EQ(spanOf(surface, kLit, c.vertical), c.peak) << c.vertical << " step " << c.step << " second " << c.second;
        EXPECT_FLOAT_EQ(scale->getDrawnSecondLevel(), float(c.second) / 100.0f);
    }
}

TEST(BitmapScale, LevelsBeyondTheEndsStayInsideTheBitmap)
{
    class Overdriven : public UBitmapScale {
    public:
        using UBitmapScale::UBitmapScale;
        float getLevel() override { return level; }
        float getSecondLevel() override { return level; }
        float level = 0.0f;
    };
    ScaleFixture f(20, 40);
    UIntValue value(0, 100);
    UIntValue second(0, 100);
    auto scale = Orvantide::IPtr<Overdriven>::adopt(new Overdriven(
        URect(0, 0, 20, 40), &value, &second, UBitmapScale::kVertical, f.lit.get(), f.unlit.get(), UPoint(0, 0)));
    const struct {
        float level;
        int32_t extent;
    } cases[] = {{2.5f, 0}, {-1.0f, 40}, {std::numeric_limits<float>::quiet_NaN(), 40}};
    for (const auto& c : cases) {
        scale->level = c.level;
        (void)drawn(*scale);
        EXPECT_EQ(scale->getDrawnLitExtent(), c.extent) << c.level;
    }
}

TEST(BitmapScale, MissingBitmapsLeaveTheirPartUndrawn)
{
    auto lit = plainBitmap(30, 10, kLit);
    UIntValue value(0, 10);
    value.setValue(5);
    auto noUnlit = Orvantide::IPtr<UBitmapScale>::adopt(
        new UBitmapScale(URect(0, 0, 30, 10), &value, 0, lit.get(), nullptr, UPoint(0, 0)));
    const platform::Surface surface = drawn(*noUnlit);
    EXPECT_EQ(surface.pixel(14, 5), kLit);
    EXPECT_EQ(surface.pixel(15, 5), kWhite);
    auto none = Orvantide::IPtr<UBitmapScale>::adopt(new UBitmapScale);
    EXPECT_EQ(none->getLitExtent(), 0);
    (void)drawn(*none);
}

// --- scales: the mouse and the wheel

// Root = view coordinates: no view here is in a window.
using ScriptHost = viewhostscript::ScriptedViewHost;

// The value's target: every value sent.
class Sends : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == 1)
            values.push_back(static_cast<UValue*>(sender)->getValue());
    }
    std::vector<int32_t> values;
};

class ScaleDrags : public ::testing::Test {
protected:
    UBitmapScale& make(const URect& frame, uint32_t options, int32_t minimum, int32_t maximum, int32_t initial)
    {
        m_value.emplace(minimum, maximum);
        m_value->setValue(initial);
        m_value->setTarget(&sends, 1, false);
        m_scale = Orvantide::IPtr<UBitmapScale>::adopt(
            new UBitmapScale(frame, &*m_value, options | UBitmapScale::kEditable, lit.get(), nullptr, UPoint(0, 0)));
        return *m_scale;
    }
    int32_t drag(Point from, std::vector<std::pair<int64_t, Point>> moves, int64_t ms = 50)
    {
        host.press(from, ms, std::move(moves));
        EXPECT_TRUE(m_scale->onMouseDown({from.x, from.y}));
        return m_value->getValue();
    }

    ScriptHost host;
    Sends sends;
    Orvantide::IPtr<UDIBitmap> lit = plainBitmap(100, 100, kLit);
    std::optional<UIntValue> m_value;
    Orvantide::IPtr<UBitmapScale> m_scale;
};

TEST_F(ScaleDrags, HorizontalFollowsTheNearestStep)
{
    make(URect(0, 0, 100, 10), 0, 0, 10, 0);
    EXPECT_TRUE(m_scale->isInteractive());
    EXPECT_EQ(drag({50, 5}, {{10, {100, 5}}, {20, {-40, 5}}}), 0);
    EXPECT_EQ(sends.values, (std::vector<int32_t>{5, 10, 0}));
    struct Case {
        int32_t x;
        int32_t expect;
    } cases[] = {{0, 0}, {4, 0}, {6, 1}, {14, 1}, {16, 2}, {50, 5}, {94, 9}, {96, 10}, {100, 10}, {500, 10}};
    for (const Case& c : cases) {
        m_value->setValue(c.x < 50 ? 10 : 0);
        EXPECT_EQ(drag({c.x, 5}, {}, 1), c.expect) << "x " << c.x;
    }
}

TEST_F(ScaleDrags, VerticalCountsFromTheBottomUnlessReversed)
{
    struct Case {
        bool reversed;
        int32_t y;
        int32_t expect;
    } cases[] = {
        {false, 0, 10}, {false, 50, 5}, {false, 91, 0}, {false, 89, 1}, {false, 99, 0}, {false, -30, 10},
        {true, 0, 0}, {true, 49, 5}, {true, 99, 10}, {true, 150, 10},
    };
    for (const Case& c : cases) {
        make(URect(0, 0, 10, 100), UBitmapScale::kVertical, 0, 10, c.reversed ? 3 : 7);
        if (c.reversed)
            m_value->setMode(m_value->getMode() | 0x4);
        EXPECT_EQ(drag({5, c.y}, {}, 1), c.expect) << (c.reversed ? "reversed " : "") << "y " << c.y;
    }
}

TEST_F(ScaleDrags, ShiftMovesAtATenthMeasuredFromWhereItWasPressed)
{
    make(URect(0, 0, 100, 10), 0, 0, 100, 50);
    host.mods = UKeyCode::kShift;
    EXPECT_EQ(drag({50, 5}, {{10, {100, 5}}}), 55);
    EXPECT_EQ(drag({50, 5}, {{10, {0, 5}}}), 50) << "from 55: 55 + (0 - 55) / 10";
    host.mods = 0;
    EXPECT_EQ(drag({30, 5}, {}), 30);
    EXPECT_EQ(sends.values, (std::vector<int32_t>{55, 50, 30}));
}

TEST_F(ScaleDrags, ARangeWithAMinimumSetsValuesInsideIt)
{
    make(URect(0, 0, 100, 10), 0, -20, 20, 0);
    EXPECT_EQ(drag({0, 5}, {}), -20);
    EXPECT_EQ(drag({75, 5}, {}), 10);
    EXPECT_EQ(drag({100, 5}, {}), 20);
}

TEST_F(ScaleDrags, NothingMovesWithoutEditingRoomOrEnabledValue)
{
    struct Case {
        const char* what;
        URect frame;
        uint32_t options;
        bool enabled;
        bool editable;
    } cases[] = {
        {"empty frame, horizontal", URect(0, 0, 0, 0), 0, true, true},
        {"empty frame, vertical", URect(0, 0, 0, 0), UBitmapScale::kVertical, true, true},
        {"no height, vertical", URect(0, 0, 40, 0), UBitmapScale::kVertical, true, true},
        {"disabled", URect(0, 0, 100, 10), 0, false, true},
        {"not editable", URect(0, 0, 100, 10), 0, true, false},
    };
    for (const Case& c : cases) {
        make(c.frame, c.options, 0, 10, 3);
        m_value->setEnabled(c.enabled);
        if (!c.editable)
            m_scale = Orvantide::IPtr<UBitmapScale>::adopt(
                new UBitmapScale(c.frame, &*m_value, c.options, lit.get(), nullptr, UPoint(0, 0)));
        EXPECT_EQ(drag({50, 5}, {{5, {0, 0}}, {10, {100, 100}}}), 3) << c.what;
        (void)drawn(*m_scale);
    }
    EXPECT_TRUE(sends.values.empty());
}

TEST_F(ScaleDrags, TheWheelNeverChangesAScale)
{
    make(URect(0, 0, 100, 10), 0, 0, 10, 4);
    for (int32_t axis : {0, 1, 2}) {
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Axis", axis);
        wheel.setInt64Arg("Distance", 3);
        EXPECT_EQ(m_scale->notify(wheel), 1) << "axis " << axis;
    }
    EXPECT_EQ(m_value->getValue(), 4);
    EXPECT_TRUE(sends.values.empty());
}

TEST(BitmapScale, ForgetsASecondValueThatGoes)
{
    auto lit = plainBitmap(40, 10, kLit);
    UIntValue value(0, 10);
    auto second = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 10));
    second->setValue(5);
    auto scale = Orvantide::IPtr<UBitmapScale>::adopt(
        new UBitmapScale(URect(0, 0, 40, 10), &value, second.get(), 0, lit.get(), nullptr, UPoint(0, 0)));
    auto copy = Orvantide::IPtr<UBitmapScale>::adopt(static_cast<UBitmapScale*>(scale->clone()));
    EXPECT_EQ(copy->getSecondValue(), second.get());
    EXPECT_EQ(spanOf(drawn(*scale), kLit, false), (std::pair{20, 21}));
    second = nullptr;
    EXPECT_EQ(scale->getSecondValue(), nullptr);
    EXPECT_EQ(copy->getSecondValue(), nullptr);
    EXPECT_EQ(spanOf(drawn(*scale), kLit, false), (std::pair{-1, 0}));
}

} // namespace bitmapdisplays_test
