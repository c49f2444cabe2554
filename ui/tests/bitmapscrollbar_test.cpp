// The skinned scroll bar: geometry from its bitmaps, the thumb computation, the press loop on the
// window system's clock (arrows, paging that turns into a drag), the wheel and the window messages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/message/fmessage.h"
#include "ui/composite/ubitmapscrollbar.h"
#include "ui/control/uscrollvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/tests/scriptedviewhost.h"

namespace bitmapscrollbar_test {

using Orvantide::Point;

// Vertical arrows 16 x 32 (thickness 16, arrow 16), horizontal arrows 32 x 16, track and middle
// pieces 16 x 8, thumb caps 16 x 4, end caps 16 x 3.
Orvantide::IPtr<UBitmapCollection> makeBitmaps(int32_t count)
{
    auto bitmaps = Orvantide::IPtr<UBitmapCollection>::adopt(new UBitmapCollection);
    for (int32_t i = 0; i < count; ++i) {
        UPoint size(16, 8);
        if (i == 0 || i == 1)
            size = UPoint(16, 32);
        else if (i == 6 || i == 7)
            size = UPoint(32, 16);
        else if (i == 4 || i == 5 || i == 10 || i == 11)
            size = UPoint(16, 4);
        else if (i >= 12)
            size = UPoint(16, 3);
        EXPECT_TRUE(bitmaps->add(new UBitmap(size)));
    }
    return bitmaps;
}

Orvantide::IPtr<UScrollValue> makeValue(int32_t minimum, int32_t maximum, int32_t visible, int32_t page = 20)
{
    auto value = Orvantide::IPtr<UScrollValue>::adopt(new UScrollValue);
    value->setMin(minimum);
    value->setMax(maximum);
    value->setVisible(visible);
    value->setLineStep(1);
    value->setPageStep(page);
    return value;
}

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

// The value's target: each send's value and time.
class SendLog : public CmObject {
public:
    explicit SendLog(const viewhostscript::ScriptedViewHost& host) : m_host(host) {}
    void update(CmObject* sender, int32_t message) override
    {
        if (message == 1) {
            values.push_back(static_cast<UValue*>(sender)->getValue());
            times.push_back(m_host.now);
        }
    }
    std::vector<int32_t> values;
    std::vector<int64_t> times;

private:
    const viewhostscript::ScriptedViewHost& m_host;
};

// Keeps every bitmap drawing call: which bitmap (by its index in the collection), from where, to where.
class RecordingPort : public UDrawPort {
public:
    RecordingPort(platform::Surface& surface, const UBitmapCollection& bitmaps) : UDrawPort(surface), m_bitmaps(bitmaps) {}
    struct Call {
        int32_t index;
        URect source;
        URect target;
    };
    void drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t) override
    {
        calls.push_back({indexOf(bitmap), toRect(source), toRect(rect)});
    }
    void drawBitmapAt(UBitmap* bitmap, platform::Point point, int32_t) override
    {
        calls.push_back({indexOf(bitmap), bitmap->getRect(),
                         URect(point.x, point.y, point.x + bitmap->getWidth(), point.y + bitmap->getHeight())});
    }
    std::vector<Call> of(int32_t index) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.index == index)
                found.push_back(call);
        return found;
    }
    std::vector<Call> calls;

private:
    static URect toRect(const platform::Rect& r) { return URect(r.x, r.y, r.x + r.width, r.y + r.height); }
    int32_t indexOf(UBitmap* bitmap) const
    {
        for (int32_t i = 0; i < m_bitmaps.count(); ++i)
            if (m_bitmaps.at(i) == bitmap)
                return i;
        return -1;
    }
    const UBitmapCollection& m_bitmaps;
};

class BitmapScrollBars : public ::testing::Test {
protected:
    UBitmapScrollBar& make(UValue* value, URect frame = URect(0, 0, 30, 200), uint32_t style = UBitmapScrollBar::kVertical,
                           int32_t count = 12)
    {
        value->setTarget(&sends, 1, false);
        auto bitmaps = makeBitmaps(count);
        m_bar = new UBitmapScrollBar(frame, bitmaps.get(), style, value, true, 2, UBitmap::kModeNormal);
        EXPECT_TRUE(window.addView(m_bar));
        host.window = &window;
        return *m_bar;
    }
    bool press(Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {})
    {
        host.press(at, ms, std::move(moves));
        return m_bar->onMouseDown(platform::Point{at.x, at.y});
    }

