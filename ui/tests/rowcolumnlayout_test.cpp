// Row and column layout beyond the plain cases: growth passing up through nested rows, the layouts
// that follow a resize of their container, and the line step of flowing layouts.

#include <gtest/gtest.h>

#include <vector>

#include "ui/view/urowcolumn.h"
#include "ui/view/uview.h"

namespace rowcolumnlayout_test {

URowColumn* rowOf(uint32_t options, const URect& frame, const std::vector<URect>& items)
{
    auto* row = new URowColumn(frame, options);
    row->getLayouter().setSuspended(true);
    for (const URect& r : items)
        (void)row->addView(new UView(r, nullptr));
    row->getLayouter().setSuspended(false);
    return row;
}

TEST(RowColumnLayout, AGrowingInnerRowMovesTheItemsAfterItInItsOuterColumn)
{
    URowColumn* column = rowOf(0x2, URect(0, 0, 10, 10), {});
    URowColumn* inner = rowOf(0x1, URect(0, 0, 10, 10), {URect(0, 0, 20, 10)});
    (void)column->addView(inner);
    (void)column->addView(new UView(URect(0, 0, 30, 15), nullptr));
    column->setMargins(2, 2, 4, 4);
    EXPECT_EQ(column->subviews()[1]->getFrame().top, 2 + 10 + 4);

    // The inner row's new, taller item makes the row taller; the column places its next item below.
    (void)inner->addView(new UView(URect(0, 0, 10, 40), nullptr));
    EXPECT_EQ(inner->getFrame().getHeight(), 40);
    EXPECT_EQ(column->subviews()[1]->getFrame().top, 2 + 40 + 4);
    EXPECT_EQ(column->getFrame().getHeight(), 2 + 40 + 4 + 15 + 2);
    column->releaseReference();
}

TEST(RowColumnLayout, ResizingTheContainerLaysOutOnlyWhatDependsOnTheChangedSide)
{
    struct Case {
        const char* what;
        uint32_t options;
        URect resized;
        int32_t thirdLeft;   // left of the third item afterwards
        int32_t thirdTop;
    };
    // Three 40 x 10 items in a 100 x 100 container without margins or spacing.
    const Case cases[] = {
        {"distributed rows share the new width", 0x1 | 0x200, URect(0, 0, 150, 100), 100, 0},
        {"a line flow rewraps on a new width", 0x10, URect(0, 0, 130, 100), 80, 0},
        {"a line flow keeps its places on a new height", 0x10, URect(0, 0, 100, 30), 0, 10},
        {"a column flow rewraps on a new height", 0x1 | 0x10, URect(0, 0, 100, 20), 40, 0},
    };
    for (const Case& c : cases) {
        URowColumn* row = rowOf(c.options, URect(0, 0, 100, 100),
                                {URect(0, 0, 40, 10), URect(0, 0, 40, 10), URect(0, 0, 40, 10)});
        row->layout();
        (void)row->setFrame(c.resized, false);
        const URect& third = row->subviews()[2]->getFrame();
        EXPECT_EQ(third.left, c.thirdLeft) << c.what;
        EXPECT_EQ(third.top, c.thirdTop) << c.what;
        row->releaseReference();
    }
}

TEST(RowColumnLayout, AFixedSizeIsTheLineStepOfAFlow)
{
    // Lines 25 apart whatever the items' heights; the first item of a line is placed even when it
    // is wider than the line.
    URowColumn* flow = rowOf(0x10, URect(0, 0, 60, 200),
                             {URect(0, 0, 40, 10), URect(0, 0, 40, 12), URect(0, 0, 90, 5), URect(0, 0, 10, 5)});
    flow->getLayouter().setFixedSize(25);
    flow->layout();
    const std::vector<int32_t> tops = {0, 25, 50, 75};
    for (size_t i = 0; i < tops.size(); ++i) {
        EXPECT_EQ(flow->subviews()[i]->getFrame().left, 0) << "item " << i;
        EXPECT_EQ(flow->subviews()[i]->getFrame().top, tops[i]) << "item " << i;
    }
    flow->releaseReference();
}

} // namespace rowcolumnlayout_test
