// Tool boxes: the grid of tools from the value's range, clicks choosing tools, cell sizes from the
// film strip, the tooltip after a rest and its place inside the box.

#include <gtest/gtest.h>

#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/ufilmstrip.h"
#include "foundation/graphics/upoint.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uintvalue.h"
#include "ui/composite/utoolbox.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uview.h"

namespace toolbox_test {

using Orvantide::IPtr;

// A mouse that stays where the test puts it (in root coordinates) and a manual clock.
class RestHost : public UViewHost {
public:
    RestHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~RestHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    Orvantide::Point mousePosition() const override { return mouse; }
    int64_t ticks() const override { return now; }

    Orvantide::Point mouse{5, 5};
    int64_t now = 10000;

private:
    UViewHost* m_previous;
};

// Counts the changes the value announces.
class ChangeCounter : public CmObject {
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == 1)
            ++changes;
    }
    int32_t changes = 0;
};

IPtr<UToolBox> makeBox(UIntValue& value, int32_t columns, UFilmStrip* strip = nullptr)
{
    return IPtr<UToolBox>::adopt(new UToolBox(URect(0, 0, 10, 10), "Tools", &value, columns, strip));
}

TEST(ToolBox, SevenToolsInThreeColumnsMakeThreeRowsDownTheColumns)
{
    UIntValue value(0, 6);
    auto box = makeBox(value, 3);
    EXPECT_EQ(box->getRows(), 3);
    EXPECT_EQ(box->getGrid()->getRowCount(), 3);
    EXPECT_EQ(box->getWidth(), 3 * 26);
    EXPECT_EQ(box->getHeight(), 3 * 26);
    EXPECT_EQ(box->toolIndex(0, 2), 2);
    EXPECT_EQ(box->toolIndex(1, 0), 3);
    EXPECT_EQ(box->toolIndex(2, 0), 6);

    UIntValue offset(10, 13);
    auto second = makeBox(offset, 2);
    EXPECT_EQ(second->getRows(), 2);
    EXPECT_EQ(second->toolIndex(1, 1), 13);
}

TEST(ToolBox, ClicksChooseOtherToolsOnly)
{
    UIntValue value(0, 6);
    ChangeCounter counter;
    value.addDependent(&counter);
    auto box = makeBox(value, 3);
    UMatrixDef* def = box->getGrid()->getMatrixDef();
    const URect cell(0, 0, 26, 26);

    EXPECT_FALSE(def->onCellClick(cell, 0, 0, false)) << "the current tool";
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(def->onCellClick(cell, 2, 1, false)) << "index 7 is past the last tool";
    EXPECT_FALSE(def->onCellClick(cell, 2, 2, false));
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(counter.changes, 0);

    EXPECT_TRUE(def->onCellClick(cell, 1, 2, false));
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(value.getValue(), 5);
    EXPECT_EQ(counter.changes, 1);
    value.removeDependent(&counter);
}

TEST(ToolBox, CellsAreAtLeast26SquareAndFollowLargerIcons)
{
    struct Case {
        int32_t frameWidth, frameHeight, cellWidth, cellHeight;
    };
    for (const Case c : {Case{16, 16, 26, 26}, Case{32, 40, 32, 40}, Case{30, 10, 30, 26}}) {
        auto source = IPtr<UBitmap>::adopt(new UBitmap(UPoint(c.frameWidth * 4, c.frameHeight)));
        auto strip = IPtr<UFilmStrip>::adopt(new UFilmStrip(source.get(), 4, true));
        UIntValue value(0, 3);
        auto box = makeBox(value, 2, strip.get());
        EXPECT_EQ(box->getCellSize().getWidth(), c.cellWidth) << c.frameWidth;
        EXPECT_EQ(box->getCellSize().getHeight(), c.cellHeight) << c.frameHeight;
        EXPECT_EQ(box->getWidth(), 2 * c.cellWidth);
    }
}

TEST(ToolBox, TooltipAfterHalfASecondOfRestGoneAfterAOnePixelMove)
{
    RestHost host;
    UIntValue value(0, 6);
    auto box = makeBox(value, 3);
    FMessage idle("Idle");
    auto step = [&](int64_t ms) {
        host.now += ms;
        EXPECT_EQ(box->notify(idle), 1);
    };

    host.mouse = {30, 10};
    step(0);
    EXPECT_FALSE(box->isTooltipShown());
    step(500);
    EXPECT_FALSE(box->isTooltipShown()) << "500 ms is not yet more than 500 ms";
    step(1);
    EXPECT_TRUE(box->isTooltipShown());

    host.mouse = {31, 10};
    step(0);
    EXPECT_FALSE(box->isTooltipShown()) << "a one-pixel move hides it";
    step(400);
    EXPECT_FALSE(box->isTooltipShown());
    step(101);
    EXPECT_TRUE(box->isTooltipShown()) << "the wait starts again from the move";

    host.mouse = {500, 10};
    step(0);
    EXPECT_FALSE(box->isTooltipShown()) << "outside the box";

    FMessage other("Wheel");
    EXPECT_EQ(box->notify(other), 0);
}

TEST(ToolBox, TooltipStaysInsideTheBox)
{
    RestHost host;
    UIntValue value(0, 6);
    auto box = makeBox(value, 3); // 78 x 78
    FMessage idle("Idle");
    struct Case {
        Orvantide::Point mouse;
        URect expected;
    };
    const Case cases[] = {
        {{10, 5}, URect(10, 29, 30, 39)},   // 24 below the mouse
        {{70, 5}, URect(58, 29, 78, 39)},   // pushed left to the right edge
        {{10, 70}, URect(10, 44, 30, 54)},  // lifted to end 24 above the bottom
    };
    for (const Case& c : cases) {
        host.mouse = c.mouse;
        host.now += 10;
        (void)box->notify(idle);
        const URect r = box->tooltipRect(12, 6);
        EXPECT_EQ(r.left, c.expected.left) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(r.top, c.expected.top) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(r.right, c.expected.right) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.mouse.x << "," << c.mouse.y;
    }
}

TEST(ToolBox, ToolBarIsAPlainNamedView)
{
    UToolBar bar(URect(0, 0, 100, 20), "Tools");
    EXPECT_TRUE(bar.isA("UToolBar"));
    EXPECT_TRUE(bar.isA("UView"));
    EXPECT_EQ(bar.getTitle(), "Tools");
}

} // namespace toolbox_test
