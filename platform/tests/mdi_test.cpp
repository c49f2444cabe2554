#include "platform/mdi.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/keys.h"

namespace mdi_test {

using namespace platform;

constexpr uint32_t kFull = kMdiSizable | kMdiMaximizeBox | kMdiMinimizeBox | kMdiSystemMenu;

struct Recorder : MdiListener {
    std::vector<std::pair<MdiWindowId, MdiWindowId>> activations;
    std::vector<MdiWindowId> closes;
    void mdiActivated(MdiWindowId window, MdiWindowId previous) override { activations.emplace_back(window, previous); }
    void mdiCloseRequested(MdiWindowId window) override { closes.push_back(window); }
};

// A 900 × 600 area below a 30-pixel menu strip.
struct Frame {
    Recorder recorder;
    MdiLayer layer{{0, 30, 900, 600}, &recorder};

    std::vector<MdiWindowId> open(int32_t count, uint32_t style = kFull)
    {
        std::vector<MdiWindowId> ids;
        for (int32_t i = 0; i < count; ++i)
            ids.push_back(layer.createWindow({10 * i, 10 * i, 200, 100}, "Doc", style));
        return ids;
    }
};

TEST(MdiLayout, EmptyRectangleOpensAtTheDefaultPlace)
{
    Frame f;
    const MdiWindowId w = f.layer.createWindow({}, "Song", kFull);
    EXPECT_EQ(f.layer.clientRect(w), (Rect{50, 50, 450, 350}));
    EXPECT_EQ(f.layer.frameRect(w), (Rect{46, 26, 458, 378}));
    EXPECT_EQ(f.layer.backBuffer(w)->width(), 450);
    EXPECT_EQ(f.layer.backBuffer(w)->height(), 350);
    const MdiWindowId negative = f.layer.createWindow({10, 10, -5, 20}, "Song", kFull);
    EXPECT_EQ(f.layer.clientRect(negative), (Rect{50, 50, 450, 350}));
}

TEST(MdiLayout, TileAsTables)
{
    const struct {
        const char* name;
        int32_t count;
        bool horizontal;
        std::vector<Rect> frames;   // front window first
    } cases[] = {
        {"three, horizontal", 3, true, {{0, 0, 900, 200}, {0, 200, 900, 200}, {0, 400, 900, 200}}},
        {"three, vertical", 3, false, {{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}}},
        {"five, horizontal", 5, true,
         {{0, 0, 450, 300}, {0, 300, 450, 300}, {450, 0, 450, 200}, {450, 200, 450, 200}, {450, 400, 450, 200}}},
        {"one", 1, false, {{0, 0, 900, 600}}},
    };
    for (const auto& c : cases) {
        Frame f;
        f.open(c.count);
        EXPECT_EQ(f.layer.tile(c.horizontal), c.count) << c.name;
        const auto order = f.layer.windows();
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(f.layer.frameRect(order[i]), c.frames[i]) << c.name << " window " << i;
            const Rect client = f.layer.clientRect(order[i]);
            EXPECT_EQ(f.layer.backBuffer(order[i])->width(), client.width) << c.name;
        }
    }
}

