// The colour setup run as a modal dialog, headless: the layout built in code until the skin's
// "ColorSetupDialog" template is read (cells, circle, luminance bar, picked colour, channel and HLS
// fields, buttons), the skin's disc picture, and what OK and Cancel leave in the edited set.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/colour/ucolorcell.h"
#include "ui/colour/ucolorpictures.h"
#include "ui/colour/ucolorset.h"
#include "ui/colour/ucolorsetup.h"
#include "ui/composite/ucolorcircle.h"
#include "ui/control/ucontrol.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "modalsteps.h"

namespace coloursetupdialog_test {

using Orvantide::IPtr;

constexpr int64_t kMs = 1000000;

IPtr<UColorSet> makeCustom(int32_t count)
{
    auto set = IPtr<UColorSet>::adopt(new UColorSet("coloursetupdialog_test"));
    for (int32_t i = 0; i < count; ++i) {
        const UColor color = UColor::UColorWithRGB(uint32_t(0x101010 * (i + 1)));
        set->addColor(("c" + std::to_string(i)).c_str(), &color, -1);
    }
    return set;
}

std::vector<UView*> viewsOf(UView& root, const char* className)
{
    std::vector<UView*> found;
    root.collectViews(className, found, true);
    return found;
}

void pressValue(UColorSetupController& setup, const char* name)
{
    UValue* value = setup.findValue(name);
    ASSERT_NE(value, nullptr) << name;
    value->setValueAndSend(1);
    value->setValueAndSend(0);
}

class ColourSetupDialog : public ::testing::Test {
protected:
    ColourSetupDialog() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "ColourSetupDialog";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        EXPECT_TRUE(UColorCircle::installAsPickers());
    }
    ~ColourSetupDialog() override
    {
        FMessenger::instance()->cancelPosted(&step);
        setDialogTemplates(nullptr);
        UIWizard::setTemplateBuildHook(nullptr);
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_savedLook);
    }
    // The dialog's template comes from the shipped skin only; its look goes to a scratch scheme.
    void loadShippedSkin()
    {
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        UIViewBuilder::install();
        UIWizard& wizard = UIWizard::getInstance();
        ASSERT_TRUE(wizard.loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str())) << wizard.getErrorText();
        UISkinLoader::prepareAndNotify(wizard);
    }
    void postStep(std::function<void()> action)
    {
        step.action = std::move(action);
        FMessenger::instance()->post(&step, new FMessage("Step"));
        display.postWakeup();
    }
    UWindow* openDialog()
    {
        const std::vector<UWindow*>& modal = controller.desktop().windows(UDesktop::kModal);
        return modal.empty() ? nullptr : modal.back();
    }
    void pressDialogButton(int32_t tag)
    {
        UWindow* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        UControl* button = findControlByTag(dialog, tag);
        ASSERT_NE(button, nullptr) << tag;
        UValue* value = button->getValueObject();
        ASSERT_NE(value, nullptr);
        value->setValueAndSend(value->getMax());
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    modalsteps::ActionStep step;
    UScheme m_look;
    UScheme* m_savedLook = UScheme::getTemporaryScheme();
};

TEST_F(ColourSetupDialog, TheSkinsLayoutShowsEveryPartAndOkStoresTheAppliedColour)
{
    ASSERT_NO_FATAL_FAILURE(loadShippedSkin());
    auto custom = makeCustom(4);
    auto setup = IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, custom.get(), ""));
    bool checked = false;
    postStep([&] {
        UWindow* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(setup->getDialog(), dialog);
        EXPECT_EQ(dialog->title(), "coloursetupdialog_test") << "the set's name";
        // 30 basic cells, 4 custom ones and the picked colour.
        EXPECT_EQ(viewsOf(*dialog, "UColorCell").size(), 35u);
        ASSERT_EQ(viewsOf(*dialog, "UColorCircle").size(), 1u);
        EXPECT_EQ(viewsOf(*dialog, "ULuminanceBar").size(), 1u);
        EXPECT_EQ(viewsOf(*dialog, "UValueBox").size(), 6u);
        // The node's "size" is x, y, width, height.
        EXPECT_EQ(viewsOf(*dialog, "UColorCircle")[0]->getFrame(), URect(248, 8, 448, 208));
        EXPECT_EQ(setup->getBasicController()->countCells(), 30);
        EXPECT_EQ(setup->getCustomController()->countCells(), 4);
        // Pick pure blue by its channels, select custom entry 2 and apply.
        setup->findValue("red")->setValueAndSend(0);
        setup->findValue("green")->setValueAndSend(0);
        setup->findValue("blue")->setValueAndSend(255);
        ASSERT_NE(setup->getChosenCell(), nullptr);
        EXPECT_EQ(setup->getChosenCell()->getColor().getRGB(), 0x0000FFu);
        EXPECT_TRUE(setup->getCustomController()->selectCell(2));
        pressValue(*setup, "apply");
        EXPECT_EQ(setup->getWorkingSet()->getColor(2).getRGB(), 0x0000FFu);
        EXPECT_EQ(custom->getColor(2).getRGB(), 0x303030u) << "the set waits for OK";
        checked = true;
        pressDialogButton(1);
    });
    EXPECT_TRUE(setup->runDialog());
    EXPECT_TRUE(checked);
    EXPECT_TRUE(setup->isAccepted());
    EXPECT_EQ(setup->getDialog(), nullptr);
    EXPECT_EQ(custom->getCount(), 4);
    EXPECT_EQ(custom->getColor(2).getRGB(), 0x0000FFu);
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());
}

