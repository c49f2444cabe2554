// Value boxes (one with a value bar), knobs (drawn and from the built-in film strip) and joypads
// (drawn and with the built-in handle) in a window drawn through SDL2 on a virtual X server of its
// own: the screenshot equals what was drawn and what the headless display shows. Skipped where
// Xvfb or xwd is missing.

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
#include "files/image/ufilmstrip.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/uknob.h"
#include "ui/control/ujoypad.h"
#include "ui/control/uvaluebox.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace xvfb_valueboxes_test {

using platform::Rect;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// An X server of the test's own on a display number nobody uses; ended with the object.
class BoxesScreen {
public:
    bool start()
    {
        for (int number = 71; number < 81; ++number) {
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

class BoxesDisplayVariable {
public:
    explicit BoxesDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~BoxesDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct BoxesDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t boxesBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<BoxesDump> dumpBoxesWindow(unsigned long window, const std::string& path)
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
    const uint32_t headerSize = boxesBe32(bytes, 0);
    const uint32_t byteOrder = boxesBe32(bytes, 28);
    const uint32_t bitsPerPixel = boxesBe32(bytes, 44);
    const uint32_t bytesPerLine = boxesBe32(bytes, 48);
    const uint32_t colors = boxesBe32(bytes, 76);
    BoxesDump dump;
    dump.width = static_cast<int32_t>(boxesBe32(bytes, 16));
    dump.height = static_cast<int32_t>(boxesBe32(bytes, 20));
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

int32_t boxesDiffering(const platform::Surface& image, const BoxesDump& dump)
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            differing += (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

// A built-in picture as a bitmap.
Orvantide::IPtr<UDIBitmap> builtinPicture(bool (*draw)(platform::Surface&))
{
    platform::Surface surface;
    EXPECT_TRUE(draw(surface));
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(
        new UDIBitmap(UPoint(surface.width(), surface.height()), 32, nullptr));
    const platform::PixelView into = bitmapPixelsForWriting(*picture);
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            into.row(y)[x] = surface.pixel(x, y);
    return picture;
}

// The scene: a titled, bordered value box with a value bar, a plain one, a drawn knob, a knob
// from the film strip, a drawn joypad and one with the built-in handle.
struct BoxesScene {
    Orvantide::IPtr<UIntValue> level = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UIntValue> pan = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UIntValue> x = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UIntValue> y = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, 100));
    Orvantide::IPtr<UDIBitmap> strip = builtinPicture(&UBuiltinPictures::drawKnobFilmStrip);
    Orvantide::IPtr<UDIBitmap> handle = builtinPicture(&UBuiltinPictures::drawJoypadHandle);
    Orvantide::IPtr<UFilmStrip> film =
        Orvantide::IPtr<UFilmStrip>::adopt(new UFilmStrip(strip.get(), UBuiltinPictures::kKnobFrames, true));
    std::unique_ptr<UDocWindow> window;

    void open()
    {
        level->setValue(70);
        pan->setValue(25);
        x->setValue(30);
        y->setValue(60);
        window = std::make_unique<UDocWindow>(Rect{40, 40, 360, 220}, UWindow::kStyleSizeStored, "Values");
        auto* barred = new UValueBox(URect(20, 20, 200, 40),
                                     UTextDisplay::kBordered | uint32_t(UValueBox::kValueBar), level.get(), "Level");
        auto* plain = new UValueBox(URect(20, 60, 100, 80), UTextDisplay::kBordered, pan.get(), nullptr);
        auto* knob = new UKnob(URect(220, 20, 260, 60), 0, level.get());
        const int32_t side = UBuiltinPictures::kKnobSide;
        auto* animated = new UAnimatedKnob(URect(280, 24, 280 + side, 24 + side), 0, pan.get(), film.get());
        auto* pad = new UJoyPad(URect(20, 100, 120, 200), x.get(), y.get(), UJoyPad::kBorder);
        auto* bitmapPad = new UBitmapJoyPad(URect(140, 100, 240, 200), x.get(), y.get(), handle.get(), nullptr, {}, 0);
        // In a panel, as dialogs hold their controls: the panel draws each control's border part.
        auto* panel = new UView(URect(0, 0, 360, 220), nullptr);
        for (UView* view : std::vector<UView*>{barred, plain, knob, animated, pad, bitmapPad})
            EXPECT_TRUE(panel->addView(view));
        EXPECT_TRUE(window->addView(panel));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        window->paint();
    }
};

TEST(XvfbValueBoxes, ValueBoxesKnobsAndJoypadsShowAsHeadless)
{
    if (!std::filesystem::exists(kXvfb) || !std::filesystem::exists(kXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbbox-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    BoxesScreen screen;
    ASSERT_TRUE(screen.start());
    BoxesDisplayVariable variable(screen.name());

    std::optional<BoxesDump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbValueBoxes";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        BoxesScene scene;
        scene.open();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = dumpBoxesWindow(display->x11Handles(scene.window->nativeWindow()).window, folder + "/window.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(boxesDiffering(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
        UController controller(headless, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbValueBoxes";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        BoxesScene scene;
        scene.open();
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        scene.window->paint();
        EXPECT_EQ(boxesDiffering(*headless.screenImage(scene.window->nativeWindow()), *shot), 0);
    }
}

} // namespace xvfb_valueboxes_test
