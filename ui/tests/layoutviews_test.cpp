// Layout views: offset views pan their content by values, stretch views size their first subview
// from either edge or about the centre, align views centre, push or fill; description style words.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/object/funknown.h"
#include "foundation/value/uintvalue.h"
#include "ui/control/udescriptionviews.h"
#include "ui/control/uoffsetview.h"
#include "ui/draw/uidescription.h"
#include "ui/view/ualignview.h"

namespace layoutviews_test {

using Orvantide::IPtr;

// A value over 0..100 that tells its dependents at once.
IPtr<UIntValue> percentValue(int32_t start, int32_t minimum = 0)
{
    auto value = IPtr<UIntValue>::adopt(new UIntValue(minimum, 100));
    value->setFlagBit12(true);
    value->setValue(start);
    return value;
}

UView* plainView(const URect& frame)
{
    return new UView(frame, nullptr);
}

URect frameOf(const UView& view)
{
    return view.getFrame();
}

TEST(OffsetViews, ValuesPanTheContent)
{
    struct Case {
        const char* what;
        uint32_t style;
        int32_t x;
        URect expected;
    } cases[] = {
        {"x 0.5 centres the overflow", 0, 50, URect(-50, 0, 250, 50)},
        {"x 1 puts the right edge at the right", 0, 100, URect(-100, 0, 200, 50)},
        {"x 0 keeps the left edge at 0", 0, 0, URect(0, 0, 300, 50)},
        {"inverted x 0 puts the right edge at the right", UOffsetView::kInvertX, 0, URect(-100, 0, 200, 50)},
        {"inverted x 1 keeps the left edge", UOffsetView::kInvertX, 100, URect(0, 0, 300, 50)},
    };
    for (const Case& c : cases) {
        auto x = percentValue(c.x == 0 ? 1 : 0);
        auto view = IPtr<UOffsetView>::adopt(new UOffsetView(URect(0, 0, 200, 50), x.get(), nullptr, c.style));
        UView* content = plainView(URect(0, 0, 300, 50));
        ASSERT_TRUE(view->addView(content));
        x->setValue(c.x);
        view->layout();
        EXPECT_EQ(frameOf(*content), c.expected) << c.what;
    }
}

TEST(OffsetViews, YValueMovesTheUnionOfAllSubviews)
{
    auto y = percentValue(0);
    auto view = IPtr<UOffsetView>::adopt(new UOffsetView(URect(0, 0, 100, 100), nullptr, y.get(), 0));
    UView* a = plainView(URect(0, 10, 50, 60));
    UView* b = plainView(URect(50, 60, 100, 210));
    ASSERT_TRUE(view->addView(a));
    ASSERT_TRUE(view->addView(b));
    y->setValue(100);   // the change notice lays out: union 10..210, 200 high, bottom to 100
    EXPECT_EQ(frameOf(*a), URect(0, -100, 50, -50));
    EXPECT_EQ(frameOf(*b), URect(50, -50, 100, 100));
    EXPECT_EQ(frameOf(*b).left, 50) << "no x value: no horizontal move";
}

TEST(OffsetViews, ViewsForgetTheirValuesWhenGone)
{
    auto x = percentValue(0);
    {
        auto view = IPtr<UOffsetView>::adopt(new UOffsetView(URect(0, 0, 200, 50), x.get(), nullptr, 0));
        auto copy = IPtr<CmObject>::adopt(new UOffsetView(*view));
        ASSERT_TRUE(view->addView(plainView(URect(0, 0, 300, 50))));
    }
    // A change after both views went must reach no freed dependent (the sanitizer watches).
    x->setValue(70);
    EXPECT_EQ(x->getValue(), 70);
}

TEST(StretchViews, EdgesFollowTheValue)
{
    struct Case {
        const char* what;
        uint32_t style;
        float minimum;
        int32_t valueMinimum;
        int32_t x;
        URect start;
        URect expected;
    } cases[] = {
        {"both edges at 0: 2e wide about the centre", 0x50, 0.1f, 0, 0, URect(0, 0, 200, 20), URect(90, 0, 110, 20)},
        {"both edges at 1: the whole width", 0x50, 0.1f, 0, 100, URect(0, 0, 200, 20), URect(0, 0, 200, 20)},
        {"left edge at 0 with min/max 0: no width", 0x10, 0.0f, 0, 0, URect(0, 0, 200, 20), URect(200, 0, 200, 20)},
        {"left edge at 0.5 keeps the right edge", 0x10, 0.0f, 0, 50, URect(0, 0, 200, 20), URect(100, 0, 200, 20)},
        {"right edge at 0.5 keeps the left edge", 0x40, 0.0f, 0, 50, URect(20, 0, 200, 20), URect(20, 0, 110, 20)},
        {"minimum 0 takes the value's min/max", 0x40, 0.0f, 50, 50, URect(0, 0, 200, 20), URect(0, 0, 100, 20)},
        {"inverted right edge at 0 is full", 0x41, 0.0f, 0, 0, URect(0, 0, 50, 20), URect(0, 0, 200, 20)},
        {"neither edge: unchanged", 0x00, 0.0f, 0, 30, URect(5, 0, 60, 20), URect(5, 0, 60, 20)},
    };
    for (const Case& c : cases) {
        auto x = percentValue(c.x, c.valueMinimum);
        auto view = IPtr<UStretchView>::adopt(
            new UStretchView(URect(0, 0, 200, 100), x.get(), nullptr, c.style, c.minimum, 0.0f));
        UView* first = plainView(c.start);
        ASSERT_TRUE(view->addView(first));
        view->layoutStretch();
        EXPECT_EQ(frameOf(*first), c.expected) << c.what;
    }
}

TEST(StretchViews, YValueStretchesFromTheBottomAndOnlyTheFirstSubview)
{
    auto y = percentValue(0);
    auto view = IPtr<UStretchView>::adopt(new UStretchView(URect(0, 0, 50, 200), nullptr, y.get(),
                                                           UStretchView::kStretchBottom, 0.0f, 0.25f));
    UView* first = plainView(URect(0, 0, 50, 10));
    UView* second = plainView(URect(0, 0, 50, 10));
    ASSERT_TRUE(view->addView(first));
    ASSERT_TRUE(view->addView(second));
    y->setValue(100);   // the change notice lays out
    EXPECT_EQ(frameOf(*first), URect(0, 0, 50, 200));
    y->setValue(0);
    EXPECT_EQ(frameOf(*first), URect(0, 0, 50, 50)) << "a quarter of the height stays";
    EXPECT_EQ(frameOf(*second), URect(0, 0, 50, 10));
}

TEST(StretchViews, OutOfRangeMinimumsAreHeldToAFraction)
{
    auto x = percentValue(0);
    for (float minimum : {-3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()}) {
        UStretchView view(URect(0, 0, 200, 20), x.get(), nullptr, 0x50, minimum, minimum);
        EXPECT_GE(view.getXMinimum(), 0.0f);
        EXPECT_LE(view.getXMinimum(), 1.0f);
    }
}

TEST(DescriptionStyles, WordsMatchOnlyWhole)
{
    struct Case {
        const char* text;
        uint32_t offset;
        uint32_t stretch;
    } cases[] = {
        {"mystretch-left", 0, 0},
        {"my-stretch-left", 0, 0x10},
        {"stretch-all", 0, 0xf0},
        {"invert-xvalue stretch-top", 0x1, 0x21},
        {"invert-yvalue,stretch-rightmost", 0x2, 0x2},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UOffsetView::styleFromText(c.text), c.offset) << c.text;
        EXPECT_EQ(UStretchView::styleFromText(c.text), c.stretch) << c.text;
    }
    EXPECT_FLOAT_EQ(UStretchView::minimumFromPercent("10"), 0.1f);
    EXPECT_FLOAT_EQ(UStretchView::minimumFromPercent(""), 0.0f);
    EXPECT_FLOAT_EQ(UStretchView::minimumFromPercent("ten"), 0.0f);
    EXPECT_FLOAT_EQ(UStretchView::minimumFromPercent("250"), 1.0f);
}

