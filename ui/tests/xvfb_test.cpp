#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/component/iplugview.h"
#include "foundation/message/fmessage.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "ui/app/uapplication.h"
#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uprogramicon.h"
#include "ui/draw/urubberband.h"
#include "ui/view/uscheme.h"
#include "ui/view/utextview.h"
#include "ui/window/udocwindow.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uplugview.h"
#include "ui/window/uframeplacement.h"
#include "xvfbharness.h"

namespace xvfb_test {

namespace {

using xvfbharness::kXvfb;
using xvfbharness::kXwd;
constexpr const char* kPython = "/usr/bin/python3";
const std::string kHelper = std::string(WS_TEST_DATA) + "/xwindow.py";
constexpr const char* kTitle = "XvfbCheck";
constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr const char* kXwininfo = "/usr/bin/xwininfo";
constexpr const char* kDocTitle = "XvfbDocuments";

bool haveTools()
{
    for (const char* tool : {kXvfb, kXwd, kPython})
        if (!std::filesystem::exists(tool))
            return false;
    int32_t code = -1;
    return platform::runProgram(kPython, {"-c", "import Xlib"}, code) && code == 0;
}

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

class ColourView : public UView {
public:
    ColourView(const platform::Rect& frame, platform::Color colour) : UView(frame), m_colour(colour) {}
    void draw(UDrawPort& port, const platform::Rect& update) override { port.fillRect(update, m_colour); }

private:
    platform::Color m_colour;
};

// A plug-in view that only keeps the parent it was given.
class ParentKeepingPlugView : public Orvantide::IPlugView {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    Orvantide::tresult checkPlatformType(const char*) override { return Orvantide::kResultOk; }
    Orvantide::tresult attachToParent(void* p, const char*) override
    {
        parent = p;
        return Orvantide::kResultOk;
    }
    Orvantide::tresult detachFromParent() override
    {
        parent = nullptr;
        return Orvantide::kResultOk;
    }
    Orvantide::tresult wheelTurned(float) override { return Orvantide::kResultOk; }
    Orvantide::tresult keyPressed(char16_t, int16_t, int16_t) override { return Orvantide::kResultFalse; }
    Orvantide::tresult keyReleased(char16_t, int16_t, int16_t) override { return Orvantide::kResultFalse; }
    Orvantide::tresult getViewSize(Orvantide::ViewRect* size) override
    {
        *size = {0, 0, 100, 80};
        return Orvantide::kResultOk;
    }
    Orvantide::tresult viewSizeChanged(Orvantide::ViewRect*) override { return Orvantide::kResultOk; }
    Orvantide::tresult focusChanged(bool) override { return Orvantide::kResultOk; }
    Orvantide::tresult setHostFrame(Orvantide::IPlugFrame*) override { return Orvantide::kResultOk; }
    Orvantide::tresult canResizeView() override { return Orvantide::kResultFalse; }
    Orvantide::tresult checkViewSize(Orvantide::ViewRect*) override { return Orvantide::kResultFalse; }
    uint32_t refs = 1;
    void* parent = nullptr;
};

// The same two document windows on any display: a red one with a grip behind a blue one.
struct TwoDocuments {
    std::unique_ptr<UDocWindow> red;
    std::unique_ptr<UDocWindow> blue;

