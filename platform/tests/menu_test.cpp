#include "platform/menu.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/display.h"

namespace menu_test {

using namespace platform;

// Every entry 100 × 20, separators 100 × 6.
class FixedPainter : public MenuPainter {
public:
    Size measureEntry(const MenuEntry& entry) override { return {100, entry.separator ? 6 : 20}; }
    void drawEntry(Surface& target, const MenuEntry&, const Rect& rect, uint32_t state) override
    {
        fillRect(target, rect, (state & kMenuStateHighlighted) ? 0xff0000ffu : 0xffc0c0c0u);
    }
    void drawFrame(Surface& target, const Rect& rect) override { fillRect(target, rect, 0xff808080u); }
};

MenuEntry leaf(int32_t id, const char* text, uint16_t mnemonic = 0)
{
    MenuEntry e;
    e.id = id;
    e.text = text;
    e.mnemonic = mnemonic;
    return e;
}

MenuEntry separator()
{
    MenuEntry e;
    e.separator = true;
    return e;
}

class MenuEngine : public ::testing::Test {
protected:
    MenuEngine() : display(clock)
    {
        WindowOptions options;
        options.rect = {0, 0, 800, 600};
        frame = display.createWindow(options);
        (void)display.showWindow(frame, ShowState::Normal);
        sub.entries = {leaf(201, "Inner one"), leaf(202, "Inner two")};
        menu.entries = {leaf(101, "&Open", 'O'), separator(), leaf(102, "&Save", 'S'), leaf(103, "Mo&re", 'r')};
        menu.entries[3].submenu = &sub;
    }
    DisplayEvent key(uint8_t index, uint8_t character = 0, uint8_t modifiers = 0)
    {
        DisplayEvent e;
        e.type = EventType::KeyDown;
        e.window = frame;
        e.key.record = UKeyCode{character, index, modifiers};
        return e;
    }
    DisplayEvent mouse(EventType type, Point screen, MouseButton button = MouseButton::Left)
    {
        DisplayEvent e;
        e.type = type;
        e.window = frame;
        e.mouse.screen = screen;
        e.mouse.position = screen;
        e.mouse.button = button;
        e.time = clock.nanoseconds();
        return e;
    }
    Point centre(const Rect& r) const { return {r.x + r.width / 2, r.y + r.height / 2}; }

