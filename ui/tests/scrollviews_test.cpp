// Scroll views: the clip view and the bars laid out by the options, the ranges the values get from
// content and steps, automatic bars, the wheel directions, grab scrolling with the middle button,
// accessory views, and scrolling in a real window where the copied pixels plus the repainted strip
// equal a fresh paint.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/uscrollbar.h"
#include "ui/control/uscroller.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace scrollviews_test {

using Orvantide::Point;

using ViewHost = viewhostscript::ScriptedViewHost;

// A window root that keeps the names of the messages it is told.
class NoteRoot : public UView {
public:
    NoteRoot() : UView(URect(0, 0, 800, 800), nullptr) {}
    int32_t notify(FMessage& message) override
    {
        names.emplace_back(message.getName().getText());
        return 1;
    }
    std::vector<std::string> names;
};

// Rows 20 pixels high, each its own colour, crossed by columns 50 pixels wide, so that any offset
// of the picture shows.
class RowsView : public UView {
public:
    RowsView(int32_t width, int32_t rows) : UView(URect(0, 0, width, rows * 20), nullptr) {}
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        const int32_t first = std::max(0, update.y / 20);
        const int32_t last = std::min(getHeight() / 20, (update.y + update.height + 19) / 20);
        for (int32_t row = first; row < last; ++row) {
            port.fillRect({0, row * 20, getWidth(), 20}, platform::rgb(uint8_t(row * 37), uint8_t(row * 11 + 60), 200));
            for (int32_t x = (update.x / 50) * 50; x < update.x + update.width; x += 50)
                port.fillRect({x, row * 20 + 4, 10, 12}, platform::rgb(uint8_t(x / 5), 30, uint8_t(row)));
        }
    }
};

int32_t wheelOnce(UScrollView& view, int64_t axis, int64_t distance)
{
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Axis", axis);
    wheel.setInt64Arg("Distance", distance);
    return view.notify(wheel);
}

Orvantide::IPtr<UScrollView> makeView(const URect& frame, uint64_t options, int32_t contentWidth, int32_t contentHeight,
                                      int32_t headerHeight = -1)
{
    return Orvantide::IPtr<UScrollView>::adopt(
        new UScrollView(frame, options, new UView(URect(0, 0, contentWidth, contentHeight), nullptr), headerHeight));
}

UScrollValue& vValue(UScrollView& view) { return *castTo<UScrollValue>(view.getVerticalValue()); }
UScrollValue& hValue(UScrollView& view) { return *castTo<UScrollValue>(view.getHorizontalValue()); }

TEST(ScrollViews, ClipViewAndBarsFollowTheOptions)
{
    struct Case {
        uint64_t options;
        int32_t header;
        URect clip;
        bool hBar, vBar;
        URect hRect, vRect;
    };
    // A 200 x 100 view; bars are 18 pixels thick.
    const Case cases[] = {
        {0, 0, URect(0, 0, 200, 100), false, false, {}, {}},
        {0x1, 0, URect(0, 0, 200, 82), true, false, URect(0, 82, 200, 100), {}},
        {0x3, 0, URect(0, 0, 182, 82), true, true, URect(0, 82, 182, 100), URect(182, 0, 200, 82)},
        {0x3 | 0x10, 0, URect(0, 0, 178, 78), true, true, URect(0, 78, 178, 96), URect(178, 0, 196, 78)},
        {0x3 | 0x20, 0, URect(0, 0, 180, 80), true, true, URect(0, 80, 180, 98), URect(180, 0, 198, 80)},
        {0x2 | 0x8, 24, URect(0, 24, 182, 100), false, true, {}, URect(182, 24, 200, 100)},
    };
    for (const Case& c : cases) {
        auto view = makeView(URect(0, 0, 200, 100), c.options, 500, 500, c.header);
        SCOPED_TRACE(c.options);
        EXPECT_EQ(view->getClipView()->getFrame(), c.clip);
        ASSERT_EQ(view->getHorizontalBar() != nullptr, c.hBar);
        ASSERT_EQ(view->getVerticalBar() != nullptr, c.vBar);
        if (c.hBar) {
            EXPECT_EQ(view->getHorizontalBar()->getFrame(), c.hRect);
            EXPECT_EQ(view->getHorizontalBar()->getAutosizeFlags(), 0xD00u);
        }
        if (c.vBar) {
            EXPECT_EQ(view->getVerticalBar()->getFrame(), c.vRect);
            EXPECT_EQ(view->getVerticalBar()->getAutosizeFlags(), 0xE00u);
        }
        EXPECT_EQ(view->getVisibleWidth(), c.clip.getWidth());
    }
}