    void open()
    {
        const uint32_t style = UWindow::kStyleSizeStored | UWindow::kStyleSizeGrip;
        red = std::make_unique<UDocWindow>(platform::Rect{40, 40, 300, 200}, style, "Red");
        blue = std::make_unique<UDocWindow>(platform::Rect{200, 120, 300, 200}, style, "Blue");
        for (auto [window, colour] : {std::pair{red.get(), platform::rgb(200, 0, 0)}, std::pair{blue.get(), platform::rgb(0, 0, 200)}}) {
            auto* view = new ColourView({0, 0, 1000, 1000}, colour);
            window->addSubview(view);
            view->releaseReference();
            (void)window->open();
            window->setUpdateSuspended(false);
            window->paint();
        }
    }
};

void pump(UController& controller, int times)
{
    for (int i = 0; i < times; ++i)
        (void)controller.processMessage(10);
}

bool xdotool(const std::vector<std::string>& arguments)
{
    int32_t code = -1;
    return platform::runProgram(kXdotool, arguments, code) && code == 0;
}

class KeyLog : public UView {
public:
    KeyLog() : UView({0, 0, 10, 10}) {}
    // The modifier keys' own presses (xdotool presses Shift before "B") are left out.
    bool keyDown(const UKey& key) override
    {
        if (!key.isModifierKey())
            keys.push_back(key.toWord());
        return true;
    }
    std::vector<uint32_t> keys;
};

// Keys typed through xdotool, with the SDL scancode, the unshifted key symbol, the modifiers and
// the text the same press gives, for the injector.
struct TypedKey {
    const char* xdotool;
    int32_t scancode;
    int32_t keySym;
    uint32_t modifiers;
    const char* text;
};
const TypedKey kTypedKeys[] = {
    {"a", 4, 'a', 0, "a"},
    {"shift+b", 5, 'b', platform::kModShift, "B"},
    {"ctrl+c", 6, 'c', platform::kModCtrl, ""},
    {"F5", 62, 0x4000003e, 0, ""},
    {"Return", 40, '\r', 0, ""},
    {"Left", 80, 0x40000050, 0, ""},
};

// A 12 x 12 picture: a blue ring three pixels wide around a gradient, with one magenta corner
// pixel for the transparent colour.
Orvantide::IPtr<UBitmap> scenePicture()
{
    auto bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{12, 12}));
    platform::PixelView view = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool ring = x < 3 || y < 3 || x >= 9 || y >= 9;
            view.row(y)[x] = ring ? platform::rgb(30, 60, uint8_t(160 + 8 * x)) : platform::rgb(uint8_t(200 - 10 * x), uint8_t(80 + 12 * y), 40);
        }
    view.row(0)[0] = platform::rgb(255, 0, 255);
    view.row(5)[5] = platform::rgb(255, 0, 255);
    return bitmap;
}

// Everything the drawing layer shows in one view: lines, a dotted and a wide line, a frame, text in
// three alignments, a nine-part bitmap at two sizes, a disabled and a transparent picture and a
// tiled frame.
class SceneView : public UView {
public:
    SceneView() : UView({0, 0, 400, 240}), m_picture(scenePicture()) {}
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        port.fillRect(update, platform::rgb(250, 250, 245));
        port.setPen(udraw::makePen(platform::rgb(0, 0, 0), 1, false));
        port.moveTo({10, 10});
        port.lineTo({150, 40});
        port.setPen(udraw::makePen(platform::rgb(200, 0, 0), 1, true));
        port.moveTo({10, 20});
        port.lineTo({150, 20});
        port.setPen(udraw::makePen(platform::rgb(0, 120, 0), 3, false));
        port.moveTo({10, 50});
        port.lineTo({150, 70});
        port.frameRect({8, 80, 150, 80}, platform::rgb(0, 0, 160));
        port.setPen(udraw::makePen(platform::rgb(20, 20, 20), 1, false));
        UFont font(0, 14);
        port.setFont(font);
        port.drawStringInRect("Left", {10, 82, 146, 24}, 0x01, 2);
        port.drawStringInRect("Centred", {10, 106, 146, 24}, 0x00, 2);
        port.drawStringInRect("Right", {10, 130, 146, 24}, 0x02, 2);
        UDynamicBitmap nine(m_picture.get(), 0, URect{3, 3, 9, 9});
        port.drawBitmap(&nine, {0, 0, 12, 12}, {170, 10, 12, 12}, 4);
        port.drawBitmap(&nine, {0, 0, 12, 12}, {190, 10, 90, 40}, 4);
        port.drawBitmap(m_picture.get(), {0, 0, 12, 12}, {170, 60, 24, 24}, 5);
        port.drawBitmap(m_picture.get(), {0, 0, 12, 12}, {200, 60, 24, 24}, UBitmap::kModeTransparent);
        if (auto* device = dynamic_cast<IBitmapDevice*>(port.device())) {
            const platform::Rect r = port.getTransform().map(platform::Rect{170, 100, 110, 60});
            drawTiledFrame(*device, URect{r.x, r.y, r.right(), r.bottom()}, *m_picture, URect{3, 3, 3, 3});
        }
    }

