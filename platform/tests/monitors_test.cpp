// Monitors of the display: the primary flag, negative origins, the virtual screen, lists set
// whole by tests (none, many), and the change notice.

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/display.h"

namespace monitors_test {

using platform::Rect;
using Monitor = platform::Display::Monitor;

bool takeDisplayChanged(platform::HeadlessDisplay& display)
{
    platform::DisplayEvent event;
    while (display.pollEvent(event))
        if (event.type == platform::EventType::DisplayChanged)
            return true;
    return false;
}

TEST(Monitors, NegativeOriginsAndThePrimaryFlag)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    display.setMonitors({{{-1280, -100, 1280, 1024}, {-1280, -100, 1280, 990}, false},
                         {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
    EXPECT_TRUE(takeDisplayChanged(display));
    const std::vector<Monitor> monitors = display.monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_FALSE(monitors[0].primary);
    EXPECT_TRUE(monitors[1].primary);
    EXPECT_EQ(monitors[0].workArea, (Rect{-1280, -100, 1280, 990}));
    EXPECT_EQ(display.virtualScreen(), (Rect{-1280, -100, 3200, 1180}));
}

TEST(Monitors, ExactlyOnePrimaryWhateverTheList)
{
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock, {{0, 0, 800, 600}, {800, 0, 800, 600}});
    std::vector<Monitor> monitors = display.monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_TRUE(monitors[0].primary) << "the first when none is named";
    EXPECT_FALSE(monitors[1].primary);

    // Bad input: none at all, and seventeen.
    display.setMonitors({});
    EXPECT_TRUE(takeDisplayChanged(display));
    EXPECT_TRUE(display.monitors().empty());
    EXPECT_TRUE(display.virtualScreen().isEmpty());
    std::vector<Monitor> many;
    for (int32_t i = 0; i < 17; ++i)
        many.push_back({{0, i * 300, 400, 300}, {0, i * 300, 400, 300}, false});
    display.setMonitors(many);
    monitors = display.monitors();
    ASSERT_EQ(monitors.size(), 17u);
    int32_t primaries = 0;
    for (const Monitor& monitor : monitors)
        primaries += monitor.primary ? 1 : 0;
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(display.virtualScreen(), (Rect{0, 0, 400, 17 * 300}));
}

} // namespace monitors_test
