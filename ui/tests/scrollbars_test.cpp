// Scroll values and scroll bars: what the bar shows of a value, the scroll codes, the arrow, track
// and thumb gestures on the window system's clock, the wheel, mappers, auto-scroll pacing and bars
// given nonsensical values or frames.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "ui/control/uscrollbar.h"
#include "ui/control/uscrollvalue.h"
#include "ui/tests/scriptedviewhost.h"

namespace scrollbars_test {

using Orvantide::Point;

using BarHost = viewhostscript::ScriptedViewHost;

// A window root that keeps the names of the messages it is told.
class NoteWindow : public UView {
public:
    NoteWindow() : UView(URect(0, 0, 400, 400), nullptr) {}
    int32_t notify(FMessage& message) override
    {
        names.emplace_back(message.getName().getText());
        return 1;
    }
    std::vector<std::string> names;
};

// A bar that keeps every code with the position it left and the time.
class CodeBar : public UScrollBar {
public:
    CodeBar(const URect& frame, bool vertical, UValue* value, const BarHost& host)
        : UScrollBar(frame, vertical, value), m_host(host)
    {
    }
    void handleScroll(int32_t code) override
    {
        UScrollBar::handleScroll(code);
        codes.push_back(code);
        positions.push_back(getValue());
        times.push_back(m_host.now);
    }
    std::vector<int32_t> codes;
    std::vector<int32_t> positions;
    std::vector<int64_t> times;

private:
    const BarHost& m_host;
};

// The value's target: each send's value.
class SendLog : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == 1)
            values.push_back(static_cast<UValue*>(sender)->getValue());
    }
    std::vector<int32_t> values;
};

// Snaps to multiples of 10.
class TenGrid : public IScrollPositionMapper {
public:
    int32_t map(int32_t position, int32_t mode) override
    {
        const int32_t floor = position >= 0 ? position / 10 * 10 : -((-position + 9) / 10 * 10);
        switch (mode) {
        case kSnap: return position - floor >= 5 ? floor + 10 : floor;
        case kPrevious: return (position == floor) ? floor - 10 : floor;
        default: return floor + 10;
        }
    }
};

Orvantide::IPtr<UScrollValue> makeValue(int32_t minimum, int32_t maximum, int32_t visible, int32_t line = 1,
                                         int32_t page = 20)
{
    auto value = Orvantide::IPtr<UScrollValue>::adopt(new UScrollValue);
    value->setMin(minimum);
    value->setMax(maximum);
    value->setVisible(visible);
    value->setLineStep(line);
    value->setPageStep(page);
    return value;
}

class ScrollBars : public ::testing::Test {
protected:
    // A vertical bar 18 x 200 at the window's origin: arrows 0..18 and 182..200, track 18..182.
    CodeBar& make(UValue* value, bool vertical = true, URect frame = URect(0, 0, 18, 200))
    {
        value->setTarget(&sends, 1, false);
        m_bar = new CodeBar(frame, vertical, value, host);
        EXPECT_TRUE(window.addView(m_bar));
        host.window = &window;
        return *m_bar;
    }
    bool click(Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {})
    {
        host.press(at, ms, std::move(moves));
        return m_bar->onMouseDown(platform::Point{at.x, at.y});
    }

    BarHost host;
    NoteWindow window;
    SendLog sends;
    CodeBar* m_bar = nullptr;
};

TEST(ScrollValues, StepsVisibleSizeAndMapper)
{
    auto value = makeValue(0, 100, -1);
    EXPECT_EQ(value->getVisible(), -1);
    value->setLineStep(0);
    value->setPageStep(-4);
    EXPECT_EQ(value->getLineStep(), 1);
    EXPECT_EQ(value->getPageStep(), 1);

    TenGrid grid;
    value->setMapper(&grid);
    value->setValue(13);
    EXPECT_EQ(value->getValue(), 10);
    EXPECT_EQ(value->getLineStep(), 20) << "from the previous mapped position 0 to the next 20";
    value->setValue(17);
    EXPECT_EQ(value->getValue(), 20);
}