private:
    Orvantide::IPtr<UBitmap> m_picture;
};

// The scene in a document window with the program icon in its system-menu box.
struct SceneDocument {
    std::unique_ptr<UDocWindow> window;

    void open(UMdiClient& mdi, const platform::Surface& icon)
    {
        mdi.layer().setIcon(icon);
        window = std::make_unique<UDocWindow>(platform::Rect{30, 30, 400, 240}, UWindow::kStyleSizeStored, "Scene");
        auto* view = new SceneView;
        window->addSubview(view);
        view->releaseReference();
        (void)window->open();
        window->setUpdateSuspended(false);
        window->paint();
    }
    // The band drawn into the window's buffer, composed and shown without repainting the views.
    std::unique_ptr<URubberBand> showBand(UMdiClient& mdi)
    {
        platform::Surface* buffer = mdi.layer().backBuffer(window->mdiWindow());
        auto band = std::make_unique<URubberBand>(platform::PixelView(*buffer), platform::Point{}, URect{40, 30, 300, 200},
                                                  platform::Point{40, 30}, URubberBand::kRight | URubberBand::kBottom);
        band->show();
        mdi.update(mdi.layer().clientRect(window->mdiWindow()));
        return band;
    }
    void hideBand(UMdiClient& mdi, URubberBand& band)
    {
        band.hide();
        mdi.update(mdi.layer().clientRect(window->mdiWindow()));
    }
};

// Every element kind of the scheme, its glyphs, check boxes, cross and progress bar, in a grid.
class SchemeView : public UView {
public:
    SchemeView() : UView({0, 0, 420, 300}) {}
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        port.fillRect(update, platform::rgb(236, 233, 216));
        UScheme& scheme = getScheme();
        port.setFont(scheme.getFont(1));
        for (int32_t kind = -3; kind <= 17; ++kind) {
            const int32_t cell = kind + 3;
            const platform::Rect rect{6 + (cell % 7) * 58, 6 + (cell / 7) * 40, 52, 32};
            port.setFill(scheme.getBrush(kind < 0 ? 3 : 0));
            (void)scheme.drawElement(port, rect, kind, "Title");
        }
        scheme.drawSmallGlyph(port, {6, 130, 12, 12}, true);
        scheme.drawSmallGlyph(port, {24, 130, 12, 12}, false);
        scheme.drawCheckBox(port, {42, 130, 13, 13}, true, platform::rgb(0, 0, 0), 13);
        scheme.drawCheckBox(port, {60, 130, 13, 13}, false, platform::rgb(0, 0, 0), 13);
        scheme.drawCheckMark(port, {78, 130, 13, 13}, platform::rgb(0, 0, 120));
        scheme.drawCross(port, {96, 130, 13, 13}, platform::rgb(160, 0, 0));
        scheme.drawProgress(port, {120, 130, 150, 16}, 0.4f, "40 %");
        scheme.drawBevel(port, {280, 130, 40, 16}, true);
        scheme.drawThinFrame(port, {330, 130, 40, 16}, false);
    }
};

// Fills, frames and labels five levels deep, with a wrapped text view at the bottom.
class NestedBox : public UView {
public:
    NestedBox(const platform::Rect& frame, int32_t level) : UView(frame), m_level(level) {}
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        port.fillRect(update, platform::rgb(uint8_t(250 - 30 * m_level), uint8_t(200 + 10 * m_level), 230));
        port.frameRect(bounds(), platform::rgb(0, 0, uint8_t(40 * m_level)));
        port.setFont(UFont(0, 11));
        port.drawStringInRect("L" + std::to_string(m_level), {2, 2, 30, 12}, UDrawDevice::kAlignLeft, 0);
    }

private:
    int32_t m_level;
};

