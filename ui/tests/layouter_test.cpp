#include <gtest/gtest.h>

#include <vector>

#include "ui/view/urowcolumn.h"
#include "ui/view/uview.h"

namespace layouter_test {

// A container with items of the given sizes; the container owns them.
struct Fixture {
    explicit Fixture(uint32_t options, std::vector<URect> items, URect frame = URect(0, 0, 10, 10))
        : container(new URowColumn(frame, options))
    {
        container->getLayouter().setSuspended(true);
        for (const URect& r : items)
            (void)container->addView(new UView(r, nullptr));
        container->getLayouter().setSuspended(false);
    }
    ~Fixture() { container->releaseReference(); }
    UView& item(size_t i) const { return *container->subviews()[i]; }
    URowColumn* container;
};

TEST(Layouter, PlainRowsAndColumnsPlaceItemsAndFitTheContainer)
{
    struct Case {
        const char* what;
        uint32_t options;
        int32_t fixed;
        std::vector<int32_t> near;   // left (rows) or top (columns) of each item
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"row", 0x1, -1, {5, 28}, 63, 5 + 5 + 10},
        {"row with a fixed step", 0x1, 40, {5, 48}, 63 + 20, 20},
        {"column", 0x2, -1, {5, 18}, 5 + 5 + 30, 5 + 5 + 10 + 3 + 10},
    };
    for (const Case& c : cases) {
        Fixture f(c.options, {URect(0, 0, 20, 10), URect(0, 0, 30, 10)});
        f.container->getLayouter().setFixedSize(c.fixed);
        f.container->setMargins(5, 5, 3, 3);
        const bool row = c.options & 0x1;
        for (size_t i = 0; i < c.near.size(); ++i) {
            const URect& r = f.item(i).getFrame();
            EXPECT_EQ(row ? r.left : r.top, c.near[i]) << c.what << " item " << i;
            EXPECT_EQ(row ? r.top : r.left, 5) << c.what << " item " << i;
        }
        // The far edges plus the margins; the items keep their sizes.
        EXPECT_EQ(f.item(1).getFrame().getWidth(), 30) << c.what;
        EXPECT_EQ(f.container->getFrame().getWidth(), c.width) << c.what;
        EXPECT_EQ(f.container->getFrame().getHeight(), c.height) << c.what;
    }
}

TEST(Layouter, TheGivenRowExampleComesOutAsStated)
{
    Fixture f(0x1, {URect(0, 0, 20, 10), URect(0, 0, 30, 10)});
    f.container->setMargins(5, 5, 3, 3);
    EXPECT_EQ(f.item(0).getFrame().left, 5);
    EXPECT_EQ(f.item(1).getFrame().left, 28);
    EXPECT_EQ(f.container->getFrame().getWidth(), 63);
}

TEST(Layouter, EmptyFramedItemsAreSkippedAndKeepTheirFrames)
{
    Fixture f(0x1, {URect(0, 0, 20, 10), URect(7, 7, 7, 7), URect(0, 0, 30, 10)});
    f.container->setMargins(5, 5, 3, 3);
    EXPECT_EQ(f.item(1).getFrame(), URect(7, 7, 7, 7));
    EXPECT_EQ(f.item(2).getFrame().left, 28);
}

TEST(Layouter, StretchTakesEveryItemToTheLargestFarEdgeAcross)
{
    Fixture f(0x1 | 0x100, {URect(0, 0, 20, 10), URect(0, 0, 30, 25)});
    f.container->layout();
    EXPECT_EQ(f.item(0).getFrame().bottom, 25);
    EXPECT_EQ(f.item(1).getFrame().bottom, 25);
}

TEST(Layouter, DistributionSharesTheContainerEvenly)
{
    struct Case {
        uint32_t options;
        int32_t margin;
        std::vector<std::pair<int32_t, int32_t>> spans;
    };
    const Case cases[] = {
        {0x1 | 0x200, 0, {{0, 33}, {33, 66}, {66, 100}}},
        {0x2 | 0x200, 0, {{0, 33}, {33, 66}, {66, 100}}},
        {0x1 | 0x200, 10, {{10, 36}, {36, 63}, {63, 90}}},
    };
    for (const Case& c : cases) {
        Fixture f(c.options, {URect(0, 0, 5, 5), URect(0, 0, 5, 5), URect(0, 0, 5, 5)}, URect(0, 0, 100, 100));
        f.container->setMargins(c.margin, c.margin, 0, 0);
        const bool row = c.options & 0x1;
        for (size_t i = 0; i < c.spans.size(); ++i) {
            const URect& r = f.item(i).getFrame();
            EXPECT_EQ(row ? r.left : r.top, c.spans[i].first) << c.options << " item " << i;
            EXPECT_EQ(row ? r.right : r.bottom, c.spans[i].second) << c.options << " item " << i;
            // Across, the item fills the area inside the margins.
            EXPECT_EQ(row ? r.top : r.left, c.margin);
            EXPECT_EQ(row ? r.bottom : r.right, 100 - c.margin);
        }
        // The container keeps its size.
        EXPECT_EQ(f.container->getFrame(), URect(0, 0, 100, 100));
    }
}

