// The colour windows drawn through SDL2 on a virtual X server of the test's own: the colour setup
// (basic and custom cells, circle, luminance bar and their markers), the colour dialog, the font
// dialog, an open colour-set pop-up (inside its outline) and a scroll view with both bitmap scroll
// bars. Each window's screenshot equals its back buffer, and the same scenes on the headless
// display show the same pixels; the screenshots stay behind as PNGs in the working folder.
// Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/graphics/ufontdesc.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/region.h"
#include "ui/colour/ucolorcell.h"
#include "ui/colour/ucolorpictures.h"
#include "ui/colour/ucolorselectordialog.h"
#include "ui/colour/ucolorset.h"
#include "ui/colour/ucolorsetpopup.h"
#include "ui/colour/ucolorsetup.h"
#include "ui/composite/ubitmapscrollbar.h"
#include "ui/composite/ucolorcircle.h"
#include "ui/composite/ufontdialog.h"
#include "ui/control/uscrollview.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/draw/ufonttable.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/lists/upopupselector.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/uwindowshape.h"
#include "modalsteps.h"
#include "xvfbharness.h"

namespace xvfb_colour_test {

using Orvantide::IPtr;
using platform::Rect;

constexpr int32_t kColourScreenWidth = 1280;
constexpr int32_t kColourScreenHeight = 1024;

struct ColourShots {
    xvfbharness::Dump setup;
    xvfbharness::Dump selector;
    xvfbharness::Dump font;
    xvfbharness::Dump popup;
    xvfbharness::Dump scroll;
    std::optional<platform::Region> popupShape;
};

// The window's pixels as the display shows them: xwd on the server, the presented image headless.
using ColourGrab = std::function<std::optional<xvfbharness::Dump>(UWindow&, const char* name)>;

IPtr<UColorSet> customColours()
{
    auto set = IPtr<UColorSet>::adopt(new UColorSet("Track Colors"));
    const uint32_t colours[] = {0xC04040, 0x40C040, 0x4040C0, 0xC0C040, 0x40C0C0, 0xC040C0, 0x808080, 0xF0A030};
    for (int32_t i = 0; i < 8; ++i) {
        const UColor colour = UColor::UColorWithRGB(colours[i]);
        set->addColor(("Track " + std::to_string(i + 1)).c_str(), &colour, -1);
    }
    return set;
}

// The skin: the generated disc and the 16 generated scroll-bar bitmaps.
IPtr<USkinDescription> colourSkin()
{
    const auto bitmapOf = [](const platform::Surface& surface) {
        auto* bitmap = new UBitmap(UPoint{surface.width(), surface.height()});
        platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                pixels.row(y)[x] = surface.pixel(x, y);
        return IPtr<UBitmap>::adopt(bitmap);
    };
    auto skin = IPtr<USkinDescription>::adopt(new USkinDescription);
    platform::Surface disc;
    EXPECT_TRUE(UColorPictures::drawColorCircle(disc));
    skin->addBitmap("bmColorCircle", bitmapOf(disc).get());
    auto collection = IPtr<UBitmapCollection>::adopt(new UBitmapCollection);
    for (int32_t i = 0; i < UColorPictures::kScrollBarBitmaps; ++i) {
        platform::Surface surface;
        EXPECT_TRUE(UColorPictures::drawScrollBarBitmap(i, surface));
        EXPECT_TRUE(collection->add(bitmapOf(surface).take()));
    }
    skin->addBitmapCollection(UBitmapScrollBar::kSchemeCollection, collection.get());
    return skin;
}

void pressEscape(UController& controller, UWindow& window)
{
    platform::DisplayEvent event;
    event.type = platform::EventType::KeyDown;
    event.window = window.nativeWindow();
    event.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
    EXPECT_TRUE(controller.display().injectEvent(event));
}

// Opens a window that is not modal, lets the loop run and captures it; the caller's reference ends it.
void showPlain(UController& controller, UWindow& window, int32_t rounds, const ColourGrab& grab, const char* name,
               xvfbharness::Dump& out)
{
    window.moveTo({40, 40});
    EXPECT_TRUE(window.open()) << name;
    window.setUpdateSuspended(false);
    for (int32_t i = 0; i < rounds; ++i)
        (void)controller.processMessage(rounds > 1 ? 10 : 0);
    window.paint();
    if (auto shot = grab(window, name))
        out = *shot;
}

// The shipped skin for one run of the scenes (the setup dialog's template comes from it); its look
// goes to a scratch scheme.
class ColourScenesSkin {
public:
    ColourScenesSkin()
    {
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        UIViewBuilder::install();
        UIWizard& wizard = UIWizard::getInstance();
        loaded = wizard.loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str());
        EXPECT_TRUE(loaded) << wizard.getErrorText();
        UISkinLoader::prepareAndNotify(wizard);
    }
    ~ColourScenesSkin()
    {
        setDialogTemplates(nullptr);
        UIWizard::setTemplateBuildHook(nullptr);
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_saved);
    }
    ColourScenesSkin(const ColourScenesSkin&) = delete;
    ColourScenesSkin& operator=(const ColourScenesSkin&) = delete;
    bool loaded = false;