TEST(DescriptionStyles, MakersBuildFromAttributesWithNamedValues)
{
    UIDescriptionNode node(UIDescriptionNode::kElement, "panel");
    node.setAttribute("xvalue", "glob:int:0:100:50");
    node.setAttribute("style", "stretch-all");
    node.setAttribute("xminpercent", "10");
    UView* made = makeStretchViewFromDescription(URect(0, 0, 200, 20), node, nullptr);
    ASSERT_NE(made, nullptr);
    auto view = IPtr<UView>::adopt(made);
    ASSERT_TRUE(view->isA("UStretchView"));
    auto* stretch = static_cast<UStretchView*>(made);
    ASSERT_NE(stretch->getXValue(), nullptr);
    EXPECT_EQ(stretch->getXValue()->getValue(), 50);
    EXPECT_EQ(stretch->getStyle(), 0xf0u);
    EXPECT_FLOAT_EQ(stretch->getXMinimum(), 0.1f);
    EXPECT_EQ(stretch->getYValue(), nullptr);
}

TEST(AlignViews, FirstSubviewIsCentredOrPushed)
{
    struct Case {
        uint32_t flags;
        URect expected;
    } cases[] = {
        {0x03, URect(75, 40, 125, 60)},
        {0x0c, URect(150, 80, 200, 100)},
        {0x05, URect(75, 5, 125, 25)},    // centring wins over the right edge
        {0x00, URect(10, 5, 60, 25)},
    };
    for (const Case& c : cases) {
        auto view = IPtr<UAlignView>::adopt(new UAlignView(URect(0, 0, 200, 100), c.flags));
        UView* first = plainView(URect(10, 5, 60, 25));
        ASSERT_TRUE(view->addView(first));
        EXPECT_EQ(frameOf(*first), c.expected) << c.flags;
    }
}