TEST(MdiLayout, CascadeAsTable)
{
    Frame f;
    const auto ids = f.open(3);
    const MdiWindowId fixed = f.layer.createWindow({0, 0, 120, 80}, "Fixed", kMdiSystemMenu);
    ASSERT_EQ(f.layer.cascade({fixed, ids[0], ids[1]}), 3);
    // From the back: one step (border + caption) apart, 3/4 of the area; a fixed window keeps its
    // size; the listed windows keep their stacking, whatever the list's order, and the front one
    // is active.
    const struct {
        MdiWindowId window;
        Rect client;
    } cases[] = {
        {ids[0], {4, 24, 667, 422}},
        {ids[1], {28, 48, 667, 422}},
        {fixed, {52, 72, 120, 80}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.layer.clientRect(c.window), c.client) << c.window;
    EXPECT_EQ(f.layer.windows().front(), fixed);
    EXPECT_EQ(f.layer.activeWindow(), fixed);
    EXPECT_EQ(f.layer.clientRect(ids[2]), (Rect{20, 20, 200, 100}));   // not listed: left alone
}

TEST(MdiLayout, MoreThan128WindowsAreLeftAlone)
{
    Frame f;
    f.open(129);
    std::vector<Rect> before;
    for (MdiWindowId id : f.layer.windows())
        before.push_back(f.layer.clientRect(id));
    EXPECT_EQ(f.layer.tile(true), 129);
    EXPECT_EQ(f.layer.cascade(), 129);
    std::vector<Rect> after;
    for (MdiWindowId id : f.layer.windows())
        after.push_back(f.layer.clientRect(id));
    EXPECT_EQ(after, before);
}

TEST(MdiLayout, MinimiseMaximiseRestore)
{
    Frame f;
    const auto ids = f.open(3);
    ASSERT_TRUE(f.layer.minimize(ids[0]));
    ASSERT_TRUE(f.layer.minimize(ids[2]));
    // Captions along the bottom, left to right.
    EXPECT_EQ(f.layer.frameRect(ids[0]), (Rect{0, 572, 160, 28}));
    EXPECT_EQ(f.layer.frameRect(ids[2]), (Rect{160, 572, 160, 28}));
    ASSERT_TRUE(f.layer.restore(ids[0]));
    EXPECT_EQ(f.layer.clientRect(ids[0]), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(f.layer.frameRect(ids[2]), (Rect{0, 572, 160, 28}));

    ASSERT_TRUE(f.layer.maximize(ids[1]));
    EXPECT_EQ(f.layer.clientRect(ids[1]), (Rect{0, 0, 900, 600}));
    EXPECT_EQ(f.layer.backBuffer(ids[1])->width(), 900);
    EXPECT_EQ(f.layer.frameTitle("Studio"), "Studio - [Doc]");
    EXPECT_EQ(f.layer.hitTest({0, 0}).part, MdiPart::Client);
    const auto buttons = f.layer.maximizedButtons({0, 0, 900, 30});
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[2].right(), 898);
    // The frame grows: the maximised window fills it again.
    f.layer.setArea({0, 30, 1000, 700});
    EXPECT_EQ(f.layer.clientRect(ids[1]), (Rect{0, 0, 1000, 700}));
    ASSERT_TRUE(f.layer.restore(ids[1]));
    EXPECT_EQ(f.layer.clientRect(ids[1]), (Rect{10, 10, 200, 100}));
    EXPECT_EQ(f.layer.frameTitle("Studio"), "Studio");
    EXPECT_TRUE(f.layer.maximizedButtons({0, 0, 900, 30})[0].isEmpty());
}

TEST(MdiLayout, MovesKeepFiftyPixelsInTheArea)
{
    const struct {
        Point to;
        Point frame;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{5000, 5000}, {850, 550}},
        {{-5000, -5000}, {0, 0}},
        {{-100, 100}, {0, 100}},   // never left of or above the area
        {{840, 20}, {840, 20}},
    };
    for (const auto& c : cases) {
        Frame f;
        const MdiWindowId w = f.layer.createWindow({0, 0, 200, 100}, "Doc", kFull);
        ASSERT_TRUE(f.layer.moveTo(w, c.to));
        const Rect frame = f.layer.frameRect(w);
        EXPECT_EQ((Point{frame.x, frame.y}), c.frame) << c.to.x << "," << c.to.y;
        EXPECT_EQ(frame.width, 208);
    }
}

TEST(MdiLayout, OversizeIsCappedAtTheScreen)
{
    Frame f;
    f.layer.setMaximumClientSize({1920, 1080});
    const MdiWindowId w = f.layer.createWindow({0, 0, 100000, 100000}, "Doc", kFull);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(f.layer.backBuffer(w)->width(), 1920);
    EXPECT_EQ(f.layer.backBuffer(w)->height(), 1080);
    ASSERT_TRUE(f.layer.setSizeLimits(w, {80, 20}, {400, 0}));
    EXPECT_EQ(f.layer.clientRect(w).width, 400);
    ASSERT_TRUE(f.layer.setClientRect(w, {0, 0, 5, 5}));
    EXPECT_EQ(f.layer.clientRect(w), (Rect{0, 0, 80, 20}));
}