private:
    UScheme m_look;
    UScheme* m_saved = UScheme::getTemporaryScheme();
};

void runColourScenes(UController& controller, int32_t rounds, const ColourGrab& grab, ColourShots& out)
{
    const ColourScenesSkin shipped;
    ASSERT_TRUE(shipped.loaded);
    // The generated pictures stand in for the skin's own, as both displays draw them alike.
    UIWizard::getOrCreate().setDescription(colourSkin().get());
    EXPECT_TRUE(UColorCircle::installAsPickers());
    UScrollView::setScrollBarMaker(&UBitmapScrollBar::makeSchemeBar);
    // The setup with custom entry 3 selected and a picked colour away from the disc's centre.
    {
        auto custom = customColours();
        auto setup = IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, custom.get(), ""));
        setup->setSelectedIndex(3);
        modalsteps::CaptureStep step(
            controller, rounds, [&] { return controller.desktop().front(UDesktop::kModal); }, [&](UWindow& window) {
            setup->findValue("hue")->setValueAndSend(40);
            setup->findValue("sat")->setValueAndSend(200);
            setup->findValue("lum")->setValueAndSend(100);
            window.paint();
            if (auto shot = grab(window, "setup"))
                out.setup = *shot;
            pressEscape(controller, window);
        });
        step.start();
        EXPECT_TRUE(setup->runDialog());
        EXPECT_TRUE(step.ran());
        EXPECT_FALSE(setup->isAccepted());
    }
    // The colour dialog on a light orange.
    {
        auto selector = IPtr<UColorSelector>::adopt(new UColorSelector(0));
        const UColor orange = UColor::UColorWithRGB(0xFFD564);
        selector->setColor(&orange);
        auto dialog = IPtr<UColorSelectorDialog>::adopt(new UColorSelectorDialog(Rect{40, 40, 400, 310}, selector.get()));
        showPlain(controller, *dialog, rounds, grab, "selector", out.selector);
    }
    // The font dialog over three faces, each row in its own face.
    {
        const UFontTable table(std::vector<UFontDesc>{UFontDesc(1, "DejaVu Sans"), UFontDesc(2, "DejaVu Sans Mono"),
                                                      UFontDesc(3, "DejaVu Serif")});
        auto dialog = IPtr<UFontDialog>::adopt(new UFontDialog(nullptr, &table));
        dialog->setFont(UFont(2, "DejaVu Sans Mono", 14, 0x1));
        showPlain(controller, *dialog, rounds, grab, "font", out.font);
    }
    // The colour-set pop-up, open with entry 2 highlighted.
    {
        auto set = customColours();
        // The running pop-up selector, which no desktop plane lists.
        modalsteps::CaptureStep step(
            controller, rounds, []() -> UWindow* { return UPopupSelectorWindow::running(); }, [&](UWindow& window) {
            // The pop-up's first paint waits for an idle loop, which the steps never leave.
            std::vector<UView*> strips;
            window.collectViews("UColorSetPopupView", strips, true);
            EXPECT_EQ(strips.size(), 1u);
            for (UView* strip : strips)
                EXPECT_TRUE(UScrollView::paintViewNow(*strip, strip->getSizeRect(), true));
            window.paint();
            // The outline the window was given (the SDL2 display hands it on to the server).
            if (auto* outline = dynamic_cast<URegion*>(window.getShape()); outline && outline->getRegion())
                out.popupShape = *outline->getRegion();
            if (auto shot = grab(window, "popup"))
                out.popup = *shot;
            pressEscape(controller, window);
        });
        step.start();
        EXPECT_EQ(chooseFromColorSet(set.get(), UColor::UColorFromTable(7), platform::Point{300, 300}, 2, 22, 22), 2);
        EXPECT_TRUE(step.ran());
    }
    // Both bitmap scroll bars, their thumbs part way along.
    {
        auto window = IPtr<UDocWindow>::adopt(new UDocWindow(Rect{40, 40, 300, 200}, 0, "Bars"));
        auto* view = new UScrollView(URect(0, 0, 300, 200), UScrollView::kHorizontalBar | UScrollView::kVerticalBar,
                                     new UView(URect(0, 0, 900, 700), nullptr));
        EXPECT_TRUE(window->addView(view));
        EXPECT_NE(castTo<UBitmapScrollBar>(view->getVerticalBar()), nullptr);
        EXPECT_NE(castTo<UBitmapScrollBar>(view->getHorizontalBar()), nullptr);
        view->setHorizontalPosition(300);
        view->setVerticalPosition(200);
        showPlain(controller, *window, rounds, grab, "scroll", out.scroll);
    }
    UScrollView::setScrollBarMaker(nullptr);
}

