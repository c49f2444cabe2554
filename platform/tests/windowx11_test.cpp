#include "platform/windowx11.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace windowx11_test {

using namespace platform;

constexpr Color kKey = 0xffff00ff;
constexpr Color kInk = 0xff000000;

TEST(WindowShape, ColorKeyGivesTheOtherPixelsAsRectangles)
{
    // Rows (x = ink, . = key) and the rectangles they make.
    const struct {
        const char* name;
        std::vector<const char*> rows;
        std::vector<Rect> rects;
    } cases[] = {
        {"all key", {"...", "..."}, {}},
        {"all ink", {"xxx", "xxx"}, {{0, 0, 3, 2}}},
        {"a hole", {"xxx", "x.x", "xxx"}, {{0, 0, 3, 1}, {0, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 3, 1}}},
        {"a column grows down", {".x.", ".x.", "xx."}, {{1, 0, 1, 2}, {0, 2, 2, 1}}},
        {"two columns", {"x.x", "x.x"}, {{0, 0, 1, 2}, {2, 0, 1, 2}}},
    };
    for (const auto& c : cases) {
        Surface image;
        ASSERT_TRUE(image.resize(3, int32_t(c.rows.size())));
        for (int32_t y = 0; y < image.height(); ++y)
            for (int32_t x = 0; x < 3; ++x)
                fillRect(image, {x, y, 1, 1}, c.rows[size_t(y)][x] == 'x' ? kInk : kKey);
        EXPECT_EQ(shapeFromColorKey(image, kKey), c.rects) << c.name;
    }
}

TEST(WindowShape, HeadlessWindowsHaveNoX11Window)
{
    ManualClock clock;
    HeadlessDisplay display(clock);
    const WindowId window = display.createWindow(WindowOptions{});
    std::string error;
    EXPECT_FALSE(setWindowShape(display, window, {{0, 0, 10, 10}}, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(setColorKey(display, window + 1, kKey, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(ChildWindow::create(display, window, {0, 0, 100, 100}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace windowx11_test
