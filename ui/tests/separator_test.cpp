// The splitter bar: its thickness from the gap between its views, drags with their limits (live,
// with a feedback rectangle, linked), the double-click reset, the stored position and the
// corrections after the parent changed size.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "platform/draw.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/view/useparatorview.h"
#include "ui/view/uview.h"

namespace separator_test {

namespace {

using Orvantide::Point;

// One window with a back buffer of its own, painting at once; the test may look before each step.
class DragHost : public viewhostscript::ScriptedViewHost {
public:
    DragHost() { canPaint = true; }

    bool trackingStep() override
    {
        if (beforeStep)
            beforeStep(static_cast<size_t>(now - m_pressedAt));
        return ScriptedViewHost::trackingStep();
    }
    platform::Surface* windowBuffer(UView* view) override { return view == window ? &buffer : nullptr; }
    void presentWindow(UView*, const Orvantide::Rect&) override { ++presents; }
    bool isDoubleClick() override { return doubleClick; }
    void setCursor(UView*, UCursor* shown) override { cursor = shown; }

    // The mouse visits the positions (window coordinates) one per tracking step, then is released.
    void drag(const std::vector<Point>& positions)
    {
        std::vector<std::pair<int64_t, Point>> moves;
        for (size_t i = 0; i < positions.size(); ++i)
            moves.emplace_back(static_cast<int64_t>(i + 1), positions[i]);
        press({}, static_cast<int64_t>(positions.size()), std::move(moves));
        m_pressedAt = now;
    }

    platform::Surface buffer{300, 300};
    std::function<void(size_t)> beforeStep; // positions [0, step) are handled
    bool doubleClick = false;
    UCursor* cursor = nullptr;
    int32_t presents = 0;

private:
    int64_t m_pressedAt = 0;
};

// The window root: keeps the messages it is told and answers "Reset Position" as asked.
class NoteWindow : public UView {
public:
    NoteWindow() : UView(URect(0, 0, 300, 300), nullptr) {}
    int32_t notify(FMessage& message) override
    {
        names.emplace_back(message.getName().getText());
        if (message.hasName("Reset Position")) {
            separatorArgument = message.getObjectArg("Separator");
            return resetAnswer;
        }
        return 0;
    }
    std::vector<std::string> names;
    CmObject* separatorArgument = nullptr;
    int32_t resetAnswer = 0;
};

// Counts the frames it is given.
class CountingView : public UView {
public:
    explicit CountingView(const URect& frame) : UView(frame, nullptr) {}
    bool setFrame(const URect& frame, bool redraw) override
    {
        if (!frame.equals(getFrame()))
            ++frames;
        return UView::setFrame(frame, redraw);
    }
    using UView::setFrame;
    int32_t frames = 0;
};

// A 300 x 300 window split by a bar between `first` and `second`; the buffer holds a pattern.
class SeparatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.window = &window;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 300; ++x)
                host.buffer.data()[y * 300 + x] = platform::rgb(uint8_t(x), uint8_t(y), 90);
    }

    // The views span the window across the bar, meeting at 100.
    USeparatorView* split(uint32_t options)
    {
        const bool horizontal = options & USeparatorView::kHorizontal;
        first = new CountingView(horizontal ? URect(0, 0, 300, 100) : URect(0, 0, 100, 300));
        second = new CountingView(horizontal ? URect(0, 100, 300, 300) : URect(100, 0, 300, 300));
        (void)window.addView(first);
        (void)window.addView(second);
        bar = new USeparatorView(first, second, options);
        (void)window.addView(bar);
        first->frames = second->frames = 0;
        return bar;
    }

    bool bufferUnchanged(const platform::Surface& before) const
    {
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 300; ++x)
                if (host.buffer.pixel(x, y) != before.pixel(x, y))
                    return false;
        return true;
    }

    DragHost host;
    NoteWindow window;
    CountingView* first = nullptr;
    CountingView* second = nullptr;
    USeparatorView* bar = nullptr;
};

} // namespace