TEST(ScrollViews, RangesComeFromContentClipAndSteps)
{
    struct Case {
        int32_t step, clipHeight, contentHeight;
        int32_t visible, line, page, maximum;
    };
    const Case cases[] = {
        {16, 40, 100, 2, 1, 2, 5},
        {-1, 40, 100, 40, 8, 36, 60},
        {0, 40, 30, 30, 8, 36, 0},
        {16, 10, 100, 1, 1, 1, 6},   // a clip smaller than one step still shows one unit
        {-1, 40, 0, 1, 8, 36, 0},    // an empty content counts as one unit
    };
    for (const Case& c : cases) {
        auto view = makeView(URect(0, 0, 200, c.clipHeight), 0, 200, c.contentHeight);
        view->setScrollSteps(-1, c.step);
        UScrollValue& v = vValue(*view);
        EXPECT_EQ(v.getVisible(), c.visible) << "step " << c.step << " content " << c.contentHeight;
        EXPECT_EQ(v.getLineStep(), c.line);
        EXPECT_EQ(v.getPageStep(), c.page);
        EXPECT_EQ(v.getMax(), c.maximum);
    }
    // The owner keeps its own range.
    auto owned = makeView(URect(0, 0, 200, 40), UScrollView::kOwnerVerticalRange, 200, 100);
    EXPECT_EQ(owned->getVerticalValue()->getMax(), 0);
    EXPECT_EQ(owned->getHorizontalValue()->getMax(), 0);
}

TEST(ScrollViews, PositionsMoveTheContent)
{
    auto view = makeView(URect(0, 0, 200, 100), UScrollView::kHeader | UScrollView::kHeaderScrolls, 1000, 2000, 20);
    auto* header = new UView(URect(0, 0, 1000, 20), nullptr);
    EXPECT_TRUE(view->setHeaderView(header));
    view->setScrollSteps(-1, 20);
    view->setVerticalPosition(3);
    view->setHorizontalPosition(15);
    EXPECT_EQ(view->getContentView()->getFrame().top, -60);
    EXPECT_EQ(view->getContentView()->getFrame().left, -15);
    EXPECT_EQ(header->getFrame().left, -15) << "the header follows the horizontal position";
    EXPECT_TRUE(view->scrollByLine(2));
    EXPECT_EQ(view->getVerticalPosition(), 4);
    EXPECT_TRUE(view->scrollByPage(-1));
    EXPECT_EQ(view->getHorizontalPosition(), 0) << "clamped at the start";
    EXPECT_EQ(view->getContentView()->getFrame().left, 0);
    for (int32_t direction : {0, 3, -3})
        EXPECT_FALSE(view->scrollByLine(direction));
    view->setVerticalPosition(1000000);
    EXPECT_EQ(view->getVerticalPosition(), vValue(*view).getMax());
    EXPECT_EQ(view->getContentView()->getFrame().bottom, view->getVisibleHeight());

    // A header needs its option.
    auto plain = makeView(URect(0, 0, 200, 100), 0, 100, 100);
    auto* spare = new UView(URect(0, 0, 10, 10), nullptr);
    EXPECT_FALSE(plain->setHeaderView(spare));
    spare->releaseReference();
}

TEST(ScrollViews, AutomaticBarsComeAndGoByContentSize)
{
    struct Case {
        int32_t contentWidth;
        bool bar;
    };
    for (const Case c : {Case{220, true}, Case{210, false}, Case{200, false}, Case{217, true}, Case{216, false}}) {
        auto view = makeView(URect(0, 0, 200, 100), UScrollView::kAutoHorizontalBar, c.contentWidth, 50);
        EXPECT_EQ(view->getHorizontalBar() != nullptr, c.bar) << c.contentWidth;
    }
    auto view = makeView(URect(0, 0, 200, 100), UScrollView::kAutoHorizontalBar, 220, 50);
    UView* content = view->getContentView();
    view->setHorizontalPosition(15);
    EXPECT_EQ(content->getFrame().left, -15);
    (void)view->getClipView()->setSubviewFrame(content, URect(-15, 0, 195, 50), false);
    EXPECT_NE(view->getHorizontalBar(), nullptr) << "10 pixels wider: the bar stays";
    (void)view->getClipView()->setSubviewFrame(content, URect(-15, 0, 185, 50), false);
    EXPECT_EQ(view->getHorizontalBar(), nullptr);
    EXPECT_EQ(view->getHorizontalPosition(), 0);
    EXPECT_EQ(content->getFrame().left, 0);
    EXPECT_EQ(view->getClipView()->getFrame(), URect(0, 0, 200, 100));

    // The vertical bar likewise by heights.
    auto tall = makeView(URect(0, 0, 200, 100), UScrollView::kAutoVerticalBar, 100, 300);
    ASSERT_NE(tall->getVerticalBar(), nullptr);
    EXPECT_EQ(tall->getClipView()->getFrame().right, 182);
    EXPECT_TRUE(tall->removeOptions(UScrollView::kVerticalBar));
    EXPECT_EQ(tall->getVerticalBar(), nullptr);
    EXPECT_FALSE(tall->removeOptions(UScrollView::kVerticalBar));
    EXPECT_TRUE(tall->addOptions(UScrollView::kHorizontalBar | UScrollView::kVerticalBar));
    EXPECT_NE(tall->getHorizontalBar(), nullptr);
    EXPECT_EQ(tall->getVerticalBar()->getFrame(), URect(182, 0, 200, 82));
}