TEST(AlignViews, AlignAgainAfterResizeAndSubviewMove)
{
    auto view = IPtr<UAlignView>::adopt(new UAlignView(URect(0, 0, 200, 100), 0x03));
    UView* first = plainView(URect(0, 0, 50, 20));
    ASSERT_TRUE(view->addView(first));
    ASSERT_TRUE(view->setFrame(URect(0, 0, 300, 200), false));
    EXPECT_EQ(frameOf(*first), URect(125, 90, 175, 110));
    EXPECT_TRUE(view->setSubviewFrame(first, URect(0, 0, 100, 40), false));
    EXPECT_EQ(frameOf(*first), URect(100, 80, 200, 120));
}

TEST(AlignViews, FillModeGivesTheSecondSubviewTheRest)
{
    auto view = IPtr<UAlignView>::adopt(new UAlignView(URect(0, 0, 200, 100), 0x20));
    UView* header = plainView(URect(0, 0, 200, 30));
    header->setAutosizeFlags(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    UView* body = plainView(URect(0, 0, 10, 10));
    ASSERT_TRUE(view->addView(header));
    ASSERT_TRUE(view->addView(body));
    EXPECT_EQ(frameOf(*body), URect(0, 30, 200, 100));
    ASSERT_TRUE(view->setFrame(URect(0, 0, 300, 150), false));
    EXPECT_EQ(frameOf(*body), URect(0, 30, 300, 150));
    EXPECT_EQ(frameOf(*header), URect(0, 0, 300, 30)) << "attachment rules apply in a fill mode";

    auto side = IPtr<UAlignView>::adopt(new UAlignView(URect(0, 0, 200, 100), 0x10));
    UView* bar = plainView(URect(0, 0, 40, 100));
    UView* rest = plainView(URect(0, 0, 10, 10));
    ASSERT_TRUE(side->addView(bar));
    ASSERT_TRUE(side->addView(rest));
    EXPECT_EQ(frameOf(*rest), URect(40, 0, 200, 100));
}

TEST(AlignViews, FillModeMovesNothingWithOneOrThreeSubviews)
{
    auto view = IPtr<UAlignView>::adopt(new UAlignView(URect(0, 0, 200, 100), 0x20));
    UView* a = plainView(URect(0, 0, 200, 30));
    ASSERT_TRUE(view->addView(a));
    EXPECT_EQ(frameOf(*a), URect(0, 0, 200, 30));
    UView* b = plainView(URect(5, 5, 15, 15));
    UView* c = plainView(URect(20, 20, 30, 30));
    ASSERT_TRUE(view->addView(b));
    ASSERT_TRUE(view->addView(c));   // three now: the last is not filled
    EXPECT_EQ(frameOf(*c), URect(20, 20, 30, 30));
    EXPECT_TRUE(view->isFillMode());
}

} // namespace layoutviews_test
