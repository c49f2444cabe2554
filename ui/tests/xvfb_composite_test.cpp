// A configurable panel drawn through SDL2 on a virtual X server of its own: a custom view whose
// row group holds the bitmap check boxes and radio buttons in all six states, a column group with
// an open expand view and an alternate view, and a stretch item. The window's screenshot equals
// its back buffer and what the headless display draws for the same panel; it stays behind as a
// PNG in the working folder. Skipped where Xvfb or xwd is missing.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/image.h"
#include "ui/composite/ualternateview.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/utextdisplay.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/uexpandview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "xvfbharness.h"

namespace xvfb_composite_test {

using Orvantide::IPtr;
using platform::Rect;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;
constexpr int32_t kMarkRow = 20;

class CompositeHost : public FController {
public:
    void retain() override {}
    void releaseController() override {}
};

// The generated six-state strip as a picture the boxes can draw.
IPtr<UBitmap> markStrip(bool radio)
{
    platform::Surface strip(UBuiltinPictures::kMarkSide, UBuiltinPictures::kMarkSide * UBuiltinPictures::kMarkStates);
    EXPECT_TRUE(radio ? UBuiltinPictures::drawRadioButtonStates(strip) : UBuiltinPictures::drawCheckBoxStates(strip));
    auto bitmap = IPtr<UBitmap>::adopt(new UBitmap(UPoint{strip.width(), strip.height()}));
    platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
    for (int32_t y = 0; y < strip.height(); ++y)
        for (int32_t x = 0; x < strip.width(); ++x)
            pixels.row(y)[x] = strip.pixel(x, y);
    return bitmap;
}

// Holds the pressed look the way a held mouse button would.
class HeldCheckBox : public UBitmapCheckBox {
public:
    using UBitmapCheckBox::UBitmapCheckBox;
    using UBitmapCheckBox::setPressed;
};

class HeldRadioButton : public UBitmapRadioButton {
public:
    using UBitmapRadioButton::UBitmapRadioButton;
    using UBitmapRadioButton::setPressed;
};

// One box per state and kind: off, off pressed, off disabled, on, on pressed, on disabled.
UView* makeMarks(UBitmap* checkStrip, UBitmap* radioStrip)
{
    static const char* const kTitles[] = {"Off", "Off held", "Off grey", "On", "On held", "On grey"};
    auto* marks = new UView(URect(0, 0, 200, 6 * kMarkRow + 4), "Marks");
    for (int32_t state = 0; state < UBuiltinPictures::kMarkStates; ++state) {
        for (const bool radio : {false, true}) {
            auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 1));
            value->setValue(state >= 3 ? 1 : 0);
            value->setEnabled(state % 3 != 2);
            const URect frame(radio ? 100 : 4, 2 + state * kMarkRow, radio ? 196 : 96, 2 + (state + 1) * kMarkRow);
            UBitmapCheckBox* box = nullptr;
            if (radio) {
                auto* button = new HeldRadioButton(frame, value.get(), kTitles[state], radioStrip);
                button->setPressed(state % 3 == 1);
                box = button;
            } else {
                auto* check = new HeldCheckBox(frame, value.get(), kTitles[state], checkStrip);
                check->setPressed(state % 3 == 1);
                box = check;
            }
            box->update(value.get(), UValue::kMessageChanged);
            EXPECT_EQ(box->currentState(), state);
            EXPECT_TRUE(marks->addView(box));
        }
    }
    return marks;
}

// The panel: the row group "Main" holds the marks, the column group "Side" and a stretch item;
// "Side" holds an expand view, open, over an alternate view showing its second page.
struct CompositeScene {
    IPtr<UBitmap> checkStrip = markStrip(false);
    IPtr<UBitmap> radioStrip = markStrip(true);
    IPtr<UIntValue> page = IPtr<UIntValue>::adopt(new UIntValue(0, 2));
    CompositeHost host;
    std::unique_ptr<UDocWindow> window;
    UCustomView* panel = nullptr;
    UExpandView* expand = nullptr;
    UAlternateView* alternate = nullptr;

