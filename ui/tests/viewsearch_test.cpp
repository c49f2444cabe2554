// View searches, scrolling a rectangle into sight, making room among siblings and the layout state
// of a view tree.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/uscrollview.h"
#include "ui/view/uview.h"

namespace viewsearch_test {

using Orvantide::Point;

// Accepts the views whose titles are in the set.
bool titled(UView* view, void* argument)
{
    return static_cast<std::set<std::string>*>(argument)->count(view->getTitle()) != 0;
}

std::string titleOf(const UView* view) { return view ? view->getTitle() : std::string("-"); }

std::vector<std::string> titlesOf(const std::vector<UView*>& views)
{
    std::vector<std::string> out;
    for (const UView* v : views)
        out.push_back(titleOf(v));
    return out;
}

// R holds A (A1, A2), B (B1) and C (C1), back to front.
class SearchTree : public ::testing::Test {
protected:
    SearchTree()
    {
        a = add(root, "A", URect(0, 0, 100, 100));
        a1 = add(*a, "A1", URect(10, 10, 50, 50));
        a2 = add(*a, "A2", URect(40, 40, 90, 90));
        b = add(root, "B", URect(50, 50, 200, 200));
        b1 = add(*b, "B1", URect(0, 0, 20, 20));
        c = add(root, "C", URect(300, 300, 400, 400));
        c1 = add(*c, "C1", URect(0, 0, 10, 10));
    }
    static UView* add(UView& parent, const char* title, const URect& frame)
    {
        auto* view = new UView(frame, title);
        EXPECT_TRUE(parent.addView(view));
        return view;
    }

    UView root{URect(0, 0, 500, 500), "R"};
    UView *a, *a1, *a2, *b, *b1, *c, *c1;
};

TEST_F(SearchTree, SubviewSearches)
{
    std::set<std::string> all{"A", "B", "C"};
    std::set<std::string> ac{"A", "C"};
    EXPECT_EQ(titleOf(root.findSubview(&titled, &ac)), "A");
    EXPECT_EQ(titleOf(root.findSubviewReverse(&titled, &ac)), "C");
    EXPECT_EQ(titleOf(root.findSubviewAfter(&titled, &all, a)), "B");
    EXPECT_EQ(titleOf(root.findSubviewBefore(&titled, &all, b)), "A");
    EXPECT_EQ(titleOf(root.findSubviewBefore(&titled, &all, a)), "-");
    EXPECT_EQ(titleOf(root.findSubviewAfter(&titled, &all, a1)), "-") << "not a subview";
}

TEST_F(SearchTree, DescendantWalksPutDescendantsFirst)
{
    std::set<std::string> all{"A", "A1", "A2", "B", "B1", "C", "C1"};
    std::set<std::string> parents{"A", "B", "C"};
    struct Case {
        const char* what;
        UView* found;
        const char* expected;
    };
    const Case cases[] = {
        {"first", root.findFirstDescendant(&titled, &all), "A1"},
        {"last", root.findLastDescendant(&titled, &all), "C1"},
        {"first parent", root.findFirstDescendant(&titled, &parents), "A"},
        {"after A: its subtree is skipped", root.findDescendantAfter(&titled, &all, a), "B1"},
        {"after A1", root.findDescendantAfter(&titled, &all, a1), "A2"},
        {"after A2", root.findDescendantAfter(&titled, &all, a2), "A"},
        {"before C", root.findDescendantBefore(&titled, &all, c), "B1"},
        {"before B1", root.findDescendantBefore(&titled, &all, b1), "B"},
        {"before A1", root.findDescendantBefore(&titled, &all, a1), "A"},
        {"after the last", root.findDescendantAfter(&titled, &all, c), "-"},
        {"depth first, a view before its own", root.findView(&titled, &all, true), "A"},
        {"only subviews", root.findView(&titled, &all, false), "A"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(titleOf(k.found), k.expected) << k.what;

    std::set<std::string> leaves{"A2", "B1"};
    EXPECT_EQ(titleOf(root.findView(&titled, &leaves, false)), "-");
    EXPECT_EQ(titleOf(root.findView(&titled, &leaves, true)), "A2");
    EXPECT_EQ(titleOf(UView::findViewIn(b, &titled, &leaves, true)), "B1");
    EXPECT_EQ(UView::findViewIn(nullptr, &titled, &leaves, true), nullptr);
    UView lonely(URect(0, 0, 5, 5), "L");
    EXPECT_EQ(lonely.findFirstDescendant(&titled, &all), nullptr);
}

TEST_F(SearchTree, FocusableViews)
{
    EXPECT_EQ(root.findFirstFocusable(), nullptr);
    a2->setWantsFocus(true);
    b->setWantsFocus(true);
    c1->setWantsFocus(true);
    c1->setVisible(false);
    EXPECT_EQ(titleOf(root.findFirstFocusable()), "A2");
    EXPECT_EQ(titleOf(root.findLastFocusable()), "B") << "a hidden view takes no focus";
}

TEST_F(SearchTree, DeepestAcceptedDescendants)
{
    std::set<std::string> some{"A", "A1", "B", "C1"};
    std::vector<UView*> found;
    EXPECT_TRUE(root.collectDeepestDescendants(&titled, &some, found));
    EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"A1", "B", "C1"}));
    std::set<std::string> none;
    EXPECT_FALSE(root.collectDeepestDescendants(&titled, &none, found));
    EXPECT_EQ(found.size(), 3u);
}