TEST(MdiInput, ActivationOrderWithoutRepeats)
{
    Frame f;
    const auto ids = f.open(3);
    using Pairs = std::vector<std::pair<MdiWindowId, MdiWindowId>>;
    EXPECT_EQ(f.recorder.activations, (Pairs{{ids[0], 0}, {ids[1], ids[0]}, {ids[2], ids[1]}}));
    f.recorder.activations.clear();
    EXPECT_TRUE(f.layer.activate(ids[2]));
    const Rect front = f.layer.clientRect(ids[2]);
    f.layer.mouseDown({front.x + 5, front.y + 5}, MouseButton::Left);
    EXPECT_TRUE(f.recorder.activations.empty());
    // A press on a window behind brings it forward, once.
    f.layer.mouseUp({front.x + 5, front.y + 5}, MouseButton::Left);
    const MdiHit back = f.layer.mouseDown({1, 1}, MouseButton::Left);
    EXPECT_EQ(back.window, ids[0]);
    EXPECT_EQ(f.layer.windows().front(), ids[0]);
    EXPECT_EQ(f.recorder.activations, (Pairs{{ids[0], ids[2]}}));
    // Closing the active window activates the front one left; the closed one is gone, so it is
    // not named as the previous one.
    f.recorder.activations.clear();
    f.layer.destroyWindow(ids[0]);
    EXPECT_EQ(f.recorder.activations, (Pairs{{ids[2], 0}}));
}

TEST(MdiInput, HiddenWindowsAreLeftOutUntilShown)
{
    Frame f;
    const auto shown = f.open(2);
    f.recorder.activations.clear();
    const MdiWindowId hidden = f.layer.createWindow({0, 0, 300, 200}, "Later", kFull, false);
    ASSERT_NE(hidden, 0u);
    EXPECT_TRUE(f.layer.isWindow(hidden));
    EXPECT_FALSE(f.layer.isShown(hidden));
    EXPECT_TRUE(f.recorder.activations.empty());
    EXPECT_EQ(f.layer.windows(), (std::vector<MdiWindowId>{shown[1], shown[0]}));
    EXPECT_FALSE(f.layer.activate(hidden));
    EXPECT_EQ(f.layer.hitTest({250, 150}).window, 0u);
    EXPECT_EQ(f.layer.tile(false), 2);
    // Placement still applies while hidden.
    EXPECT_TRUE(f.layer.setClientRect(hidden, {400, 100, 300, 200}));

    using Pairs = std::vector<std::pair<MdiWindowId, MdiWindowId>>;
    EXPECT_TRUE(f.layer.setShown(hidden, true));
    EXPECT_EQ(f.layer.windows().front(), hidden);
    EXPECT_EQ(f.layer.hitTest({450, 150}).window, hidden);
    EXPECT_EQ(f.recorder.activations, (Pairs{{hidden, shown[1]}}));
    f.recorder.activations.clear();
    EXPECT_TRUE(f.layer.setShown(hidden, false));
    EXPECT_EQ(f.recorder.activations, (Pairs{{shown[1], hidden}}));
    f.layer.destroyWindow(hidden);
    EXPECT_FALSE(f.layer.isWindow(hidden));
    EXPECT_FALSE(f.layer.setShown(hidden, true));
}