TEST(SeparatorBar, TakesItsThicknessFromTheGapOrItsBitmap)
{
    struct Case {
        const char* name;
        int32_t secondTop; // the first view spans 0..100
        uint32_t options;
        int32_t bitmapHeight; // 0: none
        int32_t firstBottom;
        int32_t barHeight;
    };
    const Case cases[] = {
        {"touching: 2 from each side", 100, 0, 0, 98, 4},
        {"overlapping by 10: 5 and 2 more each", 90, 0, 0, 93, 4},
        {"thin", 100, USeparatorView::kThin, 0, 99, 2},
        {"second keeps its frame", 100, USeparatorView::kSecondKeepsFrame, 0, 95, 5},
        {"wide gap", 120, 0, 0, 100, 20},
        {"bitmap shares its height", 100, 0, 8, 96, 8},
        {"bitmap narrower than the gap", 110, 0, 8, 101, 8},
        {"bitmap taken by the second view", 100, USeparatorView::kFirstKeepsFrame, 8, 100, 8},
    };
    for (const Case& c : cases) {
        UView parent(URect(0, 0, 300, 400), nullptr);
        auto* a = new UView(URect(0, 0, 300, 100), nullptr);
        auto* b = new UView(URect(10, c.secondTop, 280, 400), nullptr);
        (void)parent.addView(a);
        (void)parent.addView(b);
        auto bitmap = Orvantide::IPtr<UBitmap>::adopt(c.bitmapHeight ? new UBitmap(UPoint(20, c.bitmapHeight)) : nullptr);
        auto* bar = new USeparatorView(a, b, USeparatorView::kHorizontal | c.options, bitmap.get());
        (void)parent.addView(bar);
        EXPECT_EQ(a->getFrame().bottom, c.firstBottom) << c.name;
        EXPECT_EQ(bar->getFrame(), URect(10, c.firstBottom, 280, c.firstBottom + c.barHeight)) << c.name;
        EXPECT_EQ(b->getFrame().top, bar->getFrame().bottom) << c.name;
        EXPECT_EQ(a->getAutosizeFlags(), 0x700u) << c.name;
        EXPECT_EQ(b->getAutosizeFlags(), 0xf00u) << c.name;
        EXPECT_EQ(bar->getFlags() & (UView::kResizeAlways | UView::kStoreState),
                  uint32_t(UView::kResizeAlways | UView::kStoreState))
            << c.name;
    }
}

TEST_F(SeparatorTest, LiveDragFollowsTheMouseAndStopsAtTheMinimums)
{
    split(USeparatorView::kHorizontal | USeparatorView::kLiveDrag);
    ASSERT_EQ(bar->getPosition(), 98);
    int32_t followed = -1;
    uint32_t optionsDuring = 0;
    host.beforeStep = [&](size_t step) {
        if (step == 1) {
            followed = first->getFrame().bottom;
            optionsDuring = bar->getOptions();
        }
    };
    // Grabbed 2 pixels into the bar.
    host.drag({{10, 152}, {10, 5}, {10, 400}});
    EXPECT_TRUE(bar->onMouseDown({10, 2}));
    EXPECT_EQ(followed, 150) << "live: the views follow at once";
    EXPECT_TRUE(optionsDuring & USeparatorView::kDragging);
    EXPECT_FALSE(bar->getOptions() & USeparatorView::kDragging);
    EXPECT_EQ(bar->getPosition(), 300 - 35) << "the second view's far edge less 35";
    EXPECT_EQ(first->getFrame().bottom, 265);
    EXPECT_EQ(second->getFrame().top, 269);
    EXPECT_EQ(first->frames, 3) << "150, then 35, then 265";
    EXPECT_EQ(window.names, (std::vector<std::string>{"Begin Manipulation", "End Manipulation"}));
    EXPECT_GT(host.paints, 0);

    host.drag({{10, -50}});
    EXPECT_TRUE(bar->onMouseDown({10, 0}));
    EXPECT_EQ(bar->getPosition(), 35) << "the first view's near edge plus 35";
    EXPECT_EQ(first->getHeight(), 35);
}

TEST_F(SeparatorTest, FeedbackDragMovesTheViewsOnceAndLeavesThePixels)
{
    split(USeparatorView::kHorizontal);
    const platform::Surface before = host.buffer;
    int32_t bottomDuring = -1;
    bool invertedAtFeedback = false;
    bool restoredAtBar = false;
    host.beforeStep = [&](size_t step) {
        if (step != 1)
            return;
        bottomDuring = first->getFrame().bottom;
        // After the first position the feedback stands 50 pixels lower, 4 high.
        invertedAtFeedback = host.buffer.pixel(20, 149) != before.pixel(20, 149);
        restoredAtBar = host.buffer.pixel(20, 99) == before.pixel(20, 99);
    };
    host.drag({{20, 150}, {20, 160}});
    EXPECT_TRUE(bar->onMouseDown({20, 2}));
    EXPECT_EQ(bottomDuring, 98) << "the views wait for the release";
    EXPECT_TRUE(invertedAtFeedback);
    EXPECT_TRUE(restoredAtBar) << "the rectangle moved off the bar's place";
    EXPECT_EQ(first->getFrame().bottom, 158);
    EXPECT_EQ(first->frames, 1) << "one move at the end";
    EXPECT_EQ(second->frames, 1);
    EXPECT_TRUE(bufferUnchanged(before)) << "the feedback leaves the window's pixels as they were";
    EXPECT_GT(host.presents, 0) << "the feedback is shown as it moves";
}