TEST(ScrollViews, WheelDirectionsAndAmounts)
{
    struct Case {
        const char* what;
        int32_t hStep, vStep, hWheel, vWheel;
        uint32_t mods;
        uint64_t options;
        int64_t axis, distance;
        int32_t h, v;
    };
    // 200 x 100 clip over 2000 x 2000 content, both positions starting at 50.
    const Case cases[] = {
        {"default vertical: a fifth of the height against the distance", -1, -1, -1, -1, 0, 0, 1, 1, 50, 30},
        {"default vertical down", -1, -1, -1, -1, 0, 0, 1, -2, 50, 90},
        {"Shift turns it horizontal, the other way round", -1, -1, -1, -1, 1, 0, 1, 1, 90, 50},
        {"Ctrl too", -1, -1, -1, -1, 4, 0, 1, 1, 90, 50},
        {"the horizontal axis", -1, -1, -1, -1, 0, 0, 2, 1, 90, 50},
        {"the horizontal option", -1, -1, -1, -1, 0, 0x1000, 1, 1, 90, 50},
        {"an explicit horizontal distance", -1, -1, 30, -1, 0, 0, 2, 1, 20, 50},
        {"an explicit vertical distance in steps", -1, 10, -1, 30, 0, 0, 1, 1, 50, 47},
        {"the default in steps", -1, 10, -1, -1, 0, 0, 1, 1, 50, 48},
        {"the horizontal default in steps", 10, -1, -1, -1, 0, 0, 2, 1, 54, 50},
    };
    for (const Case& c : cases) {
        ViewHost host;
        host.mods = c.mods;
        auto view = makeView(URect(0, 0, 200, 100), c.options, 2000, 2000);
        view->setScrollSteps(c.hStep, c.vStep);
        view->setWheelDistances(c.hWheel, c.vWheel);
        view->setHorizontalPosition(50);
        view->setVerticalPosition(50);
        EXPECT_EQ(wheelOnce(*view, c.axis, c.distance), 1);
        EXPECT_EQ(view->getHorizontalPosition(), c.h) << c.what;
        EXPECT_EQ(view->getVerticalPosition(), c.v) << c.what;
    }
}

TEST(ScrollViews, OtherMessagesGoToTheContent)
{
    class Answering : public UView {
    public:
        Answering() : UView(URect(0, 0, 10, 10), nullptr) {}
        int32_t notify(FMessage& message) override { return message.hasName("Ping") ? 7 : 0; }
    };
    auto view = Orvantide::IPtr<UScrollView>::adopt(new UScrollView(URect(0, 0, 50, 50), 0, new Answering));
    FMessage ping("Ping");
    EXPECT_EQ(view->notify(ping), 7);
    FMessage menu("ContextMenu");
    EXPECT_EQ(view->notify(menu), 0);
    UScrollView empty;
    EXPECT_EQ(empty.notify(ping), 0);
    EXPECT_EQ(empty.getVisibleWidth(), 0);
    empty.updateScrollBars();
    EXPECT_FALSE(empty.scrollByLine(2));
}

