// The frame with its menu bar, an open pull-down and a cascade, drawn through SDL2 on a virtual X
// server of the test's own: every window's screenshot equals what the headless display draws for
// the same scene. Skipped where Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "ui/menu/umenu.h"
#include "ui/window/umenubar.h"
#include "ui/menu/usystemmenu.h"
#include "ui/window/ucontroller.h"
#include "xvfbharness.h"

namespace xvfb_menus_test {

// The window's pixels through xwd; a failure when it gives none that can be read.
std::optional<xvfbharness::Dump> menusDump(unsigned long window, const std::string& path)
{
    std::optional<xvfbharness::Dump> shot = xvfbharness::dumpWindow(window, path);
    if (!shot)
        ADD_FAILURE() << "xwd gave no readable dump of window " << window;
    return shot;
}

xvfbharness::Dump menusCopy(const platform::Surface& surface, int32_t rows)
{
    xvfbharness::Dump shot;
    shot.width = surface.width();
    shot.height = std::min(rows, surface.height());
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < shot.width; ++x)
            shot.pixels.push_back(surface.pixel(x, y) | 0xff000000u);
    return shot;
}

// Pixels that differ in the first `rows` rows and `columns` columns (all when 0); -1 when the
// widths differ. The first few are failures unless a difference is what is looked for.
int32_t menusDiffering(const xvfbharness::Dump& a, const xvfbharness::Dump& b, int32_t rows, int32_t columns = 0, bool expected = false)
{
    if (a.width != b.width || a.height < rows || b.height < rows)
        return -1;
    const int32_t width = columns > 0 ? std::min(columns, a.width) : a.width;
    int32_t differing = 0;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(a.width) + size_t(x);
            if (a.pixels[i] != b.pixels[i] && differing < 3 && !expected)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << " " << a.pixels[i] << " vs " << b.pixels[i];
            differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
        }
    return differing;
}

class MenusTarget : public CmObject {
public:
    int32_t notify(FMessage& message) override { return message.hasName("MenuCanSelect") ? 1 : 0; }
};

// What one run of the scene shows: the frame's strip, before and while File is open, and the two
// pop-ups.
struct MenusScene {
    xvfbharness::Dump strip;
    xvfbharness::Dump openStrip;
    std::vector<xvfbharness::Dump> popups;
    std::vector<platform::Rect> popupRects;
};

// File (with a "Recent" cascade) and Edit.
void installMenusBar(UController& controller, MenusTarget& target)
{
    auto* bar = new UMenuBar;
    auto* file = new UMenu("File");
    file->addNewItem("New", 1, &target)->setKeyCommand(UKeyCode{0, UKeyCode::kLetterA + 13, UKeyCode::kCtrl});
    file->addNewItem("Open...", 2, &target);
    file->addSeparator();
    auto* recent = new UMenu("Recent");
    recent->addNewItem("Song one", 3, &target);
    recent->addNewItem("Drag & Drop", 4, &target);
    file->addItem(recent);
    file->addNewItem("Save", 5, &target);
    auto* edit = new UMenu("Edit");
    edit->addNewItem("Undo", 6, &target);
    bar->addMenu(file);
    bar->addMenu(edit);
    ASSERT_TRUE(controller.setMenuBar(bar));
    bar->releaseReference();
}