TEST(ScrollValues, AutoScrollIsPacedByDepth)
{
    BarHost host;
    UScrollValue value;
    EXPECT_TRUE(value.mayAutoScroll(1.0f));
    EXPECT_EQ(value.getAutoScrollDelay(), 50);
    host.now += 30;
    EXPECT_FALSE(value.mayAutoScroll(1.0f)) << "within 50 ms of the last step";
    host.now += 21;
    EXPECT_TRUE(value.mayAutoScroll(-3.0f)) << "depth clamped to 0";
    EXPECT_EQ(value.getAutoScrollDelay(), 500);
    host.now += 499;
    EXPECT_FALSE(value.mayAutoScroll(0.5f));
    host.now += 2;
    EXPECT_TRUE(value.mayAutoScroll(0.5f));
    EXPECT_EQ(value.getAutoScrollDelay(), 275);
}

TEST_F(ScrollBars, ShowsRangeVisibleSizeAndThumb)
{
    struct Case {
        int32_t min, max, visible;
        int32_t infoMax, page;
        bool enabled;
    };
    const Case cases[] = {
        {0, 100, 20, 119, 20, true},
        {0, 0, 20, 19, 20, false},
        {0, 100, 0, 100, 1, true},
        {0, 100, -7, 100, 1, true},
        {5, 3, 10, 12, 10, false}, // a maximum below the minimum collapses the range to 3..3
    };
    for (const Case& c : cases) {
        auto value = makeValue(c.min, c.max, c.visible);
        UScrollBar bar(URect(0, 0, 18, 200), true, value.get());
        const UScrollBar::Info info = bar.getInfo();
        EXPECT_EQ(info.max, c.infoMax) << c.min << ".." << c.max << " visible " << c.visible;
        EXPECT_EQ(info.page, c.page);
        EXPECT_EQ(info.enabled, c.enabled);
        EXPECT_EQ(bar.getThumbRect().isEmpty(), !c.enabled) << "greyed bars show no thumb";
        if (c.enabled) {
            EXPECT_GE(bar.getThumbRect().getHeight(), UScrollBar::kMinThumb);
        }
    }
}

TEST_F(ScrollBars, ThicknessComesFromTheScheme)
{
    UScrollBar vertical(URect(10, 10, 300, 300), true);
    UScrollBar horizontal(URect(10, 10, 300, 300), false);
    EXPECT_EQ(vertical.getFrame(), URect(10, 10, 28, 300));
    EXPECT_EQ(horizontal.getFrame(), URect(10, 10, 300, 28));
    EXPECT_TRUE(vertical.getValueObject()->isA("UScrollValue")) << "a bar without a value makes its own";
    EXPECT_TRUE(vertical.isA("UDialogControl"));
    // 100 units with 20 visible: the thumb is a sixth of the 164-pixel track.
    auto value = makeValue(0, 100, 20);
    UScrollBar bar(URect(0, 0, 18, 200), true, value.get());
    EXPECT_EQ(bar.getThumbRect(), URect(0, 18, 18, 45));
    value->setValue(100);
    EXPECT_EQ(bar.getThumbRect(), URect(0, 155, 18, 182));
    EXPECT_EQ(bar.positionForThumb(155), 100);
    EXPECT_EQ(bar.positionForThumb(18), 0);
}

TEST_F(ScrollBars, CodesMoveTheValueWithinItsRange)
{
    struct Case {
        int32_t start, code, expected;
    };
    const Case cases[] = {
        {50, UScrollBar::kLineUp, 49},   {50, UScrollBar::kLineDown, 51}, {50, UScrollBar::kPageUp, 30},
        {50, UScrollBar::kPageDown, 70}, {90, UScrollBar::kPageDown, 100}, {0, UScrollBar::kLineUp, 0},
        {50, UScrollBar::kTop, 0},       {50, UScrollBar::kBottom, 100},  {50, 42, 50},
    };
    for (const Case& c : cases) {
        auto value = makeValue(0, 100, 20);
        value->setValue(c.start);
        UScrollBar& bar = make(value.get());
        sends.values.clear();
        bar.handleScroll(c.code);
        EXPECT_EQ(value->getValue(), c.expected) << "code " << c.code << " from " << c.start;
        EXPECT_EQ(sends.values.size(), c.expected == c.start ? 0u : 1u) << "only a change reaches the target";
        bar.handleScroll(UScrollBar::kEndScroll);
        (void)window.removeView(&bar);
        bar.releaseReference();
    }
}