    CompositeScene()
    {
        UIWizard& wizard = UIWizard::getOrCreate();
        UBitmap* checks = checkStrip.get();
        UBitmap* radios = radioStrip.get();
        wizard.registerTemplate("Marks", [checks, radios](IController*) { return makeMarks(checks, radios); });
        wizard.registerTemplate("Expand", [this](IController*) {
            expand = new UExpandView(URect(0, 0, 160, 20), UExpandView::kTitleLabel | UExpandView::kExpandedAtStart,
                                     "Section", nullptr);
            auto* content = new UTextDisplay(URect(0, 0, 160, 50), 0, nullptr, "Expanded content");
            expand->setContentView(content);
            (void)content->releaseReference();
            return expand;
        });
        wizard.registerTemplate("Alternate", [this](IController*) {
            alternate = new UAlternateView(URect(0, 0, 160, 30), page.get(), 0);
            for (const char* title : {"Page one", "Page two", "Page three"})
                (void)alternate->addView(new UTextDisplay(URect(0, 0, 160, 30), 0, nullptr, title));
            return alternate;
        });
        wizard.registerTemplate("Stretch", [](IController*) {
            auto* view = new UTextDisplay(URect(0, 0, 40, 40), 0, nullptr, "Fill");
            view->setAutosizeFlags(static_cast<int16_t>(UView::kAttachRight | UView::kAttachBottom));
            return view;
        });
    }
    ~CompositeScene()
    {
        window.reset();
        UIWizard::destroy();
    }

    void open()
    {
        page->setValue(1);
        auto* settings = new UExtCustomViewSettings("Composite", "Composite");
        EXPECT_TRUE(settings->addGroup(new UCustomSettingsGroup("Main", nullptr, 0, 0)));
        EXPECT_TRUE(settings->addGroup(new UCustomSettingsGroup("Side", "Main", UCustomSettingsGroup::kColumn, 0)));
        for (auto [name, group, flags] : {std::tuple{"Marks", "Main", 0u}, {"Expand", "Side", 0u},
                                          {"Alternate", "Side", 0u}, {"Stretch", "Main", UCustomSettingsItem::kStretch}}) {
            auto* item = new UExtCustomSettingsItem(name, name, flags);
            item->setGroupName(group);
            EXPECT_TRUE(settings->addItem(item));
        }
        window = std::make_unique<UDocWindow>(Rect{60, 60, 440, 150}, UWindow::kStyleSizeStored, "Composite");
        panel = new UCustomView(settings, &host, URect(0, 0, 440, 150));
        panel->setAutosizeFlags(static_cast<int16_t>(UView::kAutosizeMask));
        EXPECT_TRUE(window->addView(panel));
        EXPECT_TRUE(window->open());
        window->setUpdateSuspended(false);
        settings->rebuildView();
        window->paint();
    }

    // What must be on show before the pixels are compared.
    void expectShown() const
    {
        ASSERT_NE(expand, nullptr);
        EXPECT_TRUE(expand->isExpanded());
        ASSERT_NE(alternate, nullptr);
        ASSERT_NE(alternate->getShownView(), nullptr);
        EXPECT_EQ(alternate->getShownView()->title(), "Page two");
        auto* root = castTo<UCustomGroupView>(panel->getFirstSubview());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->countSubviews(), 3) << "marks, the side column and the stretch item";
        EXPECT_EQ(panel->getWidth(), root->getWidth()) << "the window takes the content's size";
        EXPECT_EQ(panel->getHeight(), root->getHeight());
    }
};

TEST(XvfbComposite, ACustomViewWithGroupsMarksAndPagesShowsAsHeadless)
{
    if (!xvfbharness::haveTools())
        GTEST_SKIP() << "Xvfb or xwd is not installed";
    const xvfbharness::TemporaryFolder dumps("ws-xvfbcomposite");
    ASSERT_FALSE(dumps.path().empty());
    xvfbharness::Screen screen(205, 209, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(screen.start());
    xvfbharness::DisplayVariable variable(screen.name());

    std::optional<xvfbharness::Dump> shot;
    {
        std::string error;
        std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
        ASSERT_TRUE(display) << error;
        UController controller(*display, UController::kTopLevel);
        UController::Setup setup;
        setup.displayName = "XvfbComposite";
        ASSERT_TRUE(controller.initWindowSystem(setup));
        CompositeScene scene;
        scene.open();
        scene.expectShown();
        for (int i = 0; i < 30; ++i)
            (void)controller.processMessage(10);
        scene.window->paint();
        shot = xvfbharness::dumpWindow(display->x11Handles(scene.window->nativeWindow()).window,
                                       dumps.path() + "/composite.xwd");
        ASSERT_TRUE(shot);
        EXPECT_EQ(xvfbharness::differing(*display->backBuffer(scene.window->nativeWindow()), *shot), 0);
    }
    EXPECT_TRUE(xvfbharness::keepAsPng(*shot, "xvfb_composite_window.png"));

    platform::ManualClock clock{0};
    platform::HeadlessDisplay headless(clock, {{0, 0, kScreenWidth, kScreenHeight}});
    UController controller(headless, UController::kTopLevel);
    UController::Setup setup;
    setup.displayName = "XvfbComposite";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    CompositeScene scene;
    scene.open();
    scene.expectShown();
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    scene.window->paint();
    const platform::Surface* shown = headless.screenImage(scene.window->nativeWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(xvfbharness::differing(*shown, *shot), 0);
}

} // namespace xvfb_composite_test
