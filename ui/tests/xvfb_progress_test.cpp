// A progress dialog mid-way (information line, bar, remaining-time line and Abort), drawn through
// SDL2 on a virtual X server of its own: the screenshot equals the back buffer and what the
// headless display shows. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/window/ucontroller.h"

namespace xvfb_progress_test {

using platform::Point;
using platform::Rect;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// An X server of the test's own on a display number nobody uses; ended with the object.
class ProgressScreen {
public:
    bool start()
    {
        for (int number = 111; number < 121; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            m_name = ":" + std::to_string(number);
            const std::string size =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            if (!m_server.start(kXvfb, {m_name, "-screen", "0", size, "-nolisten", "tcp"}))
                return false;
            for (int i = 0; i < 200; ++i) {
                if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            return false;
        }
        return false;
    }
    const std::string& name() const { return m_name; }

private:
    platform::Process m_server;
    std::string m_name;
};

class ProgressDisplayVariable {
public:
    explicit ProgressDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~ProgressDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct ProgressDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xffRRGGBB
};

uint32_t progressBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<ProgressDump> dumpProgressWindow(unsigned long window, const std::string& path)
{
    int32_t code = -1;
    if (!platform::runProgram(kXwd, {"-id", std::to_string(window), "-silent", "-out", path}, code) ||
        code != 0)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.size() < 100)
        return std::nullopt;
    const uint32_t headerSize = progressBe32(bytes, 0);
    const uint32_t byteOrder = progressBe32(bytes, 28);
    const uint32_t bitsPerPixel = progressBe32(bytes, 44);
    const uint32_t bytesPerLine = progressBe32(bytes, 48);
    const uint32_t colors = progressBe32(bytes, 76);
    ProgressDump dump;
    dump.width = static_cast<int32_t>(progressBe32(bytes, 16));
    dump.height = static_cast<int32_t>(progressBe32(bytes, 20));
    const size_t start = headerSize + size_t{colors} * 12;
    // Once windows of several visuals are mapped (a tip), xwd packs 24-bit pixels in three bytes
    // while keeping the 32-bit line length: rows go by the line length, pixels by their bits.
    const size_t pixelBytes = bitsPerPixel / 8;
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || dump.width <= 0 || dump.height <= 0 ||
        bytesPerLine < uint32_t(dump.width) * pixelBytes ||
        bytes.size() < start + size_t(bytesPerLine) * size_t(dump.height))
        return std::nullopt;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x) {
            const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * pixelBytes;
            uint32_t value = 0;
            for (size_t i = 0; i < pixelBytes; ++i) {
                const uint32_t byte = uint8_t(bytes[at + i]);
                value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (pixelBytes - 1 - i));
            }
            dump.pixels.push_back(0xff000000u | (value & 0xffffffu));
        }
    return dump;
}

// Pixels that differ, leaving out `skip` (the tip lies over the window on the server).
int32_t differingProgressPixels(const platform::Surface& image, const ProgressDump& dump,
                                const Rect& skip = {})
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            if (!skip.contains({x, y}))
                differing += (image.pixel(x, y) | 0xff000000u) !=
                             dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

// The dialog as the work leaves it at 40 %; the time text is fixed so that both runs show the same.
UProgressDialog* openProgressMidway(std::atomic<bool>& cancel)
{
    auto* dialog = new UProgressDialog("Exporting", &cancel, UProgressDialog::kShowTime);
    dialog->open();
    dialog->setInfo("Writing audio");
    dialog->setMaximum(100);
    dialog->setProgress(40);
    dialog->valueByTag(UProgressDialog::kTagTime)
        ->setStringNotify("Estimated Time Remaining: 1minutes 30sec", false);
    FDependencies::instance()->deliverDeferredChanges();
    return dialog;
}

TEST(XvfbProgress, TheDialogMidwayShowsAsHeadless)
{
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbprog-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    ProgressScreen screen;
    ASSERT_TRUE(screen.start());
    ProgressDisplayVariable variable(screen.name());

    std::optional<ProgressDump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbProgress";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        std::atomic<bool> cancel{false};
        UProgressDialog* dialog = openProgressMidway(cancel);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        FDependencies::instance()->deliverDeferredChanges();
        dialog->paint();
        for (int i = 0; i < 5; ++i)
            (void)controller.processMessage(10);
        shot =
            dumpProgressWindow(display->x11Handles(dialog->nativeWindow()).window, folder + "/progress.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(differingProgressPixels(*display->backBuffer(dialog->nativeWindow()), *shot), 0);
        dialog->closeWindow();
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbProgress";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        std::atomic<bool> cancel{false};
        UProgressDialog* dialog = openProgressMidway(cancel);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        FDependencies::instance()->deliverDeferredChanges();
        dialog->paint();
        EXPECT_EQ(differingProgressPixels(*headless.screenImage(dialog->nativeWindow()), *shot), 0);
        dialog->closeWindow();
    }
}

} // namespace xvfb_progress_test