TEST_F(ScrollBars, GestureIsAnnouncedToTheWindow)
{
    auto value = makeValue(0, 100, 20);
    UScrollBar& bar = make(value.get());
    bar.handleScroll(UScrollBar::kLineDown);
    bar.handleScroll(UScrollBar::kLineDown);
    EXPECT_TRUE(bar.isScrolling());
    bar.handleScroll(UScrollBar::kEndScroll);
    EXPECT_FALSE(bar.isScrolling());
    EXPECT_EQ(window.names, (std::vector<std::string>{"VerticalScroll", "ScrollDone"}));
    EXPECT_EQ(value->getValue(), 2);
}

TEST_F(ScrollBars, ArrowRepeatsAfterDelayThenAtInterval)
{
    auto value = makeValue(0, 100, 20);
    CodeBar& bar = make(value.get());
    const int64_t t0 = host.now;
    EXPECT_TRUE(click({9, 190}, 470));
    EXPECT_EQ(bar.codes, (std::vector<int32_t>{1, 1, 1, 8}));
    ASSERT_EQ(bar.times.size(), 4u);
    EXPECT_EQ(bar.times[0] - t0, 0);
    EXPECT_EQ(bar.times[1] - t0, 400);
    EXPECT_EQ(bar.times[2] - t0, 450);
    EXPECT_EQ(value->getValue(), 3);
    EXPECT_EQ(bar.pressedPart(), UScrollBar::kNone) << "the arrow comes up on release";
}

TEST_F(ScrollBars, ArrowStopsRepeatingOffTheArrow)
{
    auto value = makeValue(0, 100, 20);
    CodeBar& bar = make(value.get());
    EXPECT_TRUE(click({9, 5}, 600, {{10, Point{9, 100}}}));
    EXPECT_EQ(value->getValue(), 0) << "line up at 0 stays";
    value->setValue(50);
    bar.codes.clear();
    EXPECT_TRUE(click({9, 5}, 600, {{10, Point{9, 100}}}));
    EXPECT_EQ(bar.codes, (std::vector<int32_t>{0, 8}));
    EXPECT_EQ(value->getValue(), 49);
}

TEST_F(ScrollBars, TrackPagesUntilTheThumbReachesThePointer)
{
    auto value = makeValue(0, 100, 20);
    CodeBar& bar = make(value.get());
    EXPECT_TRUE(click({9, 150}, 1000));
    EXPECT_EQ(bar.codes, (std::vector<int32_t>{3, 3, 3, 3, 8}));
    EXPECT_EQ(value->getValue(), 80);
    EXPECT_TRUE(bar.getThumbRect().pointInside({9, 150}));

    bar.codes.clear();
    EXPECT_TRUE(click({9, 20}, 1000));
    EXPECT_EQ(bar.codes.front(), 2);
    EXPECT_EQ(bar.codes.back(), 8);
    EXPECT_TRUE(bar.getThumbRect().pointInside({9, 20}) || value->getValue() == 0);
}

TEST_F(ScrollBars, ThumbTracksSnapsBackAndSettles)
{
    auto value = makeValue(0, 100, 20);
    CodeBar& bar = make(value.get());
    // Grabbed 12 pixels into the thumb; dragged, pulled far to the side, brought back, released.
    EXPECT_TRUE(click({9, 30}, 40, {{10, Point{9, 98}}, {20, Point{100, 98}}, {30, Point{9, 98}}}));
    EXPECT_EQ(bar.codes, (std::vector<int32_t>{5, 5, 5, 4, 8}));
    EXPECT_EQ(bar.positions, (std::vector<int32_t>{50, 0, 50, 50, 50}));
    EXPECT_EQ(value->getValue(), 50);

    // Released while far away: the value stays where the gesture began.
    value->setValue(20);
    bar.codes.clear();
    bar.positions.clear();
    const URect thumb = bar.getThumbRect();
    EXPECT_TRUE(click({9, thumb.top + 2}, 30, {{10, Point{9, 150}}, {20, Point{-80, 150}}}));
    EXPECT_EQ(bar.codes.back(), 8);
    EXPECT_EQ(value->getValue(), 20);
}