// Pixels that differ, counting only those inside the outline when there is one.
int32_t differingInside(const xvfbharness::Dump& a, const xvfbharness::Dump& b, const std::optional<platform::Region>& inside)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int32_t count = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const size_t at = size_t(y) * size_t(a.width) + size_t(x);
            if ((!inside || inside->contains({x, y})) && (a.pixels[at] | 0xFF000000u) != (b.pixels[at] | 0xFF000000u))
                ++count;
        }
    return count;
}

TEST(XvfbColour, SetupDialogsPopupAndBitmapBarsShowAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbcolour");
    ASSERT_FALSE(dumps.path().empty());
    const std::string& folder = dumps.path();
    xvfbharness::Screen screen(221, 226, kColourScreenWidth, kColourScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());
    UController::Setup setup;
    setup.displayName = "XvfbColour";

    ColourShots shown;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        ASSERT_TRUE(controller.initWindowSystem(setup)) << controller.abortReason();
        for (int i = 0; i < 20; ++i)
            (void)controller.processMessage(10);
        const ColourGrab grab = [&](UWindow& window, const char* name) -> std::optional<xvfbharness::Dump> {
            (void)display->present(window.nativeWindow());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto shot = xvfbharness::dumpWindow(display->x11Handles(window.nativeWindow()).window,
                                                folder + "/" + name + ".xwd");
            EXPECT_TRUE(shot) << name;
            if (shot) {
                const platform::Surface* buffer = display->backBuffer(window.nativeWindow());
                EXPECT_NE(buffer, nullptr) << name;
                auto* outline = dynamic_cast<URegion*>(window.getShape());
                const platform::Region* shape = outline ? outline->getRegion() : nullptr;
                if (buffer) {
                    EXPECT_EQ(differingInside(xvfbharness::copyOf(*buffer), *shot,
                                              shape ? std::optional<platform::Region>(*shape) : std::nullopt),
                              0)
                        << name;
                }
                EXPECT_TRUE(xvfbharness::keepAsPng(*shot, std::string("xvfb_colour_") + name + ".png")) << name;
            }
            return shot;
        };
        runColourScenes(controller, 15, grab, shown);
        controller.shutdownWindowSystem();
    }
    for (const xvfbharness::Dump* shot : {&shown.setup, &shown.selector, &shown.font, &shown.popup, &shown.scroll})
        ASSERT_GT(shot->width, 0);
    ASSERT_TRUE(shown.popupShape) << "the pop-up's outline reached the display";

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kColourScreenWidth, kColourScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    ASSERT_TRUE(controller.initWindowSystem(setup));
    controller.setSleeper([&clock](int32_t ms) { clock.advance(int64_t(ms) * 1000000); });
    const ColourGrab grab = [&](UWindow& window, const char* name) -> std::optional<xvfbharness::Dump> {
        (void)headless.present(window.nativeWindow());
        const platform::Surface* image = headless.screenImage(window.nativeWindow());
        EXPECT_NE(image, nullptr) << name;
        return image ? std::optional<xvfbharness::Dump>(xvfbharness::copyOf(*image)) : std::nullopt;
    };
    ColourShots drawn;
    runColourScenes(controller, 1, grab, drawn);
    ASSERT_TRUE(drawn.popupShape);
    EXPECT_TRUE(*drawn.popupShape == *shown.popupShape);
    const struct {
        const char* what;
        const xvfbharness::Dump& drawn;
        const xvfbharness::Dump& shown;
        std::optional<platform::Region> inside;
    } scenes[] = {{"setup", drawn.setup, shown.setup, std::nullopt},
                  {"selector", drawn.selector, shown.selector, std::nullopt},
                  {"font", drawn.font, shown.font, std::nullopt},
                  {"popup", drawn.popup, shown.popup, shown.popupShape},
                  {"scroll", drawn.scroll, shown.scroll, std::nullopt}};
    for (const auto& scene : scenes) {
        EXPECT_EQ(scene.drawn.width, scene.shown.width) << scene.what;
        EXPECT_EQ(scene.drawn.height, scene.shown.height) << scene.what;
        EXPECT_EQ(differingInside(scene.drawn, scene.shown, scene.inside), 0) << scene.what;
    }
    controller.shutdownWindowSystem();
}

} // namespace xvfb_colour_test