UView* nestedTree()
{
    auto* root = new NestedBox({0, 150, 200, 140}, 0);
    UView* parent = root;
    for (int32_t level = 1; level < 5; ++level) {
        auto* child = new NestedBox({14, 14, parent->getWidth() - 24, parent->getHeight() - 22}, level);
        parent->addView(child);
        parent = child;
    }
    parent->addView(new UTextView(URect(4, 14, parent->getWidth() - 4, parent->getHeight() - 2),
                                  "Deep text wraps here", UTextView::kFromBottom | 1, nullptr));
    return root;
}

// The scheme's drawing and the nested tree in one document window.
struct SchemeDocument {
    std::unique_ptr<UDocWindow> window;

    void open()
    {
        window = std::make_unique<UDocWindow>(platform::Rect{20, 20, 440, 320}, UWindow::kStyleSizeStored, "Scheme");
        auto* view = new SchemeView;
        view->addView(nestedTree());
        window->addSubview(view);
        view->releaseReference();
        (void)window->open();
        window->setUpdateSuspended(false);
        window->paint();
    }
};

int32_t differingPixels(const platform::Surface& image, const std::vector<uint32_t>& shown, int32_t width)
{
    int32_t differing = 0;
    for (int32_t py = 0; py < image.height(); ++py)
        for (int32_t px = 0; px < image.width(); ++px)
            differing += (image.pixel(px, py) | 0xff000000u) != shown[size_t(py) * size_t(width) + size_t(px)] ? 1 : 0;
    return differing;
}

} // namespace

TEST(XvfbKeys, TypedKeysGiveTheInjectorsRecords)
{
    if (!haveTools() || !std::filesystem::exists(kXdotool))
        GTEST_SKIP() << "Xvfb, xwd, xdotool or python3-xlib is not installed";
    xvfbharness::Screen screen(91, 99);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable displayVariable(screen.name());
    UController::Setup setup;
    setup.displayName = kDocTitle;
    std::vector<uint32_t> typed;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kMdi);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        pump(controller, 30);
        KeyLog log;
        controller.setFocusView(&log);
        std::ostringstream id;
        id << display->x11Handles(controller.getFrameWindow()).window;
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", id.str()}));
        pump(controller, 10);
        for (const TypedKey& key : kTypedKeys) {
            ASSERT_TRUE(xdotool({"key", "--window", id.str(), key.xdotool}));
            pump(controller, 10);
        }
        controller.setFocusView(nullptr);
        typed = log.keys;
        controller.shutdownWindowSystem();
    }
    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, 1280, 1024}});
    UController controller(headless, UController::kMdi);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    KeyLog log;
    controller.setFocusView(&log);
    for (const TypedKey& key : kTypedKeys) {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.window = controller.getFrameWindow();
        event.key.scancode = key.scancode;
        event.key.keySym = key.keySym;
        event.key.modifiers = key.modifiers;
        std::snprintf(event.text, sizeof(event.text), "%s", key.text);
        ASSERT_TRUE(headless.injectEvent(event));
    }
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    controller.setFocusView(nullptr);
    EXPECT_EQ(log.keys.size(), std::size(kTypedKeys));
    EXPECT_EQ(typed, log.keys);
}