TEST_F(ScrollBars, GreyedBarIgnoresClicks)
{
    auto value = makeValue(0, 0, 20);
    CodeBar& bar = make(value.get());
    EXPECT_TRUE(click({9, 190}, 500));
    EXPECT_TRUE(click({9, 100}, 500));
    EXPECT_TRUE(bar.codes.empty());
    EXPECT_TRUE(sends.values.empty());
}

TEST_F(ScrollBars, WheelStepsSmallRangesAndMovesLargeOnesByHundredths)
{
    struct Case {
        bool vertical;
        int32_t max, start, axis, distance, mode;
        int32_t expected;
    };
    const Case cases[] = {
        {true, 1000, 500, 1, 1, 2, 490},   // a vertical bar moves against the distance
        {true, 1000, 500, 1, -3, 2, 530},
        {true, 100, 50, 1, 4, 2, 49},      // a small range steps by exactly one
        {false, 100, 50, 2, 4, 2, 51},
        {false, 1000, 500, 2, 2, 2, 520},
        {false, 1000, 500, 2, 2, 4, 480},  // reversed parameters turn it round
        {true, 1000, 500, 2, 1, 2, 500},   // the other axis is left alone
        {false, 1000, 500, 1, 1, 2, 500},
        {true, 1000, 500, 1, 1, 1, 500},   // a two-state value ignores the wheel
        {true, 1000, 5, 1, 100, 2, 0},     // clamped
    };
    for (const Case& c : cases) {
        auto value = makeValue(0, c.max, 20);
        value->setValue(c.start);
        value->setMode(c.mode);
        UScrollBar bar(URect(0, 0, 200, 200), c.vertical, value.get());
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Axis", c.axis);
        wheel.setInt64Arg("Distance", c.distance);
        EXPECT_EQ(bar.notify(wheel), 1);
        EXPECT_EQ(value->getValue(), c.expected) << (c.vertical ? "vertical" : "horizontal") << " max " << c.max
                                                 << " axis " << c.axis << " distance " << c.distance;
    }
}

TEST_F(ScrollBars, ForeignValueUsesDefaultSteps)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(50);
    UScrollBar& bar = make(value.get());
    EXPECT_EQ(bar.getInfo().page, 1);
    bar.handleScroll(UScrollBar::kPageDown);
    EXPECT_EQ(value->getValue(), 55);
    bar.handleScroll(UScrollBar::kLineUp);
    EXPECT_EQ(value->getValue(), 54);
}

TEST_F(ScrollBars, BarsSmallerThanTheirPartsSurviveInput)
{
    const URect frames[] = {URect(0, 0, 18, 30), URect(0, 0, 18, 10), URect(0, 0, 18, 0), URect(0, 0, 0, 0)};
    for (const URect& frame : frames) {
        auto value = makeValue(0, 1000, 20);
        value->setValue(500);
        CodeBar& bar = make(value.get(), true, frame);
        for (const Point at : {Point{5, 2}, Point{5, 8}, Point{5, 15}, Point{5, 29}})
            EXPECT_TRUE(click(at, 600, {{10, Point{5, 200}}, {20, Point{5, -200}}}));
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Axis", 1);
        wheel.setInt64Arg("Distance", 1);
        EXPECT_EQ(bar.notify(wheel), 1);
        const int32_t v = value->getValue();
        EXPECT_TRUE(v >= 0 && v <= 1000);
        EXPECT_TRUE(bar.getThumbRect().isEmpty() || bar.getThumbRect().getHeight() >= UScrollBar::kMinThumb);
        (void)window.removeView(&bar);
        bar.releaseReference();
    }
}

} // namespace scrollbars_test