TEST_F(SeparatorTest, ADragThatEndsWhereItStartedMovesNothing)
{
    split(USeparatorView::kHorizontal);
    host.drag({{20, 130}, {20, 100}});
    EXPECT_TRUE(bar->onMouseDown({20, 2}));
    EXPECT_EQ(first->frames, 0);
    EXPECT_EQ(bar->getPosition(), 98);
}

TEST_F(SeparatorTest, DoubleClickResetsUnlessTheParentAnswers)
{
    split(USeparatorView::kResetOnDoubleClick);
    std::string tip;
    bar->getTooltip(tip);
    EXPECT_EQ(tip, "Reset Position with a Double Click");
    ASSERT_EQ(bar->getInitialPosition(), 98);
    host.doubleClick = true;

    bar->moveBy(50, true);
    window.resetAnswer = 1;
    EXPECT_TRUE(bar->onMouseDown({1, 10}));
    EXPECT_EQ(window.separatorArgument, bar);
    EXPECT_EQ(bar->getPosition(), 148) << "the parent took care of it";

    window.resetAnswer = 0;
    EXPECT_TRUE(bar->onMouseDown({1, 10}));
    EXPECT_EQ(bar->getPosition(), 98);
    EXPECT_EQ(first->getFrame().right, 98);
    EXPECT_EQ(window.names, (std::vector<std::string>{"Reset Position", "Reset Position"})) << "no drag";
}

TEST_F(SeparatorTest, AFixedBarNeitherDragsNorShowsTheResizeCursor)
{
    split(USeparatorView::kHorizontal | USeparatorView::kFixed);
    host.drag({{10, 150}});
    EXPECT_FALSE(bar->onMouseDown({10, 2}));
    EXPECT_FALSE(bar->updateCursor({10, 2}));
    EXPECT_EQ(bar->getPosition(), 98);

    USeparatorView* movable = new USeparatorView(first, second, USeparatorView::kHorizontal);
    (void)window.addView(movable);
    EXPECT_TRUE(movable->updateCursor({10, 2}));
    UCursor* upDown = UCursor::get(USeparatorView::kHorizontalBarCursor);
    EXPECT_EQ(host.cursor, upDown);
    upDown->releaseReference();
    EXPECT_TRUE(movable->onMouseLeave({10, 50}));
    EXPECT_EQ(host.cursor, nullptr) << "the arrow again";
}

TEST_F(SeparatorTest, LinkedBarMovesTheBarsAboveAndKeepsTheTopViewsMinimum)
{
    auto* top = new UView(URect(0, 0, 300, 60), nullptr);
    auto* middle = new UView(URect(0, 60, 300, 200), nullptr);
    auto* bottom = new UView(URect(0, 200, 300, 300), nullptr);
    for (UView* view : {top, middle, bottom})
        (void)window.addView(view);
    auto* upper = new USeparatorView(top, middle, USeparatorView::kHorizontal);
    (void)window.addView(upper);
    auto* lower = new USeparatorView(middle, bottom,
                                     USeparatorView::kHorizontal | USeparatorView::kLinked | USeparatorView::kLiveDrag);
    (void)window.addView(lower);
    ASSERT_EQ(top->getFrame().bottom, 58);
    ASSERT_EQ(middle->getHeight(), 136);
    ASSERT_EQ(lower->getPosition(), 198);

    int32_t lowest = 0;
    int32_t highest = 0;
    lower->getLimits(lowest, highest);
    EXPECT_EQ(lowest, 198 - (58 - 35)) << "the top view shrinks by the same offset";
    EXPECT_EQ(highest, 265);

    host.drag({{5, 0}});
    EXPECT_TRUE(lower->onMouseDown({5, 0}));
    EXPECT_EQ(lower->getPosition(), 175);
    EXPECT_EQ(top->getHeight(), 35);
    EXPECT_EQ(upper->getPosition(), 35);
    EXPECT_EQ(middle->getHeight(), 136) << "the view between the bars moves whole";

    host.drag({{5, 250}});
    EXPECT_TRUE(lower->onMouseDown({5, 0}));
    EXPECT_EQ(lower->getPosition(), 250);
    EXPECT_EQ(upper->getPosition(), 110);
    EXPECT_EQ(middle->getHeight(), 136);

    // The upper bar is not linked: it moves alone.
    upper->moveBy(-10, false);
    EXPECT_EQ(lower->getPosition(), 250);
    EXPECT_EQ(middle->getHeight(), 146);
}

