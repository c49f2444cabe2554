#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "ui/app/uapplication.h"
#include "ui/window/uframeplacement.h"

namespace xvfb_test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXwd = "/usr/bin/xwd";
constexpr const char* kPython = "/usr/bin/python3";
const std::string kHelper = std::string(WS_TEST_DATA) + "/xwindow.py";
constexpr const char* kTitle = "XvfbCheck";

bool haveTools()
{
    for (const char* tool : {kXvfb, kXwd, kPython})
        if (!std::filesystem::exists(tool))
            return false;
    int32_t code = -1;
    return platform::runProgram(kPython, {"-c", "import Xlib"}, code) && code == 0;
}

// An X server of its own for the test, on a display number nobody uses.
class VirtualScreen {
public:
    bool start()
    {
        for (int number = 91; number < 99; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            m_name = ":" + std::to_string(number);
            if (!m_server.start(kXvfb, {m_name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}))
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
    platform::Process m_server; // ended by its destructor
    std::string m_name;
};

// An XWD dump's pixels as 0xAARRGGBB with opaque alpha.
struct Dump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

uint32_t be32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

std::optional<Dump> readXwd(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.size() < 100)
        return std::nullopt;
    const uint32_t headerSize = be32(bytes, 0);
    const uint32_t byteOrder = be32(bytes, 28);
    const uint32_t bitsPerPixel = be32(bytes, 44);
    const uint32_t bytesPerLine = be32(bytes, 48);
    const uint32_t colors = be32(bytes, 76);
    Dump dump;
    dump.width = static_cast<int32_t>(be32(bytes, 16));
    dump.height = static_cast<int32_t>(be32(bytes, 20));
    const size_t start = headerSize + size_t{colors} * 12;
    if (bitsPerPixel != 32 || bytes.size() < start + size_t(bytesPerLine) * size_t(dump.height))
        return std::nullopt;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x) {
            const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * 4;
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const uint32_t byte = uint8_t(bytes[at + size_t(i)]);
                value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            dump.pixels.push_back(0xff000000u | (value & 0xffffffu));
        }
    return dump;
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_saved)
            ::setenv(m_name, m_saved->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

// Quits the loop after a while, so that a lost close request fails the test instead of hanging it.
class Deadline : public CmObject {
public:
    explicit Deadline(UController* controller) : m_controller(controller) {}
    int32_t notify(FMessage&) override
    {
        fired = true;
        m_controller->quit();
        return 1;
    }
    bool fired = false;

private:
    UController* m_controller;
};

} // namespace

TEST(XvfbFrame, ShowsAtItsPlacementDrawsLikeHeadlessAndClosesOnRequest)
{
    if (!haveTools())
        GTEST_SKIP() << "Xvfb, xwd or python3-xlib is not installed";
    const std::string savedCompany = FApplicationIdentity::companyName();
    const std::string savedProduct = FApplicationIdentity::productName();
    char pattern[] = "/tmp/ws-xvfb-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    VirtualScreen screen;
    ASSERT_TRUE(screen.start());
    ScopedVariable displayVariable("DISPLAY", screen.name());

    platform::Settings store(folder + "/settings.conf");
    const std::string key = "Software\\Orvantide\\" + std::string(kTitle);
    UFramePlacement stored;
    stored.rect = {100, 80, 800, 600};
    ASSERT_TRUE(stored.write(store, key));

    UApplication::Setup setup;
    setup.displayName = kTitle;
    setup.store = &store;
    std::vector<uint32_t> shown;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UApplication application(*display, setup);
        ASSERT_FALSE(application.isAborted()) << application.controller().abortReason();
        UController& controller = application.controller();
        application.createMenuBar();
        // Let the server map and draw the frame.
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        controller.paintFrame();
        for (int i = 0; i < 5; ++i)
            (void)controller.processMessage(10);

        int32_t code = -1;
        const std::string geometry = folder + "/geometry";
        ASSERT_TRUE(platform::runProgram(kPython, {kHelper, "geometry", kTitle, geometry}, code));
        ASSERT_EQ(code, 0) << "no window titled " << kTitle;
        std::ifstream in(geometry);
        int32_t x = 0, y = 0, w = 0, h = 0;
        in >> x >> y >> w >> h;
        EXPECT_EQ((platform::Rect{x, y, w, h}), stored.rect);

        const std::string dumpPath = folder + "/frame.xwd";
        ASSERT_TRUE(platform::runProgram(kXwd, {"-name", kTitle, "-silent", "-out", dumpPath}, code));
        ASSERT_EQ(code, 0);
        const auto dump = readXwd(dumpPath);
        ASSERT_TRUE(dump);
        ASSERT_EQ(dump->width, 800);
        ASSERT_EQ(dump->height, 600);
        shown = dump->pixels;

        Deadline deadline(&controller);
        UTimer* timer = controller.addTimer(&deadline, 0, 10000);
        ASSERT_TRUE(platform::runProgram(kPython, {kHelper, "delete", kTitle}, code));
        ASSERT_EQ(code, 0);
        controller.run(&application);
        EXPECT_FALSE(deadline.fired) << "WM_DELETE_WINDOW did not end the loop";
        controller.removeTimer(timer);
    }
    // The placement is stored when the window system ends.
    platform::Settings reread(folder + "/settings.conf");
    const auto placement = UFramePlacement::read(reread, key);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->rect, stored.rect);

    // The same frame drawn headless gives the same pixels.
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay headless(clock, {{0, 0, 1280, 1024}});
        UApplication application(headless, setup);
        application.createMenuBar();
        application.controller().paintFrame();
        const platform::Surface* image = headless.screenImage(application.controller().getFrameWindow());
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width(), 800);
        ASSERT_EQ(image->height(), 600);
        int32_t differing = 0;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x)
                differing += (image->pixel(x, y) | 0xff000000u) != shown[size_t(y) * 800 + size_t(x)] ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
    FApplicationIdentity::setCompanyName(savedCompany);
    FApplicationIdentity::setProductName(savedProduct);
    std::filesystem::remove_all(folder);
}

} // namespace xvfb_test
