// The colour entries of the shipped skin, loaded the way the program loads it: the generated disc
// "bmColorCircle" and the 16-bitmap "scrollbar" collection against their painters, the named
// colour "dialogback", the look's bitmap bars over that collection, and the "ColorSetupDialog"
// template built with the real setup controller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/value/uvalue.h"
#include "ui/colour/ucolorcell.h"
#include "ui/colour/ucolorpictures.h"
#include "ui/colour/ucolorset.h"
#include "ui/colour/ucolorsetup.h"
#include "ui/composite/ubitmapscrollbar.h"
#include "ui/composite/ucolorcircle.h"
#include "ui/control/ucontrol.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/tests/skinmanifest.h"
#include "ui/view/uscheme.h"

namespace colourskin_test {

using Orvantide::IPtr;

// Pixels of a picture that differ from the surface; -1 for another size.
int32_t differingPixels(UBitmap& bitmap, const platform::Surface& expected)
{
    if (bitmap.getWidth() != expected.width() || bitmap.getHeight() != expected.height() || !bitmap.getHandle())
        return -1;
    IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView pixels = bitmapPixels(*bitmap.getHandle(), scratch);
    int32_t count = 0;
    for (int32_t y = 0; y < expected.height(); ++y)
        for (int32_t x = 0; x < expected.width(); ++x)
            count += (pixels.row(y)[x] | 0xFF000000u) != (expected.pixel(x, y) | 0xFF000000u);
    return count;
}

class ShippedColourSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = UScheme::getTemporaryScheme();
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        m_loaded = UIWizard::getInstance().loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str());
        ASSERT_TRUE(m_loaded) << UIWizard::getInstance().getErrorText();
        document = UIWizard::getInstance().getDocument();
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override
    {
        UScrollView::setScrollBarMaker(nullptr);
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_saved);
    }

    UScheme m_look;
    UScheme* m_saved = nullptr;
    bool m_loaded = false;
    UIDescription* document = nullptr;
};

TEST_F(ShippedColourSkin, DiscAndScrollBarPicturesAreThePaintersOutput)
{
    UBitmap* disc = document->getBitmap("bmColorCircle", 1);
    ASSERT_NE(disc, nullptr);
    platform::Surface expected;
    ASSERT_TRUE(UColorPictures::drawColorCircle(expected));
    EXPECT_EQ(differingPixels(*disc, expected), 0);

    UBitmapCollection* bars = document->getCollection(UBitmapScrollBar::kSchemeCollection);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), UColorPictures::kScrollBarBitmaps);
    for (int32_t i = 0; i < bars->count(); ++i) {
        platform::Surface part;
        ASSERT_TRUE(UColorPictures::drawScrollBarBitmap(i, part));
        ASSERT_NE(bars->at(i), nullptr) << i;
        EXPECT_EQ(differingPixels(*bars->at(i), part), 0) << i;
    }

    UColor back;
    ASSERT_TRUE(document->getColor("dialogback", back));
    EXPECT_EQ(back.getRGB(), 0xD4D0C8u);
}

TEST_F(ShippedColourSkin, ScrollViewsGetTheSkinsBitmapBars)
{
    UScrollView::setScrollBarMaker(&UBitmapScrollBar::makeSchemeBar);
    auto view = IPtr<UScrollView>::adopt(new UScrollView(URect(0, 0, 200, 150),
                                                         UScrollView::kHorizontalBar | UScrollView::kVerticalBar,
                                                         new UView(URect(0, 0, 800, 800), nullptr)));
    auto* vertical = castTo<UBitmapScrollBar>(view->getVerticalBar());
    auto* horizontal = castTo<UBitmapScrollBar>(view->getHorizontalBar());
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(vertical->getStyle() & UBitmapScrollBar::kEndCaps);
    EXPECT_EQ(vertical->getFrame().getWidth(), UColorPictures::kScrollBarThickness);
    EXPECT_EQ(horizontal->getFrame().getHeight(), UColorPictures::kScrollBarThickness);
}

TEST_F(ShippedColourSkin, SetupTemplateBuildsWithTheSetupController)
{
    UIViewBuilder::setDocument(document);
    EXPECT_TRUE(UColorCircle::installAsPickers());
    auto custom = IPtr<UColorSet>::adopt(new UColorSet("colourskin_test"));
    for (int32_t i = 0; i < 3; ++i) {
        const UColor colour = UColor::UColorWithRGB(uint32_t(0x202020 * (i + 1)));
        custom->addColor(("s" + std::to_string(i)).c_str(), &colour, -1);
    }
    auto setup = IPtr<UColorSetupController>::adopt(
        new UColorSetupController(nullptr, custom.get(), UColorSetupController::kTemplateName));
    auto view = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate(UColorSetupController::kTemplateName, setup.get()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrame().getWidth(), 488);
    const auto viewsOf = [&view](const char* className) {
        std::vector<UView*> found;
        view->collectViews(className, found, true);
        return found;
    };
    EXPECT_EQ(viewsOf("UColorCell").size(), 30u + 3u + 1u) << "basic, custom and the picked colour";
    ASSERT_EQ(viewsOf("UColorCircle").size(), 1u);
    EXPECT_EQ(viewsOf("UColorCircle")[0]->getFrame(), URect(248, 8, 448, 208));
    EXPECT_NE(castTo<UColorCircle>(viewsOf("UColorCircle")[0])->getShownBitmap(), nullptr) << "the skin's disc";
    EXPECT_EQ(viewsOf("ULuminanceBar").size(), 1u);
    // Both set names show, whether the skin makes them as views or as labels bound to values.
    int32_t names = 0;
    for (UView* label : viewsOf("ULabel"))
        names += label->title() == setup->getBasicSet()->getName().getText() || label->title() == "colourskin_test";
    EXPECT_EQ(names, 2);
    // Every value box and button is bound to the controller's value of its name.
    const std::vector<UView*> controls = viewsOf("UControl");
    for (const char* name : {"red", "green", "blue", "hue", "sat", "lum", "apply", "insert", "remove", "reset", "incSat",
                             "decSat", "incLum", "decLum"}) {
        UValue* value = setup->findValue(name);
        ASSERT_NE(value, nullptr) << name;
        int32_t showing = 0;
        for (UView* control : controls)
            showing += static_cast<UControl*>(control)->getValueObject() == value;
        EXPECT_EQ(showing, 1) << name;
    }
}

} // namespace colourskin_test