TEST(ScrollViews, MiddleButtonGrabsTheContent)
{
    ViewHost host;
    NoteRoot root;
    host.window = &root;
    auto* view = new UScrollView(URect(0, 0, 200, 100), 0, new UView(URect(0, 0, 1000, 1000), nullptr));
    ASSERT_TRUE(root.addView(view));
    view->setHorizontalPosition(100);
    view->setVerticalPosition(100);
    host.buttons = 2;
    host.start = {100, 50};
    host.path = {{host.now + 10, Point{80, 20}}, {host.now + 20, Point{130, 90}}};
    host.releaseAt = host.now + 30;
    EXPECT_TRUE(view->onMouseDown({100, 50}));
    EXPECT_EQ(view->getHorizontalPosition(), 70);
    EXPECT_EQ(view->getVerticalPosition(), 60);
    EXPECT_EQ(root.names, (std::vector<std::string>{"WillScroll", "ScrollDone"}));

    // The primary button is a plain click; outside a window the middle button does nothing.
    host.buttons = 1;
    host.releaseAt = host.now + 30;
    (void)view->onMouseDown({100, 50});
    EXPECT_EQ(view->getHorizontalPosition(), 70);
    host.buttons = 2;
    auto loose = makeView(URect(0, 0, 200, 100), 0, 1000, 1000);
    EXPECT_FALSE(loose->onMouseDown({100, 50}));
}

TEST(ScrollViews, AccessoryViewsGiveWayToANarrowBar)
{
    auto view = makeView(URect(0, 0, 200, 100), UScrollView::kHorizontalBar | UScrollView::kAccessories, 1000, 50);
    auto* accessory = new UView(URect(0, 82, 10, 100), nullptr);
    ASSERT_TRUE(view->addView(accessory));
    view->setHorizontalBarInsets(30, -1);
    EXPECT_EQ(view->getHorizontalBar()->getFrame(), URect(30, 82, 200, 100));
    EXPECT_EQ(accessory->getFrame(), URect(0, 82, 30, 100));
    EXPECT_TRUE(accessory->isVisible());

    (void)view->setFrame(URect(0, 0, 60, 100), false);
    EXPECT_FALSE(accessory->isVisible());
    EXPECT_EQ(view->getHorizontalBar()->getFrame(), URect(0, 82, 60, 100));

    (void)view->setFrame(URect(0, 0, 200, 100), false);
    EXPECT_TRUE(accessory->isVisible());
    EXPECT_EQ(view->getHorizontalBar()->getFrame(), URect(30, 82, 200, 100));
    view->setHorizontalBarInsets(-5, -1);
    EXPECT_EQ(view->getHorizontalBar()->getFrame(), URect(30, 82, 200, 100)) << "below -1 keeps the inset";
}

TEST(ScrollViews, ValuesCanBeReplaced)
{
    auto view = makeView(URect(0, 0, 200, 100), UScrollView::kVerticalBar, 200, 1000);
    auto mine = Orvantide::IPtr<UScrollValue>::adopt(new UScrollValue);
    view->setVerticalValue(mine.get());
    EXPECT_EQ(view->getVerticalValue(), mine.get());
    EXPECT_EQ(view->getVerticalBar()->getValueObject(), mine.get());
    EXPECT_EQ(mine->getMax(), 900);
    mine->setFlagBit12(true);
    mine->setValue(40);
    EXPECT_EQ(view->getContentView()->getFrame().top, -40);
    view->setVerticalValue(mine.get());
    EXPECT_EQ(mine->getRefCount(), 3) << "ours, the view's and the bar's";
}

TEST(ScrollViews, ScrollerFollowsTheMouseNearTheEdges)
{
    ViewHost host;
    auto view = makeView(URect(0, 0, 200, 100), 0, 400, 1000);
    UView* content = view->getContentView();
    UScroller scroller(10);
    host.start = {100, 95};
    ASSERT_TRUE(scroller.compute(content));
    EXPECT_EQ(scroller.scrollView(), view.get());
    EXPECT_EQ(scroller.deltaY(), 5);
    EXPECT_EQ(scroller.deltaX(), 0);
    scroller.apply();
    EXPECT_EQ(view->getVerticalPosition(), 5);
    EXPECT_EQ(scroller.startV(), 0);
    EXPECT_EQ(scroller.startH(), -1);

    host.start = {100, 50};
    EXPECT_FALSE(scroller.compute(content)) << "away from the edges";
    host.start = {3, 50};
    EXPECT_FALSE(scroller.compute(content)) << "at the left end already";
    host.start = {195, 5};
    ASSERT_TRUE(scroller.compute(content));
    EXPECT_EQ(scroller.deltaX(), 5);
    EXPECT_EQ(scroller.deltaY(), -5);

    // Inside the content, the clip view is the reference.
    auto* leaf = new UView(URect(0, 0, 10, 10), nullptr);
    ASSERT_TRUE(content->addView(leaf));
    host.start = {100, 98};
    ASSERT_TRUE(scroller.compute(leaf));
    EXPECT_EQ(scroller.deltaY(), 8);

    scroller.reset();
    EXPECT_EQ(scroller.scrollView(), nullptr);
    UView loose(URect(0, 0, 10, 10), nullptr);
    EXPECT_FALSE(scroller.compute(&loose));
    EXPECT_FALSE(scroller.compute(nullptr));
}