TEST_F(ColourSetupDialog, CancelAndEscapeLeaveTheSet)
{
    ASSERT_NO_FATAL_FAILURE(loadShippedSkin());
    for (const bool escape : {false, true}) {
        auto custom = makeCustom(3);
        auto setup = IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, custom.get(), ""));
        postStep([&] {
            ASSERT_NE(openDialog(), nullptr);
            pressValue(*setup, "insert");
            EXPECT_EQ(setup->getWorkingSet()->getCount(), 4);
            if (escape) {
                platform::DisplayEvent event;
                event.type = platform::EventType::KeyDown;
                event.key.record = UKeyCode{0, UKeyCode::kEscape, 0};
                ASSERT_TRUE(display.injectEvent(event));
            } else {
                pressDialogButton(-1);
            }
        });
        EXPECT_TRUE(setup->runDialog()) << "escape " << escape;
        EXPECT_FALSE(setup->isAccepted());
        EXPECT_EQ(custom->getCount(), 3);
    }
}

TEST_F(ColourSetupDialog, WithoutTheSkinsTemplateNothingOpensElseTheWizardsTemplateBuilds)
{
    // No skin loaded: the dialog cannot be shown, and no window is left behind.
    auto missing = IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, makeCustom(1).get(), ""));
    EXPECT_FALSE(missing->runDialog());
    EXPECT_EQ(missing->getDialog(), nullptr);
    EXPECT_TRUE(controller.desktop().windows(UDesktop::kModal).empty());

    int built = 0;
    UIWizard::getOrCreate().registerTemplate(UColorSetupController::kTemplateName, [&built](IController* controller) {
        ++built;
        auto root = IPtr<UView>::adopt(new UView(URect(0, 0, 220, 220), nullptr));
        UIDescriptionNode node(UIDescriptionNode::kElement, "view");
        node.setAttribute("name", "RoundSelector");
        node.setAttribute("size", "10,10,200,200");
        (void)root->addView(controller->createView(&node, root.get()));
        return root.take();
    });
    auto setup = IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, makeCustom(1).get(), ""));
    postStep([&] {
        UWindow* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(viewsOf(*dialog, "UColorCell").size(), 0u);
        EXPECT_EQ(viewsOf(*dialog, "UColorCircle").size(), 1u);
        pressDialogButton(-1);
    });
    EXPECT_TRUE(setup->runDialog());
    EXPECT_EQ(built, 1);
}

TEST_F(ColourSetupDialog, ASetNamedTemplateLaysOutItsCells)
{
    int built = 0;
    UIWizard::getOrCreate().registerTemplate("coloursetupdialog_test SetupView", [&built](IController* controller) {
        ++built;
        auto root = IPtr<UView>::adopt(new UView(URect(0, 0, 150, 90), nullptr));
        UIDescriptionNode node(UIDescriptionNode::kElement, "view");
        node.setAttribute("name", "ColorSet StdSetupView");
        node.setAttribute("size", "5,5,140,80");
        if (UView* cells = controller->createView(&node, root.get()))
            (void)root->addView(cells);
        return root.take();
    });
    auto named = makeCustom(5);
    UColorSetController controller(named.get());
    auto view = IPtr<UView>::adopt(controller.createSetupView(URect(10, 20, 110, 120)));
    ASSERT_TRUE(view);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(view->getFrame(), URect(10, 20, 160, 110)) << "the template's size at the rectangle's corner";
    EXPECT_EQ(controller.countCells(), 5);
    EXPECT_EQ(viewsOf(*view, "UColorCell").size(), 5u);
    // The cells still follow the set.
    const UColor white = UColor::UColorWithRGB(0xFFFFFF);
    named->addColor("added", &white, -1);
    EXPECT_EQ(controller.countCells(), 6);

    // Another set's name finds no template: the standard view.
    auto other = IPtr<UColorSet>::adopt(new UColorSet("other"));
    UColorSetController plain(other.get());
    auto standard = IPtr<UView>::adopt(plain.createSetupView(URect(0, 0, 100, 100)));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(standard->getFrame(), URect(0, 0, 100, 100));
}

TEST_F(ColourSetupDialog, TheCircleShowsTheSkinsDiscPictureOrItsOwnRendering)
{
    platform::Surface disc;
    ASSERT_TRUE(UColorPictures::drawColorCircle(disc));
    auto picture = IPtr<UBitmap>::adopt(new UBitmap(UPoint{disc.width(), disc.height()}));
    platform::PixelView pixels = bitmapPixelsForWriting(*picture->getHandle());
    for (int32_t y = 0; y < disc.height(); ++y)
        for (int32_t x = 0; x < disc.width(); ++x)
            pixels.row(y)[x] = disc.pixel(x, y);
    auto skin = IPtr<USkinDescription>::adopt(new USkinDescription);
    skin->addBitmap("bmColorCircle", picture.get());

    for (const bool withSkin : {false, true}) {
        UIWizard::getOrCreate().setDescription(withSkin ? skin.get() : nullptr);
        auto setup = IPtr<UColorSetupController>::adopt(new UColorSetupController(nullptr, makeCustom(1).get(), ""));
        auto view = IPtr<UView>::adopt(setup->createNamedView("RoundSelector", URect(0, 0, 200, 200)));
        auto* circle = castTo<UColorCircle>(view.get());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->getShownBitmap() == picture.get(), withSkin);
        // Either way the same pixels, away from the marker at the centre.
        platform::Surface shown(200, 200);
        UDrawPort port(shown);
        circle->draw(port, platform::Rect{0, 0, 200, 200});
        int32_t differing = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if ((x < 90 || x > 110 || y < 90 || y > 110) && (shown.pixel(x, y) | 0xFF000000u) != disc.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << "with skin " << withSkin;
    }
}

} // namespace coloursetupdialog_test
