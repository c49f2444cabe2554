// A window cut to the shape of a skin picture, holding bitmap text displays (one turned) and a
// scroll display moved on by its timer, drawn through SDL2 on a virtual X server of its own: inside
// the shape, the screenshot equals what was drawn and what the headless display shows, and the
// headless display keeps the picture's outline. Skipped where Xvfb or xwd is missing.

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

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/process.h"
#include "platform/region.h"
#include "ui/control/ubitmapdisplay.h"
#include "ui/control/ubitmaptextdisplay.h"
#include "ui/control/uscrolldisplay.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/uwindowshape.h"

namespace xvfb_shape_test {

using platform::Rect;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// An X server of the test's own on a display number nobody uses; ended with the object.
class ShapeScreen {
public:
    bool start()
    {
        for (int number = 161; number < 171; ++number) {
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

class ShapeDisplayVariable {
public:
    explicit ShapeDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~ShapeDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct ShapeDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t shapeBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<ShapeDump> dumpShapeWindow(unsigned long window, const std::string& path)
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
    const uint32_t headerSize = shapeBe32(bytes, 0);
    const uint32_t byteOrder = shapeBe32(bytes, 28);
    const uint32_t bitsPerPixel = shapeBe32(bytes, 44);
    const uint32_t bytesPerLine = shapeBe32(bytes, 48);
    const uint32_t colors = shapeBe32(bytes, 76);
    ShapeDump dump;
    dump.width = static_cast<int32_t>(shapeBe32(bytes, 16));
    dump.height = static_cast<int32_t>(shapeBe32(bytes, 20));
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

// The generated picture as a bitmap the views draw.
Orvantide::IPtr<UDIBitmap> shapeBitmapOf(bool (*draw)(platform::Surface&))
{
    platform::Surface surface;
    EXPECT_TRUE(draw(surface));
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(surface.width(), surface.height()), 32, nullptr));
    const platform::PixelView pixels = bitmapPixelsForWriting(*bitmap);
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            pixels.row(y)[x] = surface.pixel(x, y);
    bitmap->markChanged();
    return bitmap;
}

// The outline straight from the picture's pixels: every run of pixels that are not the key.
platform::Region shapeOracle()
{
    platform::Surface picture;
    EXPECT_TRUE(UBuiltinPictures::drawShapedWindow(picture));
    platform::Region region;
    for (int32_t y = 0; y < picture.height(); ++y) {
        std::vector<platform::Region::Run> runs;
        for (int32_t x = 0; x < picture.width();) {
            if (picture.pixel(x, y) == UBuiltinPictures::kTransparentColor) {
                ++x;
                continue;
            }
            const int32_t left = x;
            while (x < picture.width() && picture.pixel(x, y) != UBuiltinPictures::kTransparentColor)
                ++x;
            runs.push_back({left, x});
        }
        if (!runs.empty())
            region.appendRow(y, runs);
    }
    return region;
}

// Pixels inside the outline where the two differ; -1 for unequal sizes.
int32_t shapeDiffering(const platform::Surface& image, const ShapeDump& dump, const platform::Region& inside)
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            if (inside.contains({x, y}))
                differing += (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

// The scene: the shaped background picture, a flat and a turned bitmap text display and a scroll
// display, all in the generated "standard" font, the window cut to the picture's outline.
struct ShapeScene {
    static constexpr int32_t kSteps = 6;
    Orvantide::IPtr<UDIBitmap> background = shapeBitmapOf(&UBuiltinPictures::drawShapedWindow);
    Orvantide::IPtr<UDIBitmap> strip = shapeBitmapOf(&UBuiltinPictures::drawBitmapFontStrip);
    Orvantide::IPtr<UBitmapFont> font =
        Orvantide::IPtr<UBitmapFont>::adopt(createBitmapFont(strip.get(), "standard", UBuiltinPictures::kFontCells, 0));
    Orvantide::IPtr<UIntValue> still = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 0));
    Orvantide::IPtr<UStringValue> news = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    Orvantide::IPtr<URegion> outline;
    UScrollDisplay* scroller = nullptr;
    std::unique_ptr<UDocWindow> window;

    void open()
    {
        ASSERT_TRUE(font);
        news->setText("Running text, round and round the shape");
        const int32_t w = UBuiltinPictures::kShapedWindowWidth;
        const int32_t h = UBuiltinPictures::kShapedWindowHeight;
        window = std::make_unique<UDocWindow>(Rect{60, 60, w, h}, UWindow::kStyleSizeStored, "Shape");
        auto* panel = new UView(URect(0, 0, w, h), nullptr);
        EXPECT_TRUE(panel->addView(new UBitmapDisplay(URect(0, 0, w, h), still.get(), background.get(), 0)));
        EXPECT_TRUE(panel->addView(new UBitmapTextDisplay(URect(30, 14, 170, 26), 0, nullptr, font.get(), "Bitmap text")));
        EXPECT_TRUE(panel->addView(new UBitmapRotateTextDisplay(URect(14, 28, 26, 92), UBitmapTextDisplay::kTurnLeft,
                                                                nullptr, font.get(), "Turned")));
        scroller = new UScrollDisplay(URect(34, 90, 170, 102), news.get(), 0, new UBitmapScrollDisplayDef(font.get()),
                                      nullptr, nullptr);
        EXPECT_TRUE(panel->addView(scroller));
        EXPECT_TRUE(window->addView(panel));
        outline = Orvantide::IPtr<URegion>::adopt(
            new URegion(*background, UColor::fromRgb8(0xFF, 0x00, 0xFF)));
        EXPECT_TRUE(window->open());
        window->setShape(outline.get());   // the outline goes to the native window, so after open
        window->setUpdateSuspended(false);
        window->paint();
    }
    // The same steps on both displays: the real clock's own ticks are stopped before anything is
    // pumped, so that the SDL run's timer cannot move the text first.
    void step()
    {
        scroller->setRunning(false);
        scroller->setPosition(0);
        for (int32_t i = 0; i < kSteps; ++i) {
            FMessage timer("Timer");
            EXPECT_EQ(scroller->notify(timer), 1);
        }
        window->paint();
    }
};

TEST(XvfbShape, ShapedWindowWithBitmapTextShowsAsHeadless)
{
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbshape-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    ShapeScreen screen;
    ASSERT_TRUE(screen.start());
    ShapeDisplayVariable variable(screen.name());
    const platform::Region oracle = shapeOracle();
    ASSERT_FALSE(oracle.isEmpty());
    ASSERT_FALSE(oracle.contains({0, 0}));   // the corner is cut away

    std::optional<ShapeDump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbShape";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ShapeScene scene;
        scene.open();
        ASSERT_TRUE(scene.window);
        scene.step();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = dumpShapeWindow(display->x11Handles(scene.window->nativeWindow()).window, folder + "/window.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(shapeDiffering(*display->backBuffer(scene.window->nativeWindow()), *shot, oracle), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbShape";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        ShapeScene scene;
        scene.open();
        ASSERT_TRUE(scene.window);
        scene.step();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.window->paint();
        EXPECT_GT(scene.scroller->getPosition(), 0);   // the text moved on
        const platform::Region* kept = headless.windowShape(scene.window->nativeWindow());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(*kept, oracle);
        EXPECT_EQ(shapeDiffering(*headless.screenImage(scene.window->nativeWindow()), *shot, oracle), 0);
    }
}

} // namespace xvfb_shape_test
