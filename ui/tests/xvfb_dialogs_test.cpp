// An alert with its check box, a standard dialog whose field is being edited (caret and
// selection showing) and a pop-up slider, drawn through SDL2 on a virtual X server of the test's
// own: each window's screenshot equals what was drawn, and the same scenes on the headless display
// show the same pixels. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/ufloatvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextedit.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/dialog/upopupslider.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"

namespace xvfb_dialogs_test {

using platform::Rect;

constexpr const char* kDialogsXvfb = "/usr/bin/Xvfb";
constexpr const char* kDialogsXwd = "/usr/bin/xwd";
constexpr int32_t kDialogsScreenWidth = 1280;
constexpr int32_t kDialogsScreenHeight = 1024;

// An X server of the test's own on a display number nobody uses; ended with the object.
class DialogsScreen {
public:
    bool start()
    {
        for (int number = 91; number < 101; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            m_name = ":" + std::to_string(number);
            const std::string size =
                std::to_string(kDialogsScreenWidth) + "x" + std::to_string(kDialogsScreenHeight) + "x24";
            if (!m_server.start(kDialogsXvfb, {m_name, "-screen", "0", size, "-nolisten", "tcp"}))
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

class DialogsDisplayVariable {
public:
    explicit DialogsDisplayVariable(const std::string& value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_saved = old;
        ::setenv("DISPLAY", value.c_str(), 1);
    }
    ~DialogsDisplayVariable()
    {
        if (m_saved)
            ::setenv("DISPLAY", m_saved->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::optional<std::string> m_saved;
};

struct DialogsDump {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;   // 0xffRRGGBB
};

uint32_t dialogsBe32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The X window's pixels through xwd.
std::optional<DialogsDump> dialogsDumpWindow(unsigned long window, const std::string& path)
{
    int32_t code = -1;
    if (!platform::runProgram(kDialogsXwd, {"-id", std::to_string(window), "-silent", "-out", path}, code) ||
        code != 0)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.size() < 100)
        return std::nullopt;
    const uint32_t headerSize = dialogsBe32(bytes, 0);
    const uint32_t byteOrder = dialogsBe32(bytes, 28);
    const uint32_t bitsPerPixel = dialogsBe32(bytes, 44);
    const uint32_t bytesPerLine = dialogsBe32(bytes, 48);
    const uint32_t colors = dialogsBe32(bytes, 76);
    DialogsDump dump;
    dump.width = static_cast<int32_t>(dialogsBe32(bytes, 16));
    dump.height = static_cast<int32_t>(dialogsBe32(bytes, 20));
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

int32_t dialogsDiffering(const platform::Surface& image, const DialogsDump& dump)
{
    if (image.width() != dump.width || image.height() != dump.height)
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x)
            differing +=
                (image.pixel(x, y) | 0xff000000u) != dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)];
    return differing;
}

int32_t dumpsDiffering(const DialogsDump& a, const DialogsDump& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int32_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing;
}

DialogsDump dialogsCopy(const platform::Surface& image)
{
    DialogsDump copy;
    copy.width = image.width();
    copy.height = image.height();
    for (int32_t y = 0; y < copy.height; ++y)
        for (int32_t x = 0; x < copy.width; ++x)
            copy.pixels.push_back(image.pixel(x, y) | 0xff000000u);
    return copy;
}

// Runs inside a modal loop: waits some rounds (letting the server map and expose the window),
// then hands the front modal window to the capture.
class DialogsStep : public CmObject {
public:
    DialogsStep(UController& controller, int32_t rounds, std::function<void(UWindow&)> capture)
        : m_controller(controller), m_rounds(rounds), m_capture(std::move(capture))
    {
    }
    ~DialogsStep() override { FMessenger::instance()->cancelPosted(this); }
    void start() { repost(); }
    int32_t notify(FMessage&) override
    {
        if (++m_round < m_rounds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_rounds > 1 ? 20 : 0));
            repost();
            return 1;
        }
        UWindow* window = m_controller.desktop().front(UDesktop::kModal);
        EXPECT_NE(window, nullptr);
        if (window)
            m_capture(*window);
        return 1;
    }
    bool ran() const { return m_round >= m_rounds; }

private:
    void repost()
    {
        FMessenger::instance()->post(this, new FMessage("Step"));
        m_controller.display().postWakeup();
    }
    UController& m_controller;
    int32_t m_rounds;
    int32_t m_round = 0;
    std::function<void(UWindow&)> m_capture;
};

// What each scene showed.
struct DialogsScenes {
    DialogsDump alert;
    DialogsDump editing;
    DialogsDump popup;
    bool caretShown = false;
};

// The window's pixels as the display shows them: xwd on the server, the presented image headless.
using DialogsGrab = std::function<std::optional<DialogsDump>(UWindow&, const char* name)>;

void pressEscape(UController& controller, UWindow& window)
{
    platform::DisplayEvent event;
    event.type = platform::EventType::KeyDown;
    event.window = window.nativeWindow();
    event.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
    EXPECT_TRUE(controller.display().injectEvent(event));
}

// The three scenes; `rounds` loop passes before each capture; `caret` (headless) brings the field's
// caret to the shown state of the real run before the capture.
void runDialogsScenes(UController& controller, int32_t rounds, const DialogsGrab& grab, DialogsScenes& out,
                      const std::function<void(UTextEdit&)>& matchCaret)
{
    // An alert with a ticked check box, closed by Escape.
    {
        DialogsStep step(controller, rounds, [&](UWindow& window) {
            if (UControl* box = findControlByTag(&window, UAlert::kCheckBoxTag))
                box->setValue(1);
            window.paint();
            if (auto shot = grab(window, "alert"))
                out.alert = *shot;
            pressEscape(controller, window);
        });
        step.start();
        uint8_t dontAsk = 0;
        EXPECT_EQ(runAlert("The take could not be saved.\nThe folder is write-protected.", "Retry", "Save As...",
                           "Cancel", &dontAsk),
                  0);
        EXPECT_TRUE(step.ran());
    }
    // A standard dialog whose field is open with part of its text selected.
    {
        auto* content = new UView(URect(0, 0, 260, 44), "Rename");
        auto* edit = new UTextEdit(URect(10, 10, 250, 32), UTextEdit::kNoSizeToFit, nullptr, -1, "Vocals take 3");
        EXPECT_TRUE(content->addView(edit));
        DialogsStep step(controller, rounds, [&](UWindow& window) {
            controller.setFocusView(edit);
            EXPECT_TRUE(edit->isEditing());
            edit->select(7, 11);
            if (matchCaret)
                matchCaret(*edit);
            out.caretShown = edit->cell().isCaretShown();
            window.paint();
            if (auto shot = grab(window, "editing"))
                out.editing = *shot;
            edit->cell().endEditing();
            window.performClose();
        });
        step.start();
        (void)runStandardDialog(content, 0, true, "Rename Take");
        EXPECT_TRUE(step.ran());
    }
    // A pop-up slider at 30 percent.
    {
        auto value = Orvantide::IPtr<UValue>::adopt(new UFloatValue(0.0f, 1.0f));
        value->setNormalized(0.3f);
        auto* popup = new UPopupSlider(value.get(), 1);
        popup->moveTo({500, 400});
        EXPECT_TRUE(popup->open());
        for (int32_t i = 0; i < rounds; ++i) {
            (void)controller.processMessage(rounds > 1 ? 10 : 0);
        }
        popup->paint();
        if (auto shot = grab(*popup, "popup"))
            out.popup = *shot;
        popup->closeWindow();
        popup->release();
    }
}

TEST(XvfbDialogs, AlertEditedFieldAndPopupSliderShowAsHeadless)
{
    if (!std::filesystem::exists(kDialogsXvfb) || !std::filesystem::exists(kDialogsXwd))
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    char pattern[] = "/tmp/ws-xvfbdlg-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    DialogsScreen screen;
    ASSERT_TRUE(screen.start());
    DialogsDisplayVariable variable(screen.name());
    UController::Setup setup;
    setup.displayName = "XvfbDialogs";

    DialogsScenes shown;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        for (int i = 0; i < 20; ++i)
            (void)controller.processMessage(10);
        const DialogsGrab grab = [&](UWindow& window, const char* name) -> std::optional<DialogsDump> {
            (void)display->present(window.nativeWindow());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto shot = dialogsDumpWindow(display->x11Handles(window.nativeWindow()).window,
                                          folder + "/" + name + ".xwd");
            EXPECT_TRUE(shot) << name;
            if (shot) {
                EXPECT_EQ(dialogsDiffering(*display->backBuffer(window.nativeWindow()), *shot), 0) << name;
            }
            return shot;
        };
        runDialogsScenes(controller, 15, grab, shown, nullptr);
        controller.shutdownWindowSystem();
    }
    ASSERT_GT(shown.alert.width, 0);
    ASSERT_GT(shown.editing.width, 0);
    ASSERT_GT(shown.popup.width, 0);

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kDialogsScreenWidth, kDialogsScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    controller.setSleeper([&clock](int32_t ms) { clock.advance(int64_t(ms) * 1000000); });
    const DialogsGrab grab = [&](UWindow& window, const char* name) -> std::optional<DialogsDump> {
        (void)headless.present(window.nativeWindow());
        const platform::Surface* image = headless.screenImage(window.nativeWindow());
        EXPECT_NE(image, nullptr) << name;
        return image ? std::optional<DialogsDump>(dialogsCopy(*image)) : std::nullopt;
    };
    const auto matchCaret = [&](UTextEdit& edit) {
        // The caret blinks on the window system's clock: one period on shows or hides it.
        for (int32_t i = 0; i < 2 && edit.cell().isCaretShown() != shown.caretShown; ++i) {
            clock.advance(int64_t(UTextEditCell::kBlinkMs) * 1000000);
            while (controller.hasPendingMessages())
                (void)controller.processMessage(0);
        }
    };
    DialogsScenes drawn;
    runDialogsScenes(controller, 1, grab, drawn, matchCaret);
    EXPECT_EQ(drawn.caretShown, shown.caretShown);
    const struct {
        const char* what;
        const DialogsDump& drawn;
        const DialogsDump& shown;
    } scenes[] = {{"alert", drawn.alert, shown.alert},
                  {"editing", drawn.editing, shown.editing},
                  {"popup", drawn.popup, shown.popup}};
    for (const auto& scene : scenes) {
        EXPECT_EQ(scene.drawn.width, scene.shown.width) << scene.what;
        EXPECT_EQ(scene.drawn.height, scene.shown.height) << scene.what;
        EXPECT_EQ(dumpsDiffering(scene.drawn, scene.shown), 0) << scene.what;
    }
    controller.shutdownWindowSystem();
}

} // namespace xvfb_dialogs_test