    viewhostscript::ScriptedViewHost host;
    NoteWindow window;
    SendLog sends{host};
    UBitmapScrollBar* m_bar = nullptr;
};

TEST_F(BitmapScrollBars, GeometryComesFromTheBitmapsAndEndCapsNeedAllSixteen)
{
    auto value = makeValue(0, 1000, 100);
    UBitmapScrollBar& bar = make(value.get());
    EXPECT_EQ(bar.getFrame().getWidth(), 16);
    EXPECT_EQ(bar.getArrowSize(), 16);
    EXPECT_EQ(bar.getTrackLength(), 200 - 32);
    EXPECT_EQ(bar.getLineStep(), 1000 / 168);
    EXPECT_EQ(bar.getPageStep(), 5 * (1000 / 168));
    EXPECT_EQ(bar.getStyle() & UBitmapScrollBar::kEndCaps, 0u);

    struct Case {
        int32_t count;
        bool usable;
        bool caps;
    };
    for (const Case& c : {Case{0, false, false}, Case{11, false, false}, Case{12, true, false}, Case{13, true, false},
                          Case{15, true, false}, Case{16, true, true}}) {
        auto bitmaps = makeBitmaps(c.count);
        EXPECT_EQ(UBitmapScrollBar::isUsableCollection(bitmaps.get()), c.usable) << c.count;
        auto horizontal = Orvantide::IPtr<UBitmapScrollBar>::adopt(
            new UBitmapScrollBar(URect(0, 0, 200, 40), bitmaps.get(), UBitmapScrollBar::kEndCaps, nullptr, false, 0, 4));
        EXPECT_EQ((horizontal->getStyle() & UBitmapScrollBar::kEndCaps) != 0, c.caps) << c.count;
        // Drawing a collection of any size reads no bitmap it lacks.
        platform::Surface surface(200, 40);
        UDrawPort port(surface);
        horizontal->draw(port, platform::Rect{0, 0, 200, 40});
    }
    EXPECT_EQ(UBitmapScrollBar::isUsableCollection(nullptr), false);
}

TEST_F(BitmapScrollBars, ThumbTable)
{
    struct Case {
        int32_t maximum;
        int32_t visible;
        int32_t value;
        int32_t height;
        bool noThumb;
        int32_t thumbLength;
        int32_t thumbTop;
    };
    // Track 168 (200 - 2 x 16); the least thumb is the caps (4 + 4) plus the middle 2.
    const Case cases[] = {
        {0, 100, 0, 200, true, 168, 0},        // range 0: the whole track, no thumb
        {100, 100, 50, 200, false, 84, 58},    // half visible, in the middle: 16 + 42
        {100, 100, 100, 200, false, 84, 100},  // at the end: 16 + 84
        {1000, -1, 0, 200, false, 10, 16},     // visible unset: the least thumb
        {100, 1, 0, 200, false, 10, 16},       // tiny share: the least thumb
        {100, 100, 0, 40, true, 8, 0},         // track 8 has no room for a thumb of 10
        {100, 100, 0, 25, true, -6, 0},        // shorter than both arrows: collapsed
    };
    for (const Case& c : cases) {
        auto value = makeValue(0, c.maximum, c.visible);
        value->setValue(c.value);
        UBitmapScrollBar& bar = make(value.get(), URect(0, 0, 16, c.height));
        platform::Surface surface(16, 200);
        UDrawPort port(surface);
        bar.draw(port, platform::Rect{0, 0, 16, c.height});
        const URect thumb = bar.computeThumb();
        EXPECT_EQ(bar.hasNoThumb(), c.noThumb) << c.maximum << " " << c.visible << " " << c.height;
        EXPECT_EQ(bar.getThumbLength(), c.thumbLength) << c.maximum << " " << c.visible << " " << c.height;
        EXPECT_EQ(thumb.top, c.thumbTop) << c.maximum << " " << c.visible << " " << c.height;
        EXPECT_EQ(bar.isCollapsed(), c.height < 32);
    }
}

