// Golden pictures of a few templates of the shipped skin: each is built with a controller, put in a
// panel on the headless display and painted; the window's pixels must equal the PNG checked in
// under ui/tests/golden/ to the last pixel. Fonts come from the skin (DejaVu), so the pictures do
// not follow the machine's fonts.
//
// To write a missing or changed golden after reviewing the render: run with WS_WRITE_GOLDENS=1;
// the test then writes the picture and fails, so a write is never taken for a pass.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/object/funknown.h"
#include "foundation/value/uvalue.h"
#include "foundation/value/uvaluecontainer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/text/ufindtextcontroller.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/upanel.h"

namespace skingolden_test {

using Orvantide::IPtr;

std::string goldenFolder()
{
    return (std::filesystem::path(__FILE__).parent_path() / "golden").string();
}

// The surface's pixels as PNG rows, byte for byte (blue, green, red, alpha of each 0xAARRGGBB).
platform::Image imageOfSurface(const platform::Surface& surface)
{
    platform::Image image;
    image.width = surface.width();
    image.height = surface.height();
    image.depth = 32;
    image.pixels.reserve(size_t(image.width) * size_t(image.height) * 4);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t pixel = surface.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                image.pixels.push_back(uint8_t(pixel >> shift));
        }
    return image;
}

// Number of differing pixels; -1 when the sizes differ.
int64_t differingPixels(const platform::Image& a, const platform::Image& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return -1;
    int64_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        count += !std::equal(a.pixels.begin() + ptrdiff_t(i), a.pixels.begin() + ptrdiff_t(i + 4),
                             b.pixels.begin() + ptrdiff_t(i));
    return count;
}

// Compares with the golden of that name; writes it instead when WS_WRITE_GOLDENS is set.
void expectGolden(const platform::Surface& surface, const std::string& name)
{
    const platform::Image rendered = imageOfSurface(surface);
    const std::string path = goldenFolder() + "/" + name + ".png";
    const char* write = std::getenv("WS_WRITE_GOLDENS");
    if (write && *write) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(platform::encodePng(rendered, true, bytes, error)) << error;
        std::filesystem::create_directories(goldenFolder());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
        FAIL() << "wrote " << path << ": review it, then run without WS_WRITE_GOLDENS";
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden " << path;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::Image golden;
    std::string error;
    ASSERT_TRUE(platform::decodePng(bytes.data(), int64_t(bytes.size()), 4'000'000, golden, error)) << error;
    EXPECT_EQ(differingPixels(rendered, golden), 0) << name << " differs from " << path;
}

// The window system on the headless display with the shipped skin loaded; its look goes to a
// scratch scheme.
class SkinGolden : public ::testing::Test {
protected:
    SkinGolden() : display(clock, {{0, 0, 1024, 768}}), controller(display, UController::kTopLevel) {}
    void SetUp() override
    {
        UController::Setup setup;
        setup.displayName = "SkinGolden";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        m_saved = UScheme::getTemporaryScheme();
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        UIWizard& wizard = UIWizard::getInstance();
        ASSERT_TRUE(wizard.loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str())) << wizard.getErrorText();
        UISkinLoader::prepareAndNotify(wizard);
        UIViewBuilder::setDocument(wizard.getDocument());
    }
    void TearDown() override
    {
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_saved);
    }

    // Builds the template in a panel, paints it and compares the panel's pixels with the golden.
    void expectTemplateGolden(const char* name, IController* templateController)
    {
        SCOPED_TRACE(name);
        UView* view = UIViewBuilder::createViewFromTemplate(name, templateController);
        ASSERT_NE(view, nullptr);
        auto panel = IPtr<UPanel>::adopt(new UPanel(platform::Rect{40, 40, 100, 100}, 0, name));
        // The panel takes over the view's reference.
        UIViewBuilder::placeInWindow(*view, *panel, 0);
        ASSERT_TRUE(panel->open());
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        FDependencies::instance()->deliverDeferredChanges();
        panel->paint();
        const platform::Surface* image = display.screenImage(panel->nativeWindow());
        ASSERT_NE(image, nullptr);
        expectGolden(*image, name);
        (void)panel->close();
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    UScheme m_look;
    UScheme* m_saved = nullptr;
};

TEST_F(SkinGolden, AnAlertAndAPopupSliderDrawAsTheirGoldens)
{
    UValueContainer alert;
    alert.addStringValue(nullptr, 1, "message")->setStringNotify("The file could not be saved.", false);
    expectTemplateGolden("CustomAlert", &alert);

    UValueContainer slider;
    slider.addIntValue(0, 100, nullptr, 1, "popupSlider")->setValue(70);
    expectTemplateGolden("PopupSliderHorizontal", &slider);
}

TEST_F(SkinGolden, TheFindDialogDrawsAsItsGolden)
{
    auto owner = IPtr<UView>::adopt(new UView(URect(0, 0, 10, 10), nullptr));
    auto find = IPtr<UTextFindConroller>::adopt(new UTextFindConroller(owner.get(), "SkinGoldenFind"));
    find->findValue("findText")->setStringNotify("alpha", false);
    find->findValue("matchCase")->setValue(1);
    expectTemplateGolden(UTextFindConroller::kTemplateName, find.get());
}

} // namespace skingolden_test