TEST_F(SeparatorTest, RestoredPositionIsKeptWithinTheDragLimits)
{
    split(0);
    struct Case {
        int64_t stored;
        int32_t position;
    };
    const Case cases[] = {
        {150, 150}, {5, 35}, {-1, 35}, {100000, 265}, {int64_t(1) << 40, 265}, {-(int64_t(1) << 40), 35}, {98, 98},
    };
    for (const Case& c : cases) {
        bar->moveBy(98 - bar->getPosition(), false);
        first->frames = 0;
        FAttributes stored;
        ASSERT_TRUE(stored.setInt64("Position", c.stored));
        EXPECT_TRUE(bar->restoreAttributes(stored)) << c.stored;
        EXPECT_EQ(bar->getPosition(), c.position) << c.stored;
        EXPECT_EQ(first->getFrame().right, c.position) << c.stored;
        EXPECT_EQ(first->frames, c.position == 98 ? 0 : 1) << "an equal position moves nothing";

        FAttributes written;
        ASSERT_TRUE(bar->storeAttributes(written));
        int64_t position = 0;
        ASSERT_TRUE(written.getInt64("Position", position));
        EXPECT_EQ(position, c.position);
    }
    FAttributes empty;
    EXPECT_FALSE(bar->restoreAttributes(empty));
    EXPECT_EQ(bar->getPosition(), 98);
}

TEST_F(SeparatorTest, ParentResizeKeepsBothMinimumsWhenItCan)
{
    split(0);
    ASSERT_EQ(second->getFrame().left, 102);
    (void)window.setFrame(URect(0, 0, 130, 300), false);
    EXPECT_EQ(second->getWidth(), 35) << "the bar gave way towards the first view";
    EXPECT_EQ(bar->getPosition(), 91);
    EXPECT_EQ(first->getWidth(), 91);

    (void)window.setFrame(URect(0, 0, 60, 300), false);
    EXPECT_EQ(bar->getPosition(), 91) << "both minimums cannot hold: the bar stays";

    (void)window.setFrame(URect(0, 0, 400, 300), false);
    EXPECT_EQ(bar->getPosition(), 91);
    EXPECT_EQ(second->getFrame().right, 400);
}

TEST(SeparatorBar, DrawsItsBitmapStretchedOrTiledAndAThinBarNothing)
{
    constexpr platform::Color kRed = platform::rgb(255, 0, 0);
    constexpr platform::Color kBlue = platform::rgb(0, 0, 255);
    constexpr platform::Color kWhite = platform::rgb(255, 255, 255);
    // Two columns: red, then blue; as high as the bar.
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(2, 4)));
    platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < 4; ++y) {
        pixels.row(y)[0] = kRed;
        pixels.row(y)[1] = kBlue;
    }
    struct Case {
        const char* name;
        uint32_t options;
        UBitmap* bitmap;
        std::vector<platform::Color> row; // the bar's top row, left to right
    };
    const Case cases[] = {
        {"tiled", USeparatorView::kTiledBitmap, bitmap.get(), {kRed, kBlue, kRed, kBlue, kRed, kBlue}},
        {"thin", USeparatorView::kThin, nullptr, {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}},
    };
    for (const Case& c : cases) {
        UView parent(URect(0, 0, 6, 200), nullptr);
        auto* a = new UView(URect(0, 0, 6, 100), nullptr);
        auto* b = new UView(URect(0, 100, 6, 200), nullptr);
        (void)parent.addView(a);
        (void)parent.addView(b);
        auto* bar = new USeparatorView(a, b, USeparatorView::kHorizontal | c.options, c.bitmap);
        (void)parent.addView(bar);
        platform::Surface surface(6, 4);
        platform::fillRect(surface, surface.bounds(), kWhite);
        {
            UDrawPort port(surface);
            bar->draw(port, {0, 0, 6, 4});
        }
        std::vector<platform::Color> row;
        for (int32_t x = 0; x < 6; ++x)
            row.push_back(surface.pixel(x, 0));
        EXPECT_EQ(row, c.row) << c.name;
    }

    UView parent(URect(0, 0, 6, 200), nullptr);
    auto* a = new UView(URect(0, 0, 6, 100), nullptr);
    auto* b = new UView(URect(0, 100, 6, 200), nullptr);
    (void)parent.addView(a);
    (void)parent.addView(b);
    auto* stretched = new USeparatorView(a, b, USeparatorView::kHorizontal, bitmap.get());
    (void)parent.addView(stretched);
    platform::Surface surface(6, 4);
    {
        UDrawPort port(surface);
        stretched->draw(port, {0, 0, 6, 4});
    }
    EXPECT_EQ(surface.pixel(0, 0), kRed);
    EXPECT_EQ(surface.pixel(5, 3), kBlue);
    EXPECT_NE(surface.pixel(1, 0), kBlue) << "stretched, the red column covers the left half";
}

