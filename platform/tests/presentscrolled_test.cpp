// Presenting a moved area: the shown picture ends up as the back buffer whether the window system
// moved its pixels or had to take the whole area.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <vector>

namespace presentscrolled_test {

using namespace platform;

struct ScrolledWindow {
    ManualClock clock;
    HeadlessDisplay display{clock};
    WindowId window = 0;

    ScrolledWindow()
    {
        WindowOptions options;
        options.title = "Scrolled";
        options.rect = {0, 0, 320, 200};
        window = display.createWindow(options);
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(display.showWindow(window, ShowState::Normal));
        Surface& buffer = *display.backBuffer(window);
        for (int32_t y = 0; y < buffer.height(); ++y)
            for (int32_t x = 0; x < buffer.width(); ++x)
                buffer.row(y)[x] = 0xff000000u | uint32_t(x) << 12 | uint32_t(y);
        EXPECT_TRUE(display.present(window));
    }

    // Moves `area` of the back buffer by (dx, dy) as a scrolling view does and paints what the move
    // left uncovered in a colour of its own.
    void moveBuffer(const Rect& area, int32_t dx, int32_t dy)
    {
        Surface& buffer = *display.backBuffer(window);
        const Rect part = area.intersected(buffer.bounds());
        Surface before(buffer.width(), buffer.height());
        copyRect(before, 0, 0, buffer, buffer.bounds());
        for (int32_t y = part.y; y < part.bottom(); ++y)
            for (int32_t x = part.x; x < part.right(); ++x) {
                const bool inside = part.contains({x - dx, y - dy});
                buffer.row(y)[x] = inside ? before.row(y - dy)[x - dx] : 0xff00ff00u;
            }
    }

    int32_t differing()
    {
        const Surface& buffer = *display.backBuffer(window);
        const Surface* screen = display.screenImage(window);
        if (!screen || screen->width() != buffer.width() || screen->height() != buffer.height())
            return -1;
        int32_t count = 0;
        for (int32_t y = 0; y < buffer.height(); ++y)
            for (int32_t x = 0; x < buffer.width(); ++x)
                count += screen->row(y)[x] != buffer.row(y)[x] ? 1 : 0;
        return count;
    }
};

TEST(PresentScrolled, TheScreenShowsTheMovedBufferInEveryDirection)
{
    struct Case {
        Rect area;
        int32_t dx;
        int32_t dy;
    };
    const std::vector<Case> cases = {
        {{0, 0, 320, 200}, 0, -20},      // whole rows up (a line down the list)
        {{0, 0, 320, 200}, 0, 20},       // and down
        {{10, 30, 200, 120}, 0, 7},      // rows of a part
        {{10, 30, 200, 120}, -15, 0},    // columns
        {{10, 30, 200, 120}, 25, -9},    // both
        {{250, 150, 200, 120}, -4, -3},  // reaching out of the window
        {{0, 0, 320, 200}, 0, 500},      // nothing kept
    };
    for (const Case& c : cases) {
        ScrolledWindow f;
        const int32_t presents = f.display.presentCount(f.window);
        f.moveBuffer(c.area, c.dx, c.dy);
        EXPECT_TRUE(f.display.presentScrolled(f.window, c.area, c.dx, c.dy));
        EXPECT_EQ(f.differing(), 0) << c.area.x << "," << c.area.y << " by " << c.dx << "," << c.dy;
        EXPECT_GT(f.display.presentCount(f.window), presents);
    }
}

TEST(PresentScrolled, AResizedBufferIsPresentedWhole)
{
    ScrolledWindow f;
    // The buffer grew since the last present: there is nothing on screen to move yet.
    ASSERT_TRUE(f.display.setWindowRect(f.window, {0, 0, 400, 260}));
    Surface& buffer = *f.display.backBuffer(f.window);
    ASSERT_EQ(buffer.width(), 400);
    fillRect(buffer, buffer.bounds(), 0xff123456u);
    EXPECT_TRUE(f.display.presentScrolled(f.window, buffer.bounds(), 0, -20));
    EXPECT_EQ(f.differing(), 0);
}

TEST(PresentScrolled, AWindowThatIsGoneAnswersFalse)
{
    ScrolledWindow f;
    EXPECT_FALSE(f.display.presentScrolled(f.window + 1000, {0, 0, 10, 10}, 0, 1));
}

} // namespace presentscrolled_test