// A real window on the headless display: after each scroll the window's pixels equal those of a
// fresh paint at the same position.
class ScrolledWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UController::Setup setup;
        setup.displayName = "ScrollViews";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(platform::Rect{20, 20, 420, 320}, UWindow::kStyleSizeStored, "Rows");
        view = new UScrollView(URect(10, 10, 410, 310), UScrollView::kHorizontalBar | UScrollView::kVerticalBar |
                                                              UScrollView::kSunkenFrame,
                               new RowsView(2000, 1000));
        view->setScrollSteps(-1, 20);
        // Inside a plain container, which draws the view's frame and content offset.
        auto* container = new UView(URect(0, 0, 420, 320), nullptr);
        ASSERT_TRUE(container->addView(view));
        ASSERT_TRUE(window->addView(container));
        ASSERT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
    void TearDown() override { window.reset(); }

    std::vector<uint32_t> pixels()
    {
        const platform::Surface* buffer = display.backBuffer(window->nativeWindow());
        return std::vector<uint32_t>(buffer->data(), buffer->data() + size_t(buffer->width()) * size_t(buffer->height()));
    }
    // The pixels as scrolled, then as a full paint draws them.
    void expectFreshPaintEqual(const char* what)
    {
        const std::vector<uint32_t> scrolled = pixels();
        window->paint();
        const std::vector<uint32_t> fresh = pixels();
        ASSERT_EQ(scrolled.size(), fresh.size());
        size_t differing = 0;
        for (size_t i = 0; i < fresh.size(); ++i)
            differing += scrolled[i] != fresh[i];
        EXPECT_EQ(differing, 0u) << what;
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display{clock, {{0, 0, 1280, 1024}}};
    UController controller{display, UController::kTopLevel};
    std::unique_ptr<UDocWindow> window;
    UScrollView* view = nullptr;
};

TEST_F(ScrolledWindow, CopiedScrollEqualsAFreshPaint)
{
    const std::vector<uint32_t> before = pixels();
    view->setVerticalPosition(3);
    EXPECT_EQ(view->copyScrollCount(), 1);
    EXPECT_NE(pixels(), before) << "the picture moved";
    expectFreshPaintEqual("three rows down");

    view->setHorizontalPosition(35);
    expectFreshPaintEqual("35 pixels right");
    view->setVerticalPosition(1);
    expectFreshPaintEqual("two rows up");
    view->setHorizontalPosition(10);
    expectFreshPaintEqual("25 pixels left");
    view->scrollByLine(2);
    expectFreshPaintEqual("one line");
    EXPECT_EQ(view->fullRedrawCount(), 0);

    // Beyond the visible height nothing can be copied: the clip view is painted whole.
    view->setVerticalPosition(500);
    EXPECT_EQ(view->fullRedrawCount(), 1);
    expectFreshPaintEqual("a jump");
}

TEST_F(ScrolledWindow, SizeGripKeepsTheCornerFree)
{
    for (const uint32_t style : {uint32_t(UWindow::kStyleSizeGrip), 0u}) {
        auto gripped = std::make_unique<UDocWindow>(platform::Rect{500, 20, 300, 200}, style, "Grip");
        auto* scroll = new UScrollView(URect(0, 0, 300, 200), UScrollView::kHorizontalBar,
                                       new UView(URect(0, 0, 1000, 100), nullptr));
        ASSERT_TRUE(gripped->addView(scroll));
        scroll->setHorizontalBarInsets(-1, -1);
        EXPECT_EQ(scroll->getHorizontalBar()->getFrame().right, style ? 282 : 300) << style;
    }
}

TEST_F(ScrolledWindow, NeverCopyLeavesItToThePaint)
{
    (void)view->addOptions(UScrollView::kNeverCopy);
    view->setVerticalPosition(3);
    EXPECT_EQ(view->copyScrollCount(), 0);
    window->paint();
    expectFreshPaintEqual("after the paint");
}

} // namespace scrollviews_test