TEST(SeparatorBar, MinimumsTakenFromAViewIgnoreTheirSetters)
{
    UView parent(URect(0, 0, 400, 100), nullptr);
    auto* a = new UView(URect(0, 0, 100, 100), nullptr);
    auto* b = new UView(URect(100, 0, 400, 100), nullptr);
    (void)parent.addView(a);
    (void)parent.addView(b);
    auto* bar = new USeparatorView(a, b, USeparatorView::kSecondMinFromFirst);
    (void)parent.addView(bar);
    EXPECT_EQ(bar->getSecondMinSize(), 100);
    bar->setSecondMinSize(10);
    EXPECT_EQ(bar->getSecondMinSize(), 100);
    bar->setFirstMinSize(20);
    EXPECT_EQ(bar->getFirstMinSize(), 20);
    int32_t lower = 0;
    int32_t upper = 0;
    bar->getLimits(lower, upper);
    EXPECT_EQ(lower, 20);
    EXPECT_EQ(upper, 120) << "the range is the second minimum beyond the first";
}

TEST(SeparatorBar, KeepsItsListsAndACloneSharesThem)
{
    UView parent(URect(0, 0, 400, 100), nullptr);
    auto* a = new UView(URect(0, 0, 100, 100), nullptr);
    auto* b = new UView(URect(100, 0, 400, 100), nullptr);
    auto* extra = new UView(URect(0, 0, 50, 50), nullptr);
    auto* follower = new UView(URect(90, 0, 110, 20), nullptr);
    for (UView* view : {a, b, extra, follower})
        (void)parent.addView(view);
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(6, 1)));
    auto* bar = new USeparatorView(a, b, 0, bitmap.get());
    (void)parent.addView(bar);
    bar->addFirstView(extra, true);
    EXPECT_EQ(extra->getFrame().right, a->getFrame().right) << "aligned with the first view";
    bar->addAttachedView(follower);
    EXPECT_EQ(bar->getAttachedView(0), follower);
    EXPECT_EQ(bar->getAttachedView(1), nullptr);

    bar->moveBy(10, false);
    EXPECT_EQ(extra->getFrame().right, a->getFrame().right);
    EXPECT_EQ(follower->getFrame(), URect(100, 0, 120, 20)) << "attached views move whole";

    const int32_t references = bitmap->getRefCount();
    {
        Orvantide::IPtr<CmObject> cloned = Orvantide::IPtr<CmObject>::adopt(bar->clone());
        auto* copy = castTo<USeparatorView>(cloned.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getBarBitmap(), bitmap.get());
        EXPECT_EQ(bitmap->getRefCount(), references + 1);
        EXPECT_EQ(copy->getFirstView(), a);
        EXPECT_TRUE(copy->containsView(extra));
        EXPECT_EQ(copy->getAttachedView(0), follower);
        EXPECT_EQ(copy->getInitialPosition(), bar->getInitialPosition());
    }
    EXPECT_EQ(bitmap->getRefCount(), references);

    EXPECT_TRUE(bar->containsView(follower));
    EXPECT_TRUE(bar->removeView(follower));
    EXPECT_FALSE(bar->containsView(follower));
    EXPECT_EQ(follower->getParent(), &parent) << "the lists hold no views of the bar's own";
    EXPECT_FALSE(bar->removeView(follower));
}

} // namespace separator_test