// Opens File, moves down to "Recent" and opens its cascade, then lets `capture` look at the windows.
void runMenusScene(UController& controller, int32_t waitSteps, const std::function<void(platform::MenuTracker&)>& capture)
{
    UMenuBar* bar = controller.getMenuBar();
    ASSERT_TRUE(bar);
    int32_t step = 0;
    auto key = [&controller](uint8_t index) {
        platform::DisplayEvent e;
        e.type = platform::EventType::KeyDown;
        e.window = controller.getFrameWindow();
        e.key.record = UKeyCode{0, index, 0};
        (void)controller.display().injectEvent(e);
    };
    USystemMenu::setTrackIdleHook([&]() {
        platform::MenuTracker* tracker = USystemMenu::activeTracker();
        const int32_t now = step++;
        if (now == 0) {
            for (int i = 0; i < 3; ++i)
                key(UKeyCode::kDown);
            key(UKeyCode::kRight);
            return true;
        }
        if (now < waitSteps) {
            if (waitSteps > 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        }
        if (now == waitSteps) {
            capture(*tracker);
            for (int i = 0; i < 2; ++i)
                key(UKeyCode::kEscape);
            return true;
        }
        return false;
    });
    EXPECT_EQ(bar->trackMenu(0), platform::kMenuNone);
    EXPECT_EQ(USystemMenu::lastEnd(), platform::MenuTracker::End::Cancelled) << "at step " << step;
    USystemMenu::setTrackIdleHook(nullptr);
}

TEST(XvfbMenus, FrameMenuBarPullDownAndCascadeShowAsHeadless)
{
    if (!std::filesystem::exists(xvfbharness::kXvfb) || !std::filesystem::exists(xvfbharness::kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbmenus");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(71, 81);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());
    UController::Setup setup;
    setup.displayName = "XvfbMenus";
    MenusTarget target;

    MenusScene shown;
    platform::Rect frameRect;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kMdi);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        frameRect = display->windowRect(controller.getFrameWindow());
        installMenusBar(controller, target);
        {
            controller.paintFrame();
            for (int i = 0; i < 10; ++i)
                (void)controller.processMessage(10);
            // The frame with its menu bar, before a menu opens.
            auto before = menusDump(display->x11Handles(controller.getFrameWindow()).window, folder + "/frame.xwd");
            ASSERT_TRUE(before);
            const int32_t strip = controller.stripHeight();
            EXPECT_EQ(menusDiffering(menusCopy(*display->backBuffer(controller.getFrameWindow()), strip), *before, strip), 0);
            shown.strip = *before;
        }
        runMenusScene(controller, 30, [&](platform::MenuTracker& tracker) {
            ASSERT_EQ(tracker.levelCount(), 2);
            for (int32_t level = 0; level < 2; ++level)
                (void)display->present(tracker.levelWindow(level));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The strip with File's title marked, while the pop-ups are mapped.
            const platform::WindowId frame = controller.getFrameWindow();
            auto open = menusDump(display->x11Handles(frame).window, folder + "/frameopen.xwd");
            ASSERT_TRUE(open);
            const int32_t strip = controller.stripHeight();
            EXPECT_EQ(menusDiffering(menusCopy(*display->backBuffer(frame), strip), *open, strip), 0);
            EXPECT_GT(menusDiffering(shown.strip, *open, strip, 0, true), 0) << "File's title is not marked";
            shown.openStrip = *open;
            for (int32_t level = 0; level < 2; ++level) {
                const platform::WindowId window = tracker.levelWindow(level);
                auto shot = menusDump(display->x11Handles(window).window, folder + "/level" + std::to_string(level) + ".xwd");
                ASSERT_TRUE(shot);
                // What was drawn is what the server shows.
                EXPECT_EQ(menusDiffering(menusCopy(*display->backBuffer(window), shot->height), *shot, shot->height), 0);
                shown.popups.push_back(*shot);
                shown.popupRects.push_back(display->windowRect(window));
            }
        });
        controller.shutdownWindowSystem();
    }
    ASSERT_EQ(shown.popups.size(), 2u);

    MenusScene drawn;
    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, 1280, 1024}});
    UController controller(headless, UController::kMdi);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    (void)headless.showWindow(controller.getFrameWindow(), platform::ShowState::Normal);
    (void)headless.setWindowRect(controller.getFrameWindow(), frameRect);
    installMenusBar(controller, target);
    controller.paintFrame();
    drawn.strip = menusCopy(*headless.screenImage(controller.getFrameWindow()), controller.stripHeight());
    runMenusScene(controller, 1, [&](platform::MenuTracker& tracker) {
        ASSERT_EQ(tracker.levelCount(), 2);
        drawn.openStrip = menusCopy(*headless.screenImage(controller.getFrameWindow()), controller.stripHeight());
        for (int32_t level = 0; level < 2; ++level) {
            (void)headless.present(tracker.levelWindow(level));
            drawn.popups.push_back(menusCopy(*headless.screenImage(tracker.levelWindow(level)), 10000));
            drawn.popupRects.push_back(headless.windowRect(tracker.levelWindow(level)));
        }
    });
    ASSERT_EQ(drawn.popups.size(), 2u);
    EXPECT_EQ(menusDiffering(drawn.strip, shown.strip, controller.stripHeight()), 0);
    EXPECT_EQ(menusDiffering(drawn.openStrip, shown.openStrip, controller.stripHeight()), 0);
    for (size_t level = 0; level < 2; ++level) {
        EXPECT_EQ(drawn.popupRects[level].width, shown.popupRects[level].width) << level;
        EXPECT_EQ(drawn.popupRects[level].height, shown.popupRects[level].height) << level;
        EXPECT_EQ(menusDiffering(drawn.popups[level], shown.popups[level], shown.popups[level].height), 0) << level;
    }
    // The cascade opens to the right of the pull-down.
    EXPECT_EQ(shown.popupRects[1].x, shown.popupRects[0].x + shown.popupRects[0].width);
    std::filesystem::remove_all(folder);
}

} // namespace xvfb_menus_test
