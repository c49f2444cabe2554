// Where bitmap scroll bars come from: scroll views ask the look, which makes a bitmap bar over the
// skin's "scrollbar" collection when it holds 12 or more bitmaps and a plain bar otherwise; a
// description's "scrollbar" element names its own collection.

#include <gtest/gtest.h>

#include "files/image/ubitmap.h"
#include "ui/colour/ucolorpictures.h"
#include "ui/composite/ubitmapscrollbar.h"
#include "ui/control/uscrollbar.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/view/uscheme.h"

namespace bitmapscrollscheme_test {

using Orvantide::IPtr;

Orvantide::IPtr<UBitmapCollection> generated(int32_t count)
{
    auto collection = IPtr<UBitmapCollection>::adopt(new UBitmapCollection);
    for (int32_t i = 0; i < count; ++i) {
        platform::Surface surface;
        EXPECT_TRUE(UColorPictures::drawScrollBarBitmap(i, surface));
        auto* bitmap = new UBitmap(UPoint{surface.width(), surface.height()});
        platform::PixelView pixels = bitmapPixelsForWriting(*bitmap->getHandle());
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                pixels.row(y)[x] = surface.pixel(x, y);
        EXPECT_TRUE(collection->add(bitmap));
    }
    return collection;
}

class SchemeScrollBars : public ::testing::Test {
protected:
    SchemeScrollBars() { UScrollView::setScrollBarMaker(&UBitmapScrollBar::makeSchemeBar); }
    ~SchemeScrollBars() override
    {
        UScrollView::setScrollBarMaker(nullptr);
        UIWizard::destroy();
    }
    // A skin whose collections hold the first `count` generated bitmaps (none: no collection).
    static void loadSkin(int32_t count, const char* name = UBitmapScrollBar::kSchemeCollection)
    {
        auto skin = IPtr<USkinDescription>::adopt(new USkinDescription);
        if (count > 0)
            skin->addBitmapCollection(name, generated(count).get());
        UIWizard::getOrCreate().setDescription(skin.get());
    }
    // A scroll view whose content needs both bars.
    static IPtr<UScrollView> scrollView()
    {
        auto view = IPtr<UScrollView>::adopt(
            new UScrollView(URect(0, 0, 200, 150), UScrollView::kHorizontalBar | UScrollView::kVerticalBar,
                            new UView(URect(0, 0, 1000, 1000), nullptr)));
        return view;
    }
};

TEST_F(SchemeScrollBars, TheSkinCollectionDecidesTheKindOfBar)
{
    struct Case {
        int32_t bitmaps;
        bool bitmapBar;
        bool endCaps;
    };
    const Case cases[] = {{0, false, false}, {11, false, false}, {12, true, false}, {13, true, false}, {16, true, true}};
    for (const Case& c : cases) {
        loadSkin(c.bitmaps);
        auto view = scrollView();
        for (UControl* bar : {view->getVerticalBar(), view->getHorizontalBar()}) {
            ASSERT_NE(bar, nullptr) << c.bitmaps;
            if (!c.bitmapBar) {
                EXPECT_TRUE(bar->isA("UScrollBar")) << c.bitmaps << ": the scheme's plain bar serves";
                continue;
            }
            auto* bitmapBar = castTo<UBitmapScrollBar>(bar);
            ASSERT_NE(bitmapBar, nullptr) << c.bitmaps;
            EXPECT_EQ((bitmapBar->getStyle() & UBitmapScrollBar::kEndCaps) != 0, c.endCaps) << c.bitmaps;
            EXPECT_EQ(bitmapBar->getValueObject(), bar == view->getVerticalBar() ? view->getVerticalValue()
                                                                                 : view->getHorizontalValue());
        }
        if (c.bitmapBar) {
            auto* vertical = castTo<UBitmapScrollBar>(view->getVerticalBar());
            EXPECT_TRUE(vertical->isVertical());
            EXPECT_EQ(vertical->getFrame(), view->getVerticalBarRect()) << "the thickness equals the scheme's";
            EXPECT_FALSE(castTo<UBitmapScrollBar>(view->getHorizontalBar())->isVertical());
        }
    }
}

TEST_F(SchemeScrollBars, BarsFollowALaterSkinAndOutliveIt)
{
    loadSkin(16);
    auto view = scrollView();
    auto* bar = castTo<UBitmapScrollBar>(view->getVerticalBar());
    ASSERT_NE(bar, nullptr);
    const auto painted = [bar] {
        platform::Surface surface(18, 132);
        UDrawPort port(surface);
        bar->draw(port, platform::Rect{0, 0, 18, 132});
        int32_t count = 0;
        for (int32_t y = 0; y < surface.height(); ++y)
            for (int32_t x = 0; x < surface.width(); ++x)
                count += surface.pixel(x, y) != 0;
        return count;
    };
    EXPECT_GT(painted(), 18 * 100);
    // A skin without the collection: the bar keeps going and draws nothing.
    loadSkin(0);
    EXPECT_EQ(painted(), 0);
    loadSkin(16);
    EXPECT_GT(painted(), 18 * 100) << "the next skin's pictures";
}

TEST_F(SchemeScrollBars, WithoutTheMakerOrASkinScrollViewsKeepThePlainBar)
{
    UScrollView::setScrollBarMaker(nullptr);
    loadSkin(16);
    EXPECT_TRUE(scrollView()->getVerticalBar()->isA("UScrollBar"));
    UScrollView::setScrollBarMaker(&UBitmapScrollBar::makeSchemeBar);
    UIWizard::destroy();
    EXPECT_TRUE(scrollView()->getVerticalBar()->isA("UScrollBar"));
}

TEST_F(SchemeScrollBars, DescriptionBarsUseTheirNamedCollectionElseTheLooksBar)
{
    auto skin = IPtr<USkinDescription>::adopt(new USkinDescription);
    skin->addBitmapCollection("thin", generated(12).get());
    skin->addBitmapCollection("short", generated(11).get());
    UIWizard::getOrCreate().setDescription(skin.get());
    auto value = IPtr<UScrollValue>::adopt(new UScrollValue);
    const URect frame(0, 0, 30, 120);
    auto named = IPtr<UControl>::adopt(
        UBitmapScrollBar::makeDescriptionBar(frame, "thin", UBitmapScrollBar::kVertical, value.get(), UScheme::defaultScheme()));
    auto* bar = castTo<UBitmapScrollBar>(named.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVertical());
    EXPECT_EQ(bar->getValueObject(), value.get());
    for (const char* name : {"short", "missing", "", static_cast<const char*>(nullptr)}) {
        auto fallback = IPtr<UControl>::adopt(
            UBitmapScrollBar::makeDescriptionBar(frame, name, UBitmapScrollBar::kVertical, value.get(), UScheme::defaultScheme()));
        ASSERT_NE(fallback, nullptr);
        EXPECT_TRUE(fallback->isA("UScrollBar")) << (name ? name : "null") << ": no scheme collection either";
    }
    // The look's collection serves an element whose own collection is unusable.
    skin->addBitmapCollection(UBitmapScrollBar::kSchemeCollection, generated(16).get());
    UScrollView::setScrollBarMaker(&UBitmapScrollBar::makeSchemeBar);
    auto look = IPtr<UControl>::adopt(
        UBitmapScrollBar::makeDescriptionBar(frame, "short", 0, value.get(), UScheme::defaultScheme()));
    EXPECT_NE(castTo<UBitmapScrollBar>(look.get()), nullptr);
}

} // namespace bitmapscrollscheme_test