TEST(XvfbDocuments, CaptionMovesGripStopsPixelsMatchHeadlessAndPlugInChildSitsAtItsView)
{
    if (!haveTools() || !std::filesystem::exists(kXdotool) || !std::filesystem::exists(kXwininfo))
        GTEST_SKIP() << "Xvfb, xwd, xdotool, xwininfo or python3-xlib is not installed";
    char pattern[] = "/tmp/ws-xvfbdoc-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    xvfbharness::Screen screen(91, 99);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable displayVariable(screen.name());

    UController::Setup setup;
    setup.displayName = kDocTitle;
    platform::Rect frameRect;
    platform::Rect blueFrame;
    std::vector<uint32_t> shown;
    int32_t dumpWidth = 0;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kMdi);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        pump(controller, 30);
        TwoDocuments documents;
        documents.open();
        controller.paintFrame();
        pump(controller, 10);
        UMdiClient* mdi = controller.desktop().existingMdiClient();
        ASSERT_NE(mdi, nullptr);

        int32_t code = -1;
        const std::string geometry = folder + "/geometry";
        ASSERT_TRUE(platform::runProgram(kPython, {kHelper, "geometry", kDocTitle, geometry}, code));
        ASSERT_EQ(code, 0) << "no window titled " << kDocTitle;
        std::ifstream in(geometry);
        int32_t x = 0, y = 0, w = 0, h = 0;
        in >> x >> y >> w >> h;
        frameRect = display->windowRect(controller.getFrameWindow());
        ASSERT_EQ(w, frameRect.width);
        const platform::Rect area = mdi->area();
        auto onScreen = [&](platform::Point inArea) {
            return std::vector<std::string>{std::to_string(x + area.x + inArea.x), std::to_string(y + area.y + inArea.y)};
        };
        auto drag = [&](platform::Point from, platform::Point to) {
            std::vector<std::string> arguments{"mousemove"};
            for (const std::string& part : onScreen(from))
                arguments.push_back(part);
            arguments.insert(arguments.end(), {"sleep", "0.1", "mousedown", "1", "sleep", "0.1", "mousemove"});
            for (const std::string& part : onScreen(to))
                arguments.push_back(part);
            arguments.insert(arguments.end(), {"sleep", "0.1", "mouseup", "1", "sleep", "0.1"});
            ASSERT_TRUE(xdotool(arguments));
            pump(controller, 30);
        };

        // Moved by its caption.
        const platform::Rect before = documents.blue->frame();
        const platform::Rect caption = mdi->layer().frameRect(documents.blue->mdiWindow());
        const platform::Point grab{caption.right() - 60, caption.y + platform::MdiLayer::kBorder + 8};
        drag(grab, {grab.x + 60, grab.y + 40});
        EXPECT_EQ(documents.blue->frame(), (platform::Rect{before.x + 60, before.y + 40, before.width, before.height}));
        // Its grip stops at the smallest size.
        const platform::Rect client = documents.blue->frame();
        const platform::Point grip{client.right() - 3, client.bottom() - 3};
        drag(grip, {client.x + 10, client.y + 5});
        EXPECT_EQ(documents.blue->frame(), (platform::Rect{client.x, client.y, 80, 20}));
        blueFrame = documents.blue->frame();

        // A plug-in's child window sits at its view inside the frame.
        ParentKeepingPlugView plug;
        plug.addRef();
        auto* view = new UPlugView({10, 10, 100, 80}, "", &plug);
        documents.red->addSubview(view);
        view->releaseReference();
        view->attached(*documents.red);
        ASSERT_NE(view->childWindowHandle(), 0u);
        EXPECT_EQ(plug.parent, reinterpret_cast<void*>(static_cast<uintptr_t>(view->childWindowHandle())));
        const platform::Display::X11Handles handles = display->x11Handles(controller.getFrameWindow());
        std::ostringstream id;
        id << "0x" << std::hex << handles.window;
        const std::string children = folder + "/children";
        ASSERT_TRUE(platform::runProgram("/bin/sh", {"-c", std::string(kXwininfo) + " -children -id " + id.str() + " > " + children}, code));
        ASSERT_EQ(code, 0);
        std::ifstream listing(children);
        std::stringstream text;
        text << listing.rdbuf();
        std::ostringstream childId;
        childId << "0x" << std::hex << view->childWindowHandle();
        const platform::Rect redClient = documents.red->frame();
        const std::string placement = "100x80+" + std::to_string(area.x + redClient.x + 10) + "+" +
                                      std::to_string(area.y + redClient.y + 10);
        bool found = false;
        std::string line;
        while (std::getline(text, line))
            if (line.find(childId.str() + " ") != std::string::npos && line.find(placement) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << "no child " << childId.str() << " at " << placement << " in:\n" << text.str();
        documents.red->removeSubview(view);
        EXPECT_EQ(plug.parent, nullptr);
        controller.paintFrame();
        pump(controller, 10);

        const std::string dumpPath = folder + "/documents.xwd";
        ASSERT_TRUE(platform::runProgram(kXwd, {"-name", kDocTitle, "-silent", "-out", dumpPath}, code));
        ASSERT_EQ(code, 0);
        const auto dump = xvfbharness::readXwd(dumpPath);
        ASSERT_TRUE(dump);
        ASSERT_EQ(dump->width, frameRect.width);
        ASSERT_EQ(dump->height, frameRect.height);
        dumpWidth = dump->width;
        shown = dump->pixels;
        controller.shutdownWindowSystem();
    }

    // The same script headless gives the same pixels.
    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, 1280, 1024}});
    UController controller(headless, UController::kMdi);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    (void)headless.showWindow(controller.getFrameWindow(), platform::ShowState::Normal);
    (void)headless.setWindowRect(controller.getFrameWindow(), frameRect);
    controller.paintFrame();
    TwoDocuments documents;
    documents.open();
    documents.blue->moveTo({blueFrame.x, blueFrame.y});
    documents.blue->setSize({blueFrame.width, blueFrame.height});
    controller.paintFrame();
    const platform::Surface* image = headless.screenImage(controller.getFrameWindow());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), frameRect.width);
    int32_t differing = 0;
    for (int32_t py = 0; py < image->height(); ++py)
        for (int32_t px = 0; px < image->width(); ++px)
            differing += (image->pixel(px, py) | 0xff000000u) != shown[size_t(py) * size_t(dumpWidth) + size_t(px)] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    std::filesystem::remove_all(folder);
}