TEST(MdiInput, CtrlF6AndCtrlF4)
{
    Frame f;
    const auto ids = f.open(3);
    f.recorder.activations.clear();
    EXPECT_TRUE(f.layer.handleKey(UKeyCode::kF1 + 5, kModCtrl));
    EXPECT_EQ(f.layer.activeWindow(), ids[1]);
    EXPECT_EQ(f.layer.windows(), (std::vector<MdiWindowId>{ids[1], ids[0], ids[2]}));
    EXPECT_TRUE(f.layer.handleKey(UKeyCode::kF1 + 5, kModCtrl));
    EXPECT_EQ(f.layer.activeWindow(), ids[0]);
    EXPECT_EQ(f.recorder.activations.size(), 2u);
    // A maximised window hands its state on.
    ASSERT_TRUE(f.layer.maximize(ids[0]));
    EXPECT_TRUE(f.layer.handleKey(UKeyCode::kF1 + 5, kModCtrl));
    EXPECT_EQ(f.layer.maximizedWindow(), f.layer.activeWindow());
    EXPECT_EQ(f.layer.state(ids[0]), ShowState::Normal);

    EXPECT_TRUE(f.layer.handleKey(UKeyCode::kF1 + 3, kModCtrl));
    EXPECT_EQ(f.recorder.closes, std::vector<MdiWindowId>{f.layer.activeWindow()});
    EXPECT_FALSE(f.layer.handleKey(UKeyCode::kF1 + 3, kModCtrl | kModAlt));
    EXPECT_FALSE(f.layer.handleKey(UKeyCode::kF1 + 5, 0));
}

TEST(MdiInput, HitTestParts)
{
    Frame f;
    const MdiWindowId w = f.layer.createWindow({100, 100, 200, 150}, "Doc", kFull | kMdiGrip);
    // Frame (96, 76)-(304, 254); caption (100, 80) 200 × 20; buttons 16 wide from the right.
    const struct {
        Point at;
        MdiPart part;
    } cases[] = {
        {{150, 90}, MdiPart::Caption},
        {{103, 83}, MdiPart::SystemMenu},
        {{290, 83}, MdiPart::CloseButton},
        {{272, 83}, MdiPart::MaximizeButton},
        {{254, 83}, MdiPart::MinimizeButton},
        {{150, 150}, MdiPart::Client},
        {{299, 249}, MdiPart::Grip},
        {{97, 150}, MdiPart::BorderLeft},
        {{303, 150}, MdiPart::BorderRight},
        {{150, 253}, MdiPart::BorderBottom},
        {{150, 77}, MdiPart::BorderTop},
        {{96, 76}, MdiPart::BorderTopLeft},
        {{303, 253}, MdiPart::BorderBottomRight},
        {{304, 150}, MdiPart::None},
    };
    for (const auto& c : cases) {
        const MdiHit hit = f.layer.hitTest(c.at);
        EXPECT_EQ(hit.part, c.part) << c.at.x << "," << c.at.y;
        EXPECT_EQ(hit.window, c.part == MdiPart::None ? 0 : w);
    }
    EXPECT_EQ(f.layer.hitTest({150, 150}).client, (Point{50, 50}));
}

TEST(MdiInput, DraggingCaptionGripAndButtons)
{
    Frame f;
    const MdiWindowId w = f.layer.createWindow({100, 100, 200, 150}, "Doc", kFull | kMdiGrip);
    // The caption moves the window.
    f.layer.mouseDown({150, 90}, MouseButton::Left);
    f.layer.mouseMove({200, 140});
    f.layer.mouseUp({200, 140}, MouseButton::Left);
    EXPECT_EQ(f.layer.clientRect(w), (Rect{150, 150, 200, 150}));
    // The grip sizes it and keeps its corner; it stops at the minimum size.
    f.layer.mouseDown({348, 298}, MouseButton::Left);
    f.layer.mouseMove({398, 328});
    EXPECT_EQ(f.layer.clientRect(w), (Rect{150, 150, 250, 180}));
    EXPECT_EQ(f.layer.hitTest({398, 328}).part, MdiPart::Grip);
    EXPECT_EQ(f.layer.hitTest({348, 298}).part, MdiPart::Client);
    f.layer.mouseMove({-500, -500});
    f.layer.mouseUp({-500, -500}, MouseButton::Left);
    EXPECT_EQ(f.layer.clientRect(w), (Rect{150, 150, 80, 20}));
    // The left edge stops at the minimum without moving the right edge.
    const Rect before = f.layer.clientRect(w);
    f.layer.mouseDown({before.x - 3, before.y + 10}, MouseButton::Left);
    f.layer.mouseMove({before.x + 200, before.y + 10});
    f.layer.mouseUp({before.x + 200, before.y + 10}, MouseButton::Left);
    EXPECT_EQ(f.layer.clientRect(w), before);
    // A button acts when released over itself only.
    const Rect frame = f.layer.frameRect(w);
    const Point minimize{frame.right() - 4 - 2 - 16 - 2 - 16 - 2 - 8, frame.y + 10};
    ASSERT_EQ(f.layer.hitTest(minimize).part, MdiPart::MinimizeButton);
    f.layer.mouseDown(minimize, MouseButton::Left);
    f.layer.mouseUp({minimize.x, minimize.y + 200}, MouseButton::Left);
    EXPECT_EQ(f.layer.state(w), ShowState::Normal);
    f.layer.mouseDown(minimize, MouseButton::Left);
    f.layer.mouseUp(minimize, MouseButton::Left);
    EXPECT_EQ(f.layer.state(w), ShowState::Minimized);
}