    ManualClock clock{0};
    HeadlessDisplay display;
    WindowId frame = 0;
    FixedPainter painter;
    MenuList sub;
    MenuList menu;
};

TEST(MenuText, MarksAndLiteralAmpersands)
{
    struct Case {
        const char* text;
        const char* shown;
        int32_t mark;
    };
    const Case cases[] = {
        {"&File", "File", 0},           {"F&ind", "Find", 1},         {"Drag && Drop", "Drag & Drop", -1},
        {"&Drag && Drop", "Drag & Drop", 0}, {"&&", "&", -1},          {"end&", "end", -1},
        {"a&b&c", "abc", 1},            {"", "", -1},
    };
    for (const auto& c : cases) {
        int32_t mark = 99;
        EXPECT_EQ(menuShownText(c.text, &mark), c.shown) << c.text;
        EXPECT_EQ(mark, c.mark) << c.text;
    }
}

TEST(MenuLayoutTest, BreaksIntoColumnsAtTheFirstEntryThatNoLongerFits)
{
    FixedPainter painter;
    MenuList list;
    for (int32_t i = 0; i < 12; ++i)
        list.entries.push_back(leaf(i + 1, "x"));
    // 104 pixels of work area leave 100 inside the frame: five entries per column.
    const MenuLayout layout = layoutMenu(list, painter, 104);
    EXPECT_EQ(layout.columns, 3);
    EXPECT_EQ(layout.rects[4].x, layout.rects[0].x);
    EXPECT_EQ(layout.rects[5].x, layout.rects[0].x + 100);
    EXPECT_EQ(layout.rects[5].y, kMenuBorder);
    EXPECT_EQ(layout.size, (Size{300 + 2 * kMenuBorder, 100 + 2 * kMenuBorder}));

    list.entries[2].columnBreak = true;
    const MenuLayout forced = layoutMenu(list, painter, 10000);
    EXPECT_EQ(forced.columns, 2);
    EXPECT_EQ(forced.rects[2].y, kMenuBorder);
}

TEST(MenuPlacement, FlipsAtTheWorkAreaEdges)
{
    const Rect work{0, 0, 1000, 800};
    struct Case {
        Point at;
        Rect entry;
        bool cascade;
        Rect expected;
    };
    const Case cases[] = {
        {{100, 100}, {}, false, {100, 100, 200, 300}},
        {{900, 100}, {}, false, {700, 100, 200, 300}},     // flips left
        {{100, 700}, {}, false, {100, 400, 200, 300}},     // flips up
        {{0, 0}, {600, 100, 300, 20}, true, {900 - 300 - 200, 98, 200, 300}},   // cascade flips left
        {{0, 0}, {100, 100, 300, 20}, true, {400, 98, 200, 300}},               // cascade to the right
        {{0, 0}, {100, 700, 300, 20}, true, {400, 722 - 300, 200, 300}},        // cascade flips up
        {{50, 50}, {}, false, {0, 0, 1200, 900}},          // larger than the area: kept at its corner
    };
    for (const auto& c : cases) {
        const Size size = c.expected.width == 1200 ? Size{1200, 900} : Size{200, 300};
        EXPECT_EQ(placeMenu(size, c.at, c.entry, c.cascade, work), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(MenuEngine, ArrowKeysSkipSeparatorsAndCascadesOpenAndClose)
{
    MenuTracker tracker(display, painter, frame);
    ASSERT_TRUE(tracker.open(menu, {100, 100}));
    tracker.handleEvent(key(UKeyCode::kDown));
    EXPECT_EQ(tracker.highlighted(0), 0);
    tracker.handleEvent(key(UKeyCode::kDown));
    EXPECT_EQ(tracker.highlighted(0), 2);   // over the separator
    tracker.handleEvent(key(UKeyCode::kUp));
    EXPECT_EQ(tracker.highlighted(0), 0);
    tracker.handleEvent(key(UKeyCode::kUp));
    EXPECT_EQ(tracker.highlighted(0), 3);   // wraps
    tracker.handleEvent(key(UKeyCode::kRight));
    ASSERT_EQ(tracker.levelCount(), 2);
    EXPECT_EQ(tracker.highlighted(1), 0);
    EXPECT_EQ(display.windowOwner(tracker.levelWindow(1)), frame);
    EXPECT_EQ(display.windowKind(tracker.levelWindow(1)), WindowKind::Popup);
    tracker.handleEvent(key(UKeyCode::kLeft));
    EXPECT_EQ(tracker.levelCount(), 1);
    tracker.handleEvent(key(UKeyCode::kReturn));   // opens again
    tracker.handleEvent(key(UKeyCode::kDown));
    tracker.handleEvent(key(UKeyCode::kReturn));
    EXPECT_EQ(tracker.end(), MenuTracker::End::Chosen);
    EXPECT_EQ(tracker.chosen(), 202);
}

TEST_F(MenuEngine, EscapeClosesOneLevelAndAltClosesAll)
{
    MenuTracker tracker(display, painter, frame);
    ASSERT_TRUE(tracker.open(menu, {100, 100}));
    tracker.handleEvent(key(0, 'r'));   // the mnemonic opens the cascade
    ASSERT_EQ(tracker.levelCount(), 2);
    tracker.handleEvent(key(UKeyCode::kEscape));
    EXPECT_EQ(tracker.levelCount(), 1);
    EXPECT_EQ(tracker.end(), MenuTracker::End::Open);
    tracker.handleEvent(key(UKeyCode::kEscape));
    EXPECT_EQ(tracker.end(), MenuTracker::End::Cancelled);
    EXPECT_EQ(tracker.chosen(), kMenuNone);

    for (const DisplayEvent& closer : {key(UKeyCode::kAltKey), key(UKeyCode::kF1 + 9)}) {
        ASSERT_TRUE(tracker.open(menu, {100, 100}));
        tracker.handleEvent(key(0, 'R'));
        tracker.handleEvent(closer);
        EXPECT_EQ(tracker.end(), MenuTracker::End::CloseAll);
    }
    ASSERT_TRUE(tracker.open(menu, {100, 100}));
    tracker.handleEvent(key(0, 's'));
    EXPECT_EQ(tracker.chosen(), 102);
}

TEST_F(MenuEngine, HoverOpensACascadeAfterARest)
{
    MenuTracker tracker(display, painter, frame);
    ASSERT_TRUE(tracker.open(menu, {100, 100}));
    tracker.handleEvent(mouse(EventType::MouseMove, centre(tracker.entryRect(0, 3))));
    EXPECT_EQ(tracker.highlighted(0), 3);
    tracker.tick(clock.nanoseconds() + int64_t(kMenuCascadeDelayMs - 1) * 1000000);
    EXPECT_EQ(tracker.levelCount(), 1);
    tracker.tick(clock.nanoseconds() + int64_t(kMenuCascadeDelayMs) * 1000000);
    ASSERT_EQ(tracker.levelCount(), 2);
    // Releasing over a leaf of the cascade after moving there chooses it.
    const Point inner = centre(tracker.entryRect(1, 1));
    tracker.handleEvent(mouse(EventType::MouseMove, inner));
    tracker.handleEvent(mouse(EventType::MouseUp, inner, MouseButton::Right));
    EXPECT_EQ(tracker.end(), MenuTracker::End::Open);   // not a secondary-button menu
    tracker.handleEvent(mouse(EventType::MouseUp, inner));
    EXPECT_EQ(tracker.chosen(), 201 + 1);
}

TEST_F(MenuEngine, ClickOutsideClosesAndNeverReachesTheWindowBeneath)
{
    MenuTracker tracker(display, painter, frame);
    ASSERT_TRUE(display.injectEvent(mouse(EventType::MouseDown, {700, 500})));
    ASSERT_TRUE(display.injectEvent(mouse(EventType::MouseUp, {700, 500})));
    EXPECT_EQ(tracker.track(menu, {100, 100}), kMenuNone);
    EXPECT_EQ(tracker.end(), MenuTracker::End::CloseAll);
    DisplayEvent left;
    while (display.pollEvent(left))
        EXPECT_NE(left.type, EventType::MouseDown);
    EXPECT_EQ(tracker.levelCount(), 0);
    EXPECT_FALSE(MenuTracker::isTracking());
}

TEST_F(MenuEngine, SecondaryButtonMenuChoosesWithItAndASecondTrackIsRefused)
{
    MenuTracker tracker(display, painter, frame);
    MenuTrackOptions options;
    options.secondaryButton = true;
    int32_t nested = 0;
    int32_t step = 0;
    options.idle = [&] {
        if (step++ > 0)
            return false;
        MenuTracker other(display, painter, frame);
        nested = other.track(menu, {300, 300});
        const Point at = centre(tracker.entryRect(0, 2));
        (void)display.injectEvent(mouse(EventType::MouseMove, at));
        (void)display.injectEvent(mouse(EventType::MouseUp, at, MouseButton::Right));
        return true;
    };
    EXPECT_EQ(tracker.track(menu, {100, 100}, options), 102);
    EXPECT_EQ(nested, kMenuNone);
}

TEST_F(MenuEngine, TallMenusBreakByTheWorkArea)
{
    display.setWorkAreas({{0, 0, 1920, 204}});
    MenuList tall;
    for (int32_t i = 0; i < 25; ++i)
        tall.entries.push_back(leaf(i + 1, "x"));
    MenuTracker tracker(display, painter, frame);
    ASSERT_TRUE(tracker.open(tall, {10, 10}));
    EXPECT_EQ(tracker.levelRect(0).height, 200 + 2 * kMenuBorder);
    EXPECT_EQ(tracker.levelRect(0).width, 300 + 2 * kMenuBorder);
}

TEST_F(MenuEngine, AListTallerThanItsScrollHeightScrollsInOneColumn)
{
    MenuList list;
    for (int32_t i = 0; i < 1000; ++i)
        list.entries.push_back(leaf(i + 1, "row"));
    list.entries[500].checked = true;
    list.scrollHeight = 100;   // five rows
    const MenuLayout layout = layoutMenu(list, painter, 600);
    EXPECT_EQ(layout.columns, 1);
    EXPECT_TRUE(layout.scrolls);
    EXPECT_EQ(layout.size, (Size{100 + 2 * kMenuBorder, 100 + 2 * kMenuBorder}));
    // Never taller than the work area; a list that fits does not scroll.
    list.scrollHeight = 100000;
    EXPECT_EQ(layoutMenu(list, painter, 204).size.height, 204);
    MenuList shortList;
    shortList.entries = {leaf(1, "a"), leaf(2, "b")};
    shortList.scrollHeight = 100;
    EXPECT_FALSE(layoutMenu(shortList, painter, 600).scrolls);
    EXPECT_EQ(layoutMenu(shortList, painter, 600).size.height, 40 + 2 * kMenuBorder);

    list.scrollHeight = 100;
    MenuTracker tracker(display, painter, frame);
    ASSERT_TRUE(tracker.open(list, {100, 100}));
    EXPECT_EQ(tracker.levelRect(0).height, 100 + 2 * kMenuBorder);
    // It opens showing the checked row; rows out of view have no rectangle.
    EXPECT_LE(tracker.firstShown(0), 500);
    EXPECT_GT(tracker.firstShown(0) + 5, 500);
    EXPECT_EQ(tracker.entryRect(0, 500).height, 20);
    EXPECT_EQ(tracker.entryRect(0, 0), Rect{});

    // The highlight stays in view: wrapping to the end and back, then stepping past the bottom.
    tracker.handleEvent(key(UKeyCode::kUp));
    EXPECT_EQ(tracker.highlighted(0), 999);
    EXPECT_EQ(tracker.firstShown(0), 995);
    tracker.handleEvent(key(UKeyCode::kDown));
    EXPECT_EQ(tracker.firstShown(0), 0);
    for (int32_t i = 0; i < 5; ++i)
        tracker.handleEvent(key(UKeyCode::kDown));
    EXPECT_EQ(tracker.highlighted(0), 5);
    EXPECT_EQ(tracker.firstShown(0), 1);

    // The wheel scrolls three rows a notch, kept within the list.
    DisplayEvent wheel = mouse(EventType::MouseWheel, centre(tracker.levelRect(0)));
    wheel.mouse.wheelY = -1;
    tracker.handleEvent(wheel);
    EXPECT_EQ(tracker.firstShown(0), 4);
    wheel.mouse.wheelY = 10;
    tracker.handleEvent(wheel);
    EXPECT_EQ(tracker.firstShown(0), 0);
    wheel.mouse.wheelY = -1000;
    tracker.handleEvent(wheel);
    EXPECT_EQ(tracker.firstShown(0), 995);

    // A click chooses the row shown under it.
    const Point at = centre(tracker.entryRect(0, 997));
    tracker.handleEvent(mouse(EventType::MouseDown, at));
    tracker.handleEvent(mouse(EventType::MouseUp, at));
    EXPECT_EQ(tracker.end(), MenuTracker::End::Chosen);
    EXPECT_EQ(tracker.chosen(), 998);
}

} // namespace menu_test