TEST_F(SearchTree, ViewsAtAPointFrontToBack)
{
    std::vector<UView*> found;
    root.collectViewsAt(Point{60, 60}, found, true);
    EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"R", "B", "B1", "A", "A2"}));
    found.clear();
    root.collectViewsAt(Point{60, 60}, found, false);
    EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"R", "B", "A"}));
    b->setVisible(false);
    found.clear();
    root.collectViewsAt(Point{60, 60}, found, true);
    EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"R", "A", "A2"}));
}

// --- making room

struct Column {
    UView parent{URect(0, 0, 100, 400), "P"};
    UView* add(const URect& frame, uint32_t attach = 0)
    {
        auto* view = new UView(frame, nullptr);
        view->setAutosizeFlags(static_cast<int16_t>(attach));
        EXPECT_TRUE(parent.addView(view));
        return view;
    }
};

TEST(MakingRoom, PushingAsideMovesOrStretchesTheNeighbours)
{
    {
        Column col;
        UView* top = col.add(URect(0, 0, 100, 40));
        UView* middle = col.add(URect(0, 40, 100, 80));
        UView* bottom = col.add(URect(0, 80, 100, 120));
        auto* pane = new UView(URect(0, 0, 100, 40), nullptr);
        EXPECT_TRUE(col.parent.insertViewPushingAside(pane, 2, 3));
        EXPECT_EQ(top->getFrame(), URect(0, 42, 100, 82));
        EXPECT_EQ(middle->getFrame(), URect(0, 82, 100, 122));
        EXPECT_EQ(bottom->getFrame(), URect(0, 122, 100, 162));
        EXPECT_TRUE(col.parent.containsView(pane));
    }
    {
        Column col;
        UView* top = col.add(URect(0, 0, 100, 40));
        UView* middle = col.add(URect(0, 40, 100, 200), UView::kAttachTop | UView::kAttachBottom);
        UView* bottom = col.add(URect(0, 200, 100, 240));
        EXPECT_TRUE(col.parent.insertViewPushingAside(new UView(URect(0, 0, 100, 40), nullptr), 2, 3));
        EXPECT_EQ(top->getFrame(), URect(0, 42, 100, 82));
        EXPECT_EQ(middle->getFrame(), URect(0, 82, 100, 200)) << "stretches: only its top edge moves";
        EXPECT_EQ(bottom->getFrame(), URect(0, 200, 100, 240)) << "lies beyond the stretching view";
    }
    {
        // Horizontally, before: a toolbar opening at the right pushes the views to its left.
        UView row(URect(0, 0, 400, 50), "row");
        auto* left = new UView(URect(0, 0, 100, 50), nullptr);
        auto* right = new UView(URect(100, 0, 300, 50), nullptr);
        ASSERT_TRUE(row.addView(left));
        ASSERT_TRUE(row.addView(right));
        EXPECT_TRUE(row.insertViewPushingAside(new UView(URect(280, 0, 300, 50), nullptr), 0, 0));
        EXPECT_EQ(right->getFrame(), URect(80, 0, 280, 50));
        EXPECT_EQ(left->getFrame(), URect(-20, 0, 80, 50));
    }
    {
        Column col;
        UView* far = col.add(URect(0, 300, 100, 340));
        EXPECT_TRUE(col.parent.insertViewPushingAside(new UView(URect(0, 0, 100, 40), nullptr), 2, 3));
        EXPECT_EQ(far->getFrame(), URect(0, 300, 100, 340)) << "touching nothing, nothing moves";
        EXPECT_EQ(col.parent.countSubviews(), 2);
    }
    UView empty(URect(0, 0, 10, 10), "E");
    EXPECT_TRUE(empty.insertViewPushingAside(new UView(URect(0, 0, 5, 5), nullptr), 2, 3));
    EXPECT_FALSE(empty.insertViewPushingAside(nullptr, 2, 3));
}

