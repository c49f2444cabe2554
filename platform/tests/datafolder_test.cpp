// The installed data folder beside the program, and the wait of tracking loops that takes nothing
// from the queue.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file.h"
#include "platform/folders.h"

namespace datafolder_test {

TEST(DataFolder, IsShareBesideTheProgramsFolder)
{
    const std::string above = platform::parentFolder(platform::programFolder());
    ASSERT_FALSE(above.empty());
    EXPECT_EQ(platform::dataFolder("Orvantide"), platform::joinPath(platform::joinPath(above, "share"), "Orvantide"));
    for (const char* product : {"", ".", "..", "a/b", "/abs"})
        EXPECT_EQ(platform::dataFolder(product), "") << product;
}

TEST(TrackingWait, TakesNoEventAndReturnsAfterTheTimeout)
{
    platform::ManualClock clock;
    platform::HeadlessDisplay display(clock);
    platform::WindowOptions options;
    options.rect = {0, 0, 100, 100};
    const platform::WindowId window = display.createWindow(options);
    platform::DisplayEvent key;
    key.type = platform::EventType::KeyDown;
    key.window = window;
    ASSERT_TRUE(display.injectEvent(key));
    display.waitForSystemInput(1);
    display.waitForSystemInput(0);
    display.waitForSystemInput(-5);
    platform::DisplayEvent taken;
    ASSERT_TRUE(display.pollEvent(taken));
    EXPECT_EQ(taken.type, platform::EventType::KeyDown);
}

} // namespace datafolder_test