TEST(Layouter, FlowWrapsIntoFurtherColumnsAndLines)
{
    // Bit 0x1 goes down a column; the next column starts at the top margin, one line size plus
    // spacing to the right.
    Fixture down(0x1 | 0x10, {URect(0, 0, 20, 30), URect(0, 0, 20, 30), URect(0, 0, 20, 30)}, URect(0, 0, 100, 84));
    down.container->setMargins(2, 2, 4, 4);
    EXPECT_EQ(down.item(0).getFrame(), URect(2, 2, 22, 32));
    EXPECT_EQ(down.item(1).getFrame(), URect(2, 36, 22, 66));
    EXPECT_EQ(down.item(2).getFrame(), URect(2 + 20 + 4, 2, 46, 32));

    Fixture along(0x10, {URect(0, 0, 40, 10), URect(0, 0, 40, 10), URect(0, 0, 40, 10)}, URect(0, 0, 100, 100));
    along.container->setMargins(0, 0, 5, 5);
    EXPECT_EQ(along.item(0).getFrame().left, 0);
    EXPECT_EQ(along.item(1).getFrame().left, 45);
    EXPECT_EQ(along.item(2).getFrame(), URect(0, 15, 40, 25));
    // A flowing container keeps its size when laid out.
    EXPECT_EQ(along.container->getFrame(), URect(0, 0, 100, 100));
}

TEST(Layouter, OverflowHidesItemsPastTheFarEdge)
{
    struct Case {
        uint32_t options;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0x1 | 0x20, {true, true, false}},
        {0x1 | 0x20 | 0x40, {false, false, false}},
    };
    for (const Case& c : cases) {
        const int32_t width = (c.options & 0x40) ? 20 : 60;
        Fixture f(c.options, {URect(0, 0, 30, 10), URect(0, 0, 30, 10), URect(0, 0, 30, 10)}, URect(0, 0, width, 10));
        f.container->layout();
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(f.item(i).isVisible(), c.shown[i]) << c.options << " item " << i;
        // Hiding instead of growing: the container keeps its width.
        EXPECT_EQ(f.container->getFrame().getWidth(), width);
    }
    // The first item stays shown even when it alone passes the edge, unless 0x40.
    Fixture first(0x1 | 0x20, {URect(0, 0, 30, 10)}, URect(0, 0, 10, 10));
    first.container->layout();
    EXPECT_TRUE(first.item(0).isVisible());
}

TEST(Layouter, OverflowFollowsResizes)
{
    Fixture f(0x1 | 0x20, {URect(0, 0, 30, 10), URect(0, 0, 30, 10)}, URect(0, 0, 40, 10));
    f.container->layout();
    EXPECT_FALSE(f.item(1).isVisible());
    (void)f.container->setFrame(URect(0, 0, 80, 10), false);
    EXPECT_TRUE(f.item(1).isVisible());
}

TEST(Layouter, FlowSizeToFitShowsEverythingAndGrowsToTheContent)
{
    Fixture f(0x10 | 0x20, {URect(0, 0, 40, 10), URect(0, 0, 40, 10), URect(0, 0, 40, 10)}, URect(0, 0, 100, 12));
    f.container->setMargins(0, 0, 5, 5);
    EXPECT_FALSE(f.item(2).isVisible());
    f.container->sizeToFit(0, 0);
    EXPECT_TRUE(f.item(2).isVisible());
    EXPECT_EQ(f.container->getFrame().getHeight(), f.item(2).getFrame().bottom);
}

TEST(Layouter, GridAlignsTheItemsOfNestedRows)
{
    auto* grid = new URowColumn(URect(0, 0, 10, 10), 0x2 | 0x400);
    auto* a = new URowColumn(URect(0, 0, 10, 10), 0x1);
    auto* b = new URowColumn(URect(0, 0, 10, 10), 0x1);
    a->getLayouter().setSuspended(true);
    b->getLayouter().setSuspended(true);
    (void)a->addView(new UView(URect(0, 0, 20, 10), nullptr));
    (void)a->addView(new UView(URect(0, 0, 15, 10), nullptr));
    (void)b->addView(new UView(URect(0, 0, 35, 10), nullptr));
    (void)b->addView(new UView(URect(0, 0, 5, 10), nullptr));
    (void)b->addView(new UView(URect(0, 0, 8, 10), nullptr));
    grid->getLayouter().setSuspended(true);
    (void)grid->addView(a);
    (void)grid->addView(b);
    grid->getLayouter().setSuspended(false);
    grid->layout();
    const int32_t expected[] = {35, 15, 8};
    for (URowColumn* nested : {a, b})
        for (size_t i = 0; i < nested->subviews().size(); ++i)
            EXPECT_EQ(nested->subviews()[i]->getFrame().getWidth(), expected[i]) << "item " << i;
    grid->releaseReference();
}

TEST(Layouter, SuspendedOrEmptyDoesNothing)
{
    Fixture f(0x1, {URect(3, 3, 23, 13)});
    f.container->getLayouter().setSuspended(true);
    f.container->setMargins(5, 5, 3, 3);
    EXPECT_EQ(f.item(0).getFrame(), URect(3, 3, 23, 13));
    EXPECT_EQ(f.container->getFrame(), URect(0, 0, 10, 10));

    URowColumn empty(URect(0, 0, 10, 10), 0x1);
    empty.setMargins(5, 5, 3, 3);
    EXPECT_EQ(empty.getFrame(), URect(0, 0, 10, 10));
}

} // namespace layouter_test