TEST(MakingRoom, ClosingTheGapTakesNeighboursNearestFirst)
{
    {
        Column col;
        UView* pane = col.add(URect(0, 0, 100, 40));
        UView* next = col.add(URect(0, 42, 100, 80));
        UView* last = col.add(URect(0, 80, 100, 120));
        EXPECT_TRUE(col.parent.removeViewClosingGap(pane, 0, 3));
        pane->releaseReference();
        EXPECT_EQ(next->getFrame(), URect(0, 0, 100, 38));
        EXPECT_EQ(last->getFrame(), URect(0, 38, 100, 78));
    }
    {
        Column col;
        UView* pane = col.add(URect(0, 0, 100, 40));
        UView* below = col.add(URect(0, 42, 100, 80));
        EXPECT_TRUE(col.parent.removeViewClosingGap(pane, 0, 1));
        pane->releaseReference();
        EXPECT_EQ(below->getFrame(), URect(0, 42, 100, 80)) << "nothing above: only removed";
    }
    {
        // Listed far one first; the nearest stretches and the far one beyond it stays.
        Column col;
        UView* far = col.add(URect(0, 0, 100, 100));
        UView* near = col.add(URect(0, 100, 100, 198), UView::kAttachTop | UView::kAttachBottom);
        UView* pane = col.add(URect(0, 200, 100, 240));
        EXPECT_TRUE(col.parent.removeViewClosingGap(pane, 0, 1));
        pane->releaseReference();
        EXPECT_EQ(near->getFrame(), URect(0, 100, 100, 240));
        EXPECT_EQ(far->getFrame(), URect(0, 0, 100, 100));
    }
    Column col;
    UView stranger(URect(0, 0, 10, 10), "S");
    EXPECT_FALSE(col.parent.removeViewClosingGap(&stranger, 0, 3));
}

// --- scrolling into view

// The clock for automatic-scroll pacing.
class ClockHost : public UViewHost {
public:
    ClockHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~ClockHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 0; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return false; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return false; }
    int64_t ticks() const override { return now; }
    int64_t now = 5000;

private:
    UViewHost* m_previous;
};

class TenSnap : public IScrollPositionMapper {
public:
    int32_t map(int32_t position, int32_t mode) override
    {
        const int32_t floor = position / 10 * 10;
        if (mode == kNext)
            return floor + 10;
        if (mode == kPrevious)
            return position == floor ? floor - 10 : floor;
        return floor;
    }
};