TEST(XvfbFrame, ShowsAtItsPlacementDrawsLikeHeadlessAndClosesOnRequest)
{
    if (!haveTools())
        GTEST_SKIP() << "Xvfb, xwd or python3-xlib is not installed";
    const std::string savedCompany = FApplicationIdentity::companyName();
    const std::string savedProduct = FApplicationIdentity::productName();
    char pattern[] = "/tmp/ws-xvfb-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    xvfbharness::Screen screen(91, 99);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable displayVariable(screen.name());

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
        const auto dump = xvfbharness::readXwd(dumpPath);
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

TEST(XvfbDrawing, ASceneInADocumentWindowShowsAsHeadlessAndTheBandLeavesNoTrace)
{
    if (!haveTools() || !std::filesystem::exists("/usr/bin/xprop"))
        GTEST_SKIP() << "Xvfb, xwd, xprop or python3-xlib is not installed";
    platform::Surface icon;
    ASSERT_TRUE(UProgramIcon::load(icon));
    ASSERT_EQ(icon.width(), 32);
    char pattern[] = "/tmp/ws-xvfbdraw-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    xvfbharness::Screen screen(91, 99);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable displayVariable(screen.name());
    constexpr const char* kSceneTitle = "XvfbDrawing";
    UController::Setup setup;
    setup.displayName = kSceneTitle;

    platform::Rect frameRect;
    std::vector<uint32_t> withBand;
    std::vector<uint32_t> withoutBand;
    int32_t dumpWidth = 0;
    std::string iconProperty;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kMdi);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        ASSERT_TRUE(display->setWindowIcon(controller.getFrameWindow(), icon));
        pump(controller, 30);
        UMdiClient* mdi = controller.desktop().mdiClient();
        ASSERT_NE(mdi, nullptr);
        SceneDocument scene;
        scene.open(*mdi, icon);
        controller.paintFrame();
        pump(controller, 10);
        frameRect = display->windowRect(controller.getFrameWindow());

        int32_t code = -1;
        auto dump = [&](const char* name, std::vector<uint32_t>& into) {
            const std::string path = folder + "/" + name;
            ASSERT_TRUE(platform::runProgram(kXwd, {"-name", kSceneTitle, "-silent", "-out", path}, code));
            ASSERT_EQ(code, 0);
            const auto image = xvfbharness::readXwd(path);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->width, frameRect.width);
            ASSERT_EQ(image->height, frameRect.height);
            dumpWidth = image->width;
            into = image->pixels;
        };
        std::unique_ptr<URubberBand> band = scene.showBand(*mdi);
        pump(controller, 5);
        dump("band.xwd", withBand);
        scene.hideBand(*mdi, *band);
        pump(controller, 5);
        dump("plain.xwd", withoutBand);

        // The icon as a window manager reads it.
        std::ostringstream id;
        id << "0x" << std::hex << display->x11Handles(controller.getFrameWindow()).window;
        const std::string property = folder + "/icon";
        ASSERT_TRUE(platform::runProgram("/bin/sh", {"-c", "/usr/bin/xprop -id " + id.str() + " _NET_WM_ICON > " + property}, code));
        std::ifstream in(property);
        std::stringstream text;
        text << in.rdbuf();
        iconProperty = text.str();
        controller.shutdownWindowSystem();
    }
    EXPECT_NE(iconProperty.find("Icon (32 x 32)"), std::string::npos) << iconProperty;

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, 1280, 1024}});
    UController controller(headless, UController::kMdi);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    (void)headless.showWindow(controller.getFrameWindow(), platform::ShowState::Normal);
    (void)headless.setWindowRect(controller.getFrameWindow(), frameRect);
    UMdiClient* mdi = controller.desktop().mdiClient();
    ASSERT_NE(mdi, nullptr);
    SceneDocument scene;
    scene.open(*mdi, icon);
    controller.paintFrame();
    const platform::Surface* image = headless.screenImage(controller.getFrameWindow());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), frameRect.width);
    EXPECT_EQ(differingPixels(*image, withoutBand, dumpWidth), 0) << "the scene";
    std::unique_ptr<URubberBand> band = scene.showBand(*mdi);
    image = headless.screenImage(controller.getFrameWindow());
    EXPECT_EQ(differingPixels(*image, withBand, dumpWidth), 0) << "the scene with the band";
    EXPECT_GT(differingPixels(*image, withoutBand, dumpWidth), 0) << "the band shows";
    scene.hideBand(*mdi, *band);
    image = headless.screenImage(controller.getFrameWindow());
    EXPECT_EQ(differingPixels(*image, withoutBand, dumpWidth), 0) << "the band hidden";
    std::filesystem::remove_all(folder);
}