TEST_F(BitmapScrollBars, ArrowRepeatsAt500ThenEvery20AndTellsTheWindow)
{
    auto value = makeValue(0, 1000, 100);
    UBitmapScrollBar& bar = make(value.get());
    const int64_t t0 = host.now;
    EXPECT_TRUE(press({8, 190}, 565));
    EXPECT_EQ(sends.times, (std::vector<int64_t>{t0, t0 + 500, t0 + 520, t0 + 540, t0 + 560}));
    // The line step is the range over the track (1000 / 168) until the value announces its own.
    const int32_t line = bar.getLineStep();
    EXPECT_EQ(line, 5);
    EXPECT_EQ(sends.values, (std::vector<int32_t>{line, 2 * line, 3 * line, 4 * line, 5 * line}));
    EXPECT_EQ(window.names, (std::vector<std::string>{"VerticalScroll", "ScrollDone"}));
    EXPECT_EQ(bar.getPressedPart(), UBitmapScrollBar::kNone);

    // The first arrow steps back; at the minimum nothing more is sent.
    sends.values.clear();
    EXPECT_TRUE(press({8, 4}, 2000));
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(sends.values, (std::vector<int32_t>{4 * line, 3 * line, 2 * line, line, 0}));

    // Once the scroll value is heard, its own line step rules.
    bar.update(value.get(), 1);
    sends.values.clear();
    EXPECT_TRUE(press({8, 190}, 10));
    EXPECT_EQ(sends.values, (std::vector<int32_t>{1}));
}

TEST_F(BitmapScrollBars, PagingStopsUnderThePointerAndContinuesAsADrag)
{
    auto value = makeValue(0, 1000, 100, 100);
    UBitmapScrollBar& bar = make(value.get());
    bar.update(value.get(), 1);
    ASSERT_EQ(bar.getPageStep(), 100);
    // Held long enough to page to the end, had it not stopped at the pointer.
    EXPECT_TRUE(press({8, 150}, 3000));
    EXPECT_LT(value->getValue(), 1000);
    EXPECT_GT(value->getValue(), 700);
    const URect thumb = bar.computeThumb();
    EXPECT_LE(thumb.top, 150);
    EXPECT_GT(thumb.bottom, 150);
    EXPECT_EQ(window.names.back(), "ScrollDone");
}

TEST_F(BitmapScrollBars, ThumbDragFollowsThePointerAndNoThumbDragsToTheMinimum)
{
    auto value = makeValue(0, 100, 100);
    UBitmapScrollBar& bar = make(value.get());
    ASSERT_EQ(bar.computeThumb().top, 16);
    // Grabbed 4 px into the thumb, moved 42 px down: half of the 84 px of play.
    EXPECT_TRUE(press({8, 20}, 50, {{10, {8, 62}}}));
    EXPECT_EQ(value->getValue(), 50);

    auto flat = makeValue(0, 0, 100);
    UBitmapScrollBar& still = make(flat.get());
    EXPECT_TRUE(press({8, 100}, 20));
    EXPECT_EQ(flat->getValue(), 0);
    EXPECT_TRUE(still.hasNoThumb());
}

TEST_F(BitmapScrollBars, WheelMovesAPercentOrOneStep)
{
    struct Case {
        int32_t maximum;
        uint32_t modifiers;
        int32_t distance;
        int32_t expected;
    };
    // Vertical: a positive distance scrolls back. 1 % of 1000 is 10, 0.2 % is 2.
    for (const Case& c : {Case{1000, 0, 1, 490}, Case{1000, 1, 1, 498}, Case{1000, 0, -1, 510}, Case{149, 0, 1, 69}}) {
        auto value = makeValue(0, c.maximum, 10);
        value->setValue(c.maximum == 149 ? 70 : 500);
        UBitmapScrollBar& bar = make(value.get());
        host.mods = c.modifiers;
        FMessage wheel("Wheel");
        wheel.setInt64Arg("Distance", c.distance);
        EXPECT_EQ(bar.notify(wheel), 1);
        EXPECT_EQ(value->getValue(), c.expected) << c.maximum << " " << c.modifiers;
    }
    host.mods = 0;
    // A range of 150 takes the percentage path: more than one step, less than two.
    auto value = makeValue(0, 150, 10);
    value->setValue(100);
    UBitmapScrollBar& bar = make(value.get());
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", 1);
    (void)bar.notify(wheel);
    EXPECT_GE(100 - value->getValue(), 1);
    EXPECT_LE(100 - value->getValue(), 2);
    value->setEnabled(false);
    const int32_t before = value->getValue();
    EXPECT_EQ(bar.notify(wheel), 1);
    EXPECT_EQ(value->getValue(), before);
}