struct Scrolled {
    explicit Scrolled(int32_t step = -1)
        : view(Orvantide::IPtr<UScrollView>::adopt(
              new UScrollView(URect(0, 0, 200, 100), 0, new UView(URect(0, 0, 400, 1000), "content"))))
    {
        view->setScrollSteps(-1, step);
        content = view->getContentView();
    }
    Orvantide::IPtr<UScrollView> view;
    UView* content;
};

TEST(ScrollingIntoView, RectanglesComeIntoSight)
{
    Scrolled s;
    EXPECT_FALSE(s.content->makeRectVisible(URect(10, 10, 20, 20), false)) << "already visible";
    EXPECT_TRUE(s.content->makeRectVisible(URect(0, 150, 10, 170), false));
    EXPECT_EQ(s.view->getVerticalPosition(), 70) << "bottom aligned";
    EXPECT_TRUE(s.content->makeRectVisible(URect(0, 10, 10, 20), false));
    EXPECT_EQ(s.view->getVerticalPosition(), 10) << "top aligned";
    EXPECT_TRUE(s.content->makeRectVisible(URect(0, 300, 10, 500), false));
    EXPECT_EQ(s.view->getVerticalPosition(), 300) << "taller than the view: its top shows";
    EXPECT_TRUE(s.content->makeRectVisible(URect(0, 420, 10, 430), true));
    EXPECT_EQ(s.view->getVerticalPosition(), 420) << "forced: top aligned";
    EXPECT_TRUE(s.content->makeRectVisible(URect(250, 420, 260, 430), false));
    EXPECT_EQ(s.view->getHorizontalPosition(), 60);
    EXPECT_TRUE(s.content->makePointVisible(Point{5, 0}));
    EXPECT_EQ(s.view->getVerticalPosition(), 0);
    EXPECT_EQ(s.view->getHorizontalPosition(), 5);

    UView loose(URect(0, 0, 10, 10), "loose");
    EXPECT_FALSE(loose.makeRectVisible(URect(0, 100, 5, 105), false)) << "no scroll view";
}

TEST(ScrollingIntoView, StepsAndNestedViews)
{
    Scrolled s(20);
    auto* inner = new UView(URect(0, 400, 100, 500), "inner");
    ASSERT_TRUE(s.content->addView(inner));
    auto* leaf = new UView(URect(0, 50, 10, 60), "leaf");
    ASSERT_TRUE(inner->addView(leaf));
    // The leaf's rectangle lies at 450..460 in the content: the bottom comes to 460.
    EXPECT_TRUE(leaf->makeRectVisible(URect(0, 0, 10, 10), false));
    EXPECT_EQ(s.view->getVerticalPosition(), 18) << "units of 20 pixels, truncated";
}

TEST(ScrollingIntoView, AutomaticScrollLimiterPacesAndSnaps)
{
    ClockHost host;
    Scrolled s;
    TenSnap snap;
    castTo<UScrollValue>(s.view->getVerticalValue())->setMapper(&snap);
    EXPECT_TRUE(s.content->makeRectVisible(URect(0, 150, 10, 173), false));
    EXPECT_EQ(s.view->getVerticalPosition(), 80) << "the limiter's next position after 73";
    host.now += 10;
    EXPECT_FALSE(s.content->makeRectVisible(URect(0, 300, 10, 310), false)) << "too soon";
    EXPECT_EQ(s.view->getVerticalPosition(), 80);
    host.now += 1000;
    EXPECT_TRUE(s.content->makeRectVisible(URect(0, 300, 10, 310), false));
}

// --- view state

