// The edit-modifier page in a document window, drawn through SDL2 on a virtual X server of its own:
// the screenshot of the window equals what the headless display draws for the same page. Skipped
// where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/dialog/geditmodifierpreference.h"
#include "ui/dialog/geditmodifierview.h"
#include "ui/table/umatrixview.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace xvfb_editmodifierpage_test {

using platform::Point;
using platform::Rect;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// An X server of the test's own on a display number nobody uses; ended with the object.
class EditPageScreen {
public:
    bool start()
    {
        for (int number = 121; number < 131; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            m_name = ":" + std::to_string(number);
            const std::string size = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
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

class EditPageDisplayVariable {
public:
    explicit EditPageDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~EditPageDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct EditPageDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t editPageBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<EditPageDump> editPageDumpWindow(unsigned long window, const std::string& path)
{
    int32_t code = -1;
    if (!platform::runProgram(kXwd, {"-id", std::to_string(window), "-silent", "-out", path}, code) || code != 0)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.size() < 100)
        return std::nullopt;
    const uint32_t headerSize = editPageBe32(bytes, 0);
    const uint32_t byteOrder = editPageBe32(bytes, 28);
    const uint32_t bitsPerPixel = editPageBe32(bytes, 44);
    const uint32_t bytesPerLine = editPageBe32(bytes, 48);
    const uint32_t colors = editPageBe32(bytes, 76);
    EditPageDump dump;
    dump.width = static_cast<int32_t>(editPageBe32(bytes, 16));
    dump.height = static_cast<int32_t>(editPageBe32(bytes, 20));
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
int32_t editPageDifferingPixels(const platform::Surface& image, const EditPageDump& dump, const Rect& skip = {})
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            if (!skip.contains({x, y}))
                differing += (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

// The page over a pool of its own, the second group shown with its second action selected.
struct EditPageWindow {
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<GEditModifierPool> pool = Orvantide::IPtr<GEditModifierPool>::adopt(new GEditModifierPool);

    void open(UController& controller)
    {
        (void)controller;
        GEditModifiers& drag = pool->findOrAddGroup("Drag & Drop");
        drag.setModifiers("Copy", 2);
        drag.setModifiers("Shared Copy", 3);
        GEditModifiers& select = pool->findOrAddGroup("Select Tool");
        select.setModifiers("Split Event", 2);
        select.setModifiers("Slip Event", 6);
        select.setModifiers("Edit Velocity", 0);
        window = std::make_unique<UDocWindow>(Rect{40, 40, 480, 300}, UWindow::kStyleSizeStored, "Tool Modifiers");
        auto* page = new GEditModifierView(URect(0, 0, 480, 300), pool.get());
        page->setGroup(pool->getGroup(1));
        page->getTable()->selectRow(1);
        EXPECT_TRUE(window->addView(page));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
};

TEST(XvfbEditModifierPage, ThePageShowsAsHeadless)
{
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbemp-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    EditPageScreen screen;
    ASSERT_TRUE(screen.start());
    EditPageDisplayVariable variable(screen.name());

    std::optional<EditPageDump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbEditModifierPage";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        EditPageWindow page;
        page.open(controller);
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        page.window->paint();
        shot = editPageDumpWindow(display->x11Handles(page.window->nativeWindow()).window, folder + "/page.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(editPageDifferingPixels(*display->backBuffer(page.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbEditModifierPage";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        EditPageWindow page;
        page.open(controller);
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        page.window->paint();
        EXPECT_EQ(editPageDifferingPixels(*headless.screenImage(page.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_editmodifierpage_test