TEST(XvfbSchemes, EveryElementAndANestedTreeShowAsInTheHeadlessBuffer)
{
    if (!haveTools())
        GTEST_SKIP() << "Xvfb, xwd or python3-xlib is not installed";
    char pattern[] = "/tmp/ws-xvfbscheme-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    xvfbharness::Screen screen(91, 99);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable displayVariable(screen.name());
    constexpr const char* kSchemeTitle = "XvfbSchemes";
    UController::Setup setup;
    setup.displayName = kSchemeTitle;

    platform::Rect frameRect;
    std::vector<uint32_t> shown;
    int32_t dumpWidth = 0;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kMdi);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        pump(controller, 30);
        ASSERT_NE(controller.desktop().mdiClient(), nullptr);
        SchemeDocument document;
        document.open();
        controller.paintFrame();
        pump(controller, 10);
        frameRect = display->windowRect(controller.getFrameWindow());
        const std::string path = folder + "/scheme.xwd";
        int32_t code = -1;
        ASSERT_TRUE(platform::runProgram(kXwd, {"-name", kSchemeTitle, "-silent", "-out", path}, code));
        ASSERT_EQ(code, 0);
        const auto image = xvfbharness::readXwd(path);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, frameRect.width);
        ASSERT_EQ(image->height, frameRect.height);
        dumpWidth = image->width;
        shown = image->pixels;
        controller.shutdownWindowSystem();
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, 1280, 1024}});
    UController controller(headless, UController::kMdi);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    (void)headless.showWindow(controller.getFrameWindow(), platform::ShowState::Normal);
    (void)headless.setWindowRect(controller.getFrameWindow(), frameRect);
    ASSERT_NE(controller.desktop().mdiClient(), nullptr);
    controller.paintFrame();
    const platform::Surface* image = headless.screenImage(controller.getFrameWindow());
    ASSERT_TRUE(image);
    // The document covers most of its 440 x 320 pixels of the empty frame.
    EXPECT_GT(differingPixels(*image, shown, dumpWidth), 100000);
    SchemeDocument document;
    document.open();
    controller.paintFrame();
    image = headless.screenImage(controller.getFrameWindow());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), frameRect.width);
    EXPECT_EQ(differingPixels(*image, shown, dumpWidth), 0);
    std::filesystem::remove_all(folder);
}

} // namespace xvfb_test
