// A multi-pane view with its tabs at the top and a tab view above panes of their own, in a window
// drawn through SDL2 on a virtual X server of its own: the screenshot equals what was drawn and what
// the headless display shows. Skipped where Xvfb or xwd is missing.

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

#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/umultipane.h"
#include "ui/control/utabview.h"
#include "ui/view/ulabel.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace xvfb_tabs_test {

using platform::Rect;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// An X server of the test's own on a display number nobody uses; ended with the object.
class TabsScreen {
public:
    bool start()
    {
        for (int number = 141; number < 151; ++number) {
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

class TabsDisplayVariable {
public:
    explicit TabsDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~TabsDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct TabsDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t tabsBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<TabsDump> dumpTabsWindow(unsigned long window, const std::string& path)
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
    const uint32_t headerSize = tabsBe32(bytes, 0);
    const uint32_t byteOrder = tabsBe32(bytes, 28);
    const uint32_t bitsPerPixel = tabsBe32(bytes, 44);
    const uint32_t bytesPerLine = tabsBe32(bytes, 48);
    const uint32_t colors = tabsBe32(bytes, 76);
    TabsDump dump;
    dump.width = static_cast<int32_t>(tabsBe32(bytes, 16));
    dump.height = static_cast<int32_t>(tabsBe32(bytes, 20));
    const size_t start = headerSize + size_t{colors} * 12;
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

int32_t tabsDiffering(const platform::Surface& image, const TabsDump& dump)
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            differing += (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

// The scene: a multi-pane with tabs at the top showing its second pane, and a tab view over a
// value with its third tab selected; each pane holds a label.
struct TabsScene {
    Orvantide::IPtr<UIntValue> selection = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 2));
    std::unique_ptr<UDocWindow> window;

    static UView* pane(const char* title)
    {
        auto* view = new UView(URect(0, 0, 300, 80), title);
        EXPECT_TRUE(view->addView(new ULabel(URect(10, 10, 200, 30), title)));
        return view;
    }
    void open()
    {
        selection->setValue(2);
        window = std::make_unique<UDocWindow>(Rect{40, 40, 360, 240}, UWindow::kStyleSizeStored, "Tabs");
        auto* panes = new UMultiPane(URect(10, 10, 330, 120), UMultiPane::kTabsTop);
        for (const char* title : {"Inputs", "Outputs", "Studio"})
            EXPECT_TRUE(panes->addView(pane(title)));
        panes->setActivePane(1);
        auto* tabs = new UTabView(URect(10, 140, 330, 200), UTabView::kFollowValue);
        for (const char* title : {"Mixer", "A title too long for its tab", "Meter"})
            EXPECT_TRUE(tabs->addView(pane(title)));
        tabs->bindValue(selection.get());
        auto* panel = new UView(URect(0, 0, 360, 240), nullptr);
        EXPECT_TRUE(panel->addView(panes));
        EXPECT_TRUE(panel->addView(tabs));
        EXPECT_TRUE(window->addView(panel));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
};

TEST(XvfbTabs, MultiPaneAndTabViewShowAsHeadless)
{
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbtabs-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    TabsScreen screen;
    ASSERT_TRUE(screen.start());
    TabsDisplayVariable variable(screen.name());

    std::optional<TabsDump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbTabs";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TabsScene scene;
        scene.open();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = dumpTabsWindow(display->x11Handles(scene.window->nativeWindow()).window, folder + "/window.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(tabsDiffering(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbTabs";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        TabsScene scene;
        scene.open();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.window->paint();
        EXPECT_EQ(tabsDiffering(*headless.screenImage(scene.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_tabs_test