TEST_F(BitmapScrollBars, DrawsTrackThumbArrowsAndEndCapsFromTheirBitmaps)
{
    auto bitmaps = makeBitmaps(16);
    auto value = makeValue(0, 100, 100);
    value->setValue(50);
    auto bar = Orvantide::IPtr<UBitmapScrollBar>::adopt(
        new UBitmapScrollBar(URect(0, 0, 16, 200), bitmaps.get(), UBitmapScrollBar::kVertical, value.get(), false, 2, 4));
    platform::Surface surface(16, 200);
    RecordingPort port(surface, *bitmaps);
    bar->draw(port, platform::Rect{0, 0, 16, 200});
    // Thumb 84 px at 58 (see the thumb table); track 16..185 inset by the 3-px end caps: 19..182.
    const URect thumb(0, 58, 16, 142);
    ASSERT_EQ(bar->computeThumb(), thumb);
    ASSERT_EQ(port.of(12).size(), 2u);
    EXPECT_EQ(port.of(12).front().target, URect(0, 16, 16, 19));
    EXPECT_EQ(port.of(13).front().target, URect(0, 181, 16, 184));
    // The track above the thumb in whole 8-px tiles, the last piece cut from the tile's top rows.
    std::vector<URect> above;
    std::vector<URect> below;
    for (const auto& call : port.of(2))
        (call.target.bottom <= thumb.top ? above : below).push_back(call.target);
    ASSERT_FALSE(above.empty());
    EXPECT_EQ(above.front(), URect(0, 19, 16, 27));
    EXPECT_EQ(above.back().bottom, thumb.top);
    EXPECT_EQ(port.of(2)[above.size() - 1].source, URect(0, 0, 16, above.back().getHeight()));
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(below.front().top, thumb.bottom);
    EXPECT_EQ(below.back().bottom, 182);
    // Caps at both ends of the thumb, its middle tiled between them.
    EXPECT_EQ(port.of(4).front().target, URect(0, 58, 16, 62));
    EXPECT_EQ(port.of(5).front().target, URect(0, 138, 16, 142));
    EXPECT_EQ(port.of(3).front().target.top, 62);
    EXPECT_EQ(port.of(3).back().target.bottom, 138);
    // Arrows from the top (normal) halves of their bitmaps.
    EXPECT_EQ(port.of(0).front().source, URect(0, 0, 16, 16));
    EXPECT_EQ(port.of(0).front().target, URect(0, 0, 16, 16));
    EXPECT_EQ(port.of(1).front().target, URect(0, 184, 16, 200));

    // Without a thumb (range 0) the track is drawn whole and no thumb bitmap is used.
    auto flat = makeValue(0, 0, 100);
    bar->setValueObject(flat.get());
    port.calls.clear();
    bar->draw(port, platform::Rect{0, 0, 16, 200});
    EXPECT_TRUE(port.of(3).empty());
    EXPECT_TRUE(port.of(4).empty());
    EXPECT_EQ(port.of(2).back().target.bottom, 182);
}

TEST_F(BitmapScrollBars, CopiesHoldTheirOwnReferenceToTheBitmaps)
{
    auto bitmaps = makeBitmaps(12);
    const int32_t before = bitmaps->getRefCount();
    {
        auto bar = Orvantide::IPtr<UBitmapScrollBar>::adopt(
            new UBitmapScrollBar(URect(0, 0, 16, 100), bitmaps.get(), UBitmapScrollBar::kVertical, nullptr, true, 0, 4));
        auto copy = Orvantide::IPtr<CmObject>::adopt(bar->clone());
        EXPECT_EQ(bitmaps->getRefCount(), before + 2);
        EXPECT_TRUE(bar->getValueObject()->isA("UScrollValue"));
    }
    EXPECT_EQ(bitmaps->getRefCount(), before);
}

} // namespace bitmapscrollbar_test