// Keeps its frame in its stored attributes.
class PlacedView : public UView {
public:
    PlacedView(const URect& frame, uint32_t attach) : UView(frame, nullptr)
    {
        setAutosizeFlags(static_cast<int16_t>(attach | kStoreState));
    }
    bool storeAttributes(FAttributes& a) override
    {
        (void)a.setInt64("left", getFrame().left);
        (void)a.setInt64("top", getFrame().top);
        return true;
    }
    bool restoreAttributes(FAttributes& a) override
    {
        const URect& f = getFrame();
        const int32_t left = static_cast<int32_t>(a.getInt64Value("left"));
        const int32_t top = static_cast<int32_t>(a.getInt64Value("top"));
        return setFrame(URect(left, top, left + f.getWidth(), top + f.getHeight()), false);
    }
};

TEST(ViewState, RoundTripFollowsTheAttachments)
{
    UView pane(URect(0, 0, 200, 100), "pane");
    auto* plain = new UView(URect(0, 0, 10, 10), nullptr);
    auto* right = new PlacedView(URect(150, 0, 190, 20), UView::kAttachRight);
    auto* group = new UView(URect(0, 30, 200, 60), nullptr);
    auto* nested = new PlacedView(URect(5, 5, 25, 25), 0);
    ASSERT_TRUE(pane.addView(plain));
    ASSERT_TRUE(pane.addView(group));
    ASSERT_TRUE(pane.addView(right));
    ASSERT_TRUE(group->addView(nested));

    FAttributes state;
    ASSERT_TRUE(pane.storeViewState(state));
    EXPECT_EQ(state.getListCount("SubViews"), 2) << "only the flagged views, breadth first";
    FAttributes* frame = state.getAttributes("FrameRect");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getInt64Value("R"), 200);

    // Wider now, and the views moved since.
    (void)pane.setFrame(URect(0, 0, 300, 100), false);
    EXPECT_EQ(right->getFrame().left, 250);
    (void)right->setFrame(URect(100, 0, 140, 20), false);
    (void)nested->setFrame(URect(50, 5, 70, 25), false);
    ASSERT_TRUE(pane.restoreViewState(state));
    EXPECT_EQ(pane.getFrame(), URect(0, 0, 300, 100));
    EXPECT_EQ(right->getFrame(), URect(250, 0, 290, 20)) << "placed at 200 wide, then moved by the difference";
    EXPECT_EQ(nested->getFrame(), URect(5, 5, 25, 25));
}

TEST(ViewState, MismatchedStateRestoresNothing)
{
    UView pane(URect(0, 0, 200, 100), "pane");
    auto* first = new PlacedView(URect(10, 10, 20, 20), 0);
    ASSERT_TRUE(pane.addView(first));
    FAttributes state;
    ASSERT_TRUE(pane.storeViewState(state));

    // One more flagged view than stored entries: nothing is restored.
    (void)first->setFrame(URect(50, 50, 60, 60), false);
    auto* second = new PlacedView(URect(70, 70, 80, 80), 0);
    ASSERT_TRUE(pane.addView(second));
    EXPECT_TRUE(pane.restoreViewState(state));
    EXPECT_EQ(first->getFrame().left, 50);
    (void)pane.removeView(second);
    second->releaseReference();

    // A depth that differs stops the restore.
    FAttributes deeper;
    ASSERT_TRUE(pane.storeViewState(deeper));
    (void)deeper.rewindList("SubViews");
    auto entry = deeper.getNextListObject("SubViews");
    ASSERT_TRUE(entry);
    (void)castTo<FAttributes>(entry.get())->setInt64("View Depth", 7);
    (void)first->setFrame(URect(90, 90, 100, 100), false);
    EXPECT_TRUE(pane.restoreViewState(deeper));
    EXPECT_EQ(first->getFrame().left, 90);

    FAttributes empty;
    EXPECT_FALSE(pane.restoreViewState(empty)) << "no frame stored";
    UView bare(URect(0, 0, 5, 5), "bare");
    EXPECT_TRUE(bare.storeViewState(empty));
    EXPECT_TRUE(bare.restoreViewState(empty));
    EXPECT_FALSE(empty.contains("FrameRect"));
}

} // namespace viewsearch_test
