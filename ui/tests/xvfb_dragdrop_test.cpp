// A drag in progress over a document window, its text feedback drawn into the window, shown
// through SDL2 on a virtual X server of its own: the screenshot equals the back buffer, and the same
// scene on the headless display shows the same pixels. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "ui/draw/udrawportonscreen.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/udragpack.h"

namespace xvfb_dragdrop_test {

using platform::Point;
using platform::Rect;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

// An X server of the test's own on a display number nobody uses; ended with the object.
class DragScreen {
public:
    bool start()
    {
        for (int number = 111; number < 121; ++number) {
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

class DragDisplayVariable {
public:
    explicit DragDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~DragDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct DragDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t dragBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<DragDump> dumpDragWindow(unsigned long window, const std::string& path)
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
    const uint32_t headerSize = dragBe32(bytes, 0);
    const uint32_t byteOrder = dragBe32(bytes, 28);
    const uint32_t bitsPerPixel = dragBe32(bytes, 44);
    const uint32_t bytesPerLine = dragBe32(bytes, 48);
    const uint32_t colors = dragBe32(bytes, 76);
    DragDump dump;
    dump.width = static_cast<int32_t>(dragBe32(bytes, 16));
    dump.height = static_cast<int32_t>(dragBe32(bytes, 20));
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
int32_t differingDragPixels(const platform::Surface& image, const DragDump& dump, const Rect& skip = {})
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

// A target that accepts every drag and gives it text feedback as the drag enters.
class DragScene : public UView {
public:
    explicit DragScene(const Rect& frame) : UView(frame) {}
    bool dragEnter(const Orvantide::Point&, UDragPack* pack) override
    {
        pack->setFeedback(std::make_unique<UDragTextFeedback>("2 events\nto Audio 1"));
        return true;
    }
    bool dragOver(const Orvantide::Point&, UDragPack*) override { return true; }
};

// The screen device draws into our one window's back buffer and presents it.
platform::Display* s_dragDisplay = nullptr;
platform::WindowId s_dragWindow = 0;

std::vector<UScreenBuffer> dragSceneBuffers()
{
    platform::Surface* buffer = s_dragDisplay->backBuffer(s_dragWindow);
    const Rect rect = s_dragDisplay->windowRect(s_dragWindow);
    return {{platform::PixelView(*buffer), {rect.x, rect.y}}};
}

void presentDragScene()
{
    (void)s_dragDisplay->present(s_dragWindow);
}

// Opens the window, paints it, and moves a drag to a point of it: the pack stays in progress.
struct DragInProgress {
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<UDragPack> pack;
    int32_t feedbackPixels = 0;   // pixels the feedback changed

    void run(UController& controller, platform::Display& display, const std::function<void()>& settle)
    {
        window = std::make_unique<UDocWindow>(Rect{60, 60, 320, 200}, UWindow::kStyleSizeStored, "Drag");
        window->addView(new DragScene({20, 20, 280, 160}));
        ASSERT_TRUE(window->open());
        settle();
        window->paint();
        s_dragDisplay = &display;
        s_dragWindow = window->nativeWindow();
        UScreenDrawDevice::setBufferProvider(&dragSceneBuffers, &presentDragScene);
        const Rect client = display.windowRect(window->nativeWindow());
        const platform::Surface before = *display.backBuffer(window->nativeWindow());
        pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(nullptr, nullptr, 0));
        pack->enterWindow(window.get());
        pack->trackDrag({client.x + 120, client.y + 110});
        const platform::Surface& after = *display.backBuffer(window->nativeWindow());
        for (int32_t y = 0; y < after.height(); ++y)
            for (int32_t x = 0; x < after.width(); ++x)
                feedbackPixels += after.pixel(x, y) != before.pixel(x, y);
        (void)controller;
    }
    ~DragInProgress()
    {
        if (pack)
            pack->endTracking();
        UScreenDrawDevice::setBufferProvider(nullptr, nullptr);
    }
};

TEST(XvfbDragDrop, ADragWithItsFeedbackShowsAsHeadless)
{
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbdnd-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    DragScreen screen;
    ASSERT_TRUE(screen.start());
    DragDisplayVariable variable(screen.name());

    std::optional<DragDump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbDragDrop";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        DragInProgress drag;
        drag.run(controller, *display, [&] {
            for (int i = 0; i < 30; ++i)
                (void)controller.processMessage(10);
        });
        ASSERT_TRUE(drag.pack->isAccepted());
        EXPECT_GT(drag.feedbackPixels, 100) << "the text feedback is drawn in the window";
        // No message is taken now: a repaint would take the feedback away on this side only.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shot = dumpDragWindow(display->x11Handles(drag.window->nativeWindow()).window, folder + "/drag.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(differingDragPixels(*display->backBuffer(drag.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbDragDrop";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        DragInProgress drag;
        drag.run(controller, headless, [&] {
            while (controller.hasPendingMessages())
                (void)controller.processMessage(0);
        });
        ASSERT_TRUE(drag.pack->isAccepted());
        EXPECT_EQ(differingDragPixels(*headless.screenImage(drag.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_dragdrop_test