TEST(MdiLayout, ComposeDrawsWindowsFromTheBack)
{
    Frame f;
    const MdiWindowId back = f.layer.createWindow({10, 30, 100, 100}, "Back", kFull);
    const MdiWindowId front = f.layer.createWindow({60, 80, 100, 100}, "Front", kFull);
    fillRect(*f.layer.backBuffer(back), {0, 0, 100, 100}, 0xffff0000);
    fillRect(*f.layer.backBuffer(front), {0, 0, 100, 100}, 0xff00ff00);
    f.layer.setBackground(0xff123456);
    Surface target;
    ASSERT_TRUE(target.resize(900, 630));
    fillRect(target, {0, 0, 900, 30}, 0xffffffff);   // the menu strip stays untouched
    f.layer.compose(target);
    EXPECT_EQ(target.pixel(5, 5), 0xffffffffu);
    EXPECT_EQ(target.pixel(500, 500), 0xff123456u);
    EXPECT_EQ(target.pixel(15, 65), 0xffff0000u);    // back client
    EXPECT_EQ(target.pixel(100, 130), 0xff00ff00u);  // overlap: the front one
    // Captions in their active and inactive colours.
    const Rect frontFrame = f.layer.frameRect(front);
    const Rect backFrame = f.layer.frameRect(back);
    EXPECT_NE(target.pixel(frontFrame.x + 60, frontFrame.y + 30 + 10), target.pixel(backFrame.x + 30, backFrame.y + 30 + 10));
}

TEST(MdiLayout, DamageCoversOldAndNewPlaceAndComposeKeepsToIt)
{
    Frame f;
    const MdiWindowId w = f.layer.createWindow({100, 100, 200, 100}, "Doc", kFull);
    (void)f.layer.takeDamage();
    ASSERT_TRUE(f.layer.moveTo(w, {300, 200}));
    // Frame 208 × 128 from (96, 76) to (300, 200).
    const Rect damage = f.layer.takeDamage();
    EXPECT_EQ(damage, (Rect{96, 76, 412, 252}));
    EXPECT_TRUE(f.layer.takeDamage().isEmpty());
    fillRect(*f.layer.backBuffer(w), {0, 0, 200, 100}, 0xff00ff00);
    Surface target;
    ASSERT_TRUE(target.resize(900, 630));
    fillRect(target, {0, 0, 900, 630}, 0xff000001);
    const Rect clip{0, 0, 400, 300};
    f.layer.compose(target, nullptr, &clip);
    EXPECT_EQ(target.pixel(399, 329), 0xff00ff00u);   // inside the clip: the client
    EXPECT_EQ(target.pixel(400, 329), 0xff000001u);   // outside it: untouched
    EXPECT_EQ(target.pixel(10, 10), 0xff000001u);     // the menu strip is not the area's
    EXPECT_EQ(target.pixel(10, 40), 0xff808080u);     // background
}

} // namespace mdi_test
