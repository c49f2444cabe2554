// The alternate view: one subview shown per value, messages to the subview at the value's
// position, focus leaving hidden subviews, and sizing to the shown subview with the ancestors
// following.

#include <gtest/gtest.h>

#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/object/funknown.h"
#include "foundation/value/uintvalue.h"
#include "ui/composite/ualternateview.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/uview.h"

namespace alternateview_test {

using Orvantide::IPtr;

// Answers every message with its own number.
class Answering : public UView {
public:
    Answering(const URect& frame, int32_t answer) : UView(frame, nullptr), m_answer(answer) {}
    int32_t notify(FMessage& message) override
    {
        (void)message;
        return m_answer;
    }
    bool lost = false;
    void focusLost() override { lost = true; }

private:
    int32_t m_answer;
};

// The views' window system as far as focus goes.
class FocusHost : public UViewHost {
public:
    FocusHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~FocusHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override
    {
        if (focus && focus != view)
            focus->focusLost();
        focus = view;
    }
    uint32_t lastButtons() const override { return 0; }
    uint32_t mouseButtons() const override { return 0; }
    Orvantide::Point mousePosition() const override { return {}; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }

    UView* focus = nullptr;

private:
    UViewHost* m_previous;
};

struct Fixture {
    Fixture(int32_t minimum, int32_t maximum, uint32_t flags)
        : value(IPtr<UIntValue>::adopt(new UIntValue(minimum, maximum))),
          view(IPtr<UAlternateView>::adopt(new UAlternateView(URect(0, 0, 100, 100), value.get(), flags)))
    {
        for (int32_t i = 0; i < 3; ++i) {
            pages[i] = new Answering(URect(0, 0, 10 * (i + 1), 5 * (i + 1)), 100 + i);
            EXPECT_TRUE(view->addView(pages[i]));
        }
    }
    void set(int32_t v)
    {
        value->setValue(v);
        view->update(value.get(), UValue::kMessageChanged);
    }
    std::string shown() const
    {
        std::string out;
        for (const Answering* page : pages)
            out += page->isVisible() ? (page->isEnabled() ? 'E' : 'S') : '-';
        return out;
    }

    IPtr<UIntValue> value;
    IPtr<UAlternateView> view;
    Answering* pages[3] = {};
};

TEST(AlternateView, ShowsTheSubviewAtTheValueMinusTheMinimum)
{
    struct Case {
        int32_t minimum;
        int32_t value;
        uint32_t flags;
        const char* shown;
    };
    const Case cases[] = {
        {0, 0, 0, "E--"},
        {0, 2, 0, "--E"},
        {1, 1, 0, "E--"},
        {1, 3, 0, "--E"},
        {0, 3, 0, "---"},
        {0, 3, 0x8, "--E"},
        {-2, -1, 0, "-E-"},
    };
    for (const Case& c : cases) {
        Fixture f(c.minimum, 10, c.flags);
        f.set(c.value);
        EXPECT_EQ(f.shown(), c.shown) << c.minimum << " " << c.value;
    }
}

TEST(AlternateView, MessagesGoToTheSubviewAtTheValuesPositionButWheelsToTheParents)
{
    // Minimum 1, value 1: the first subview is shown, the second answers.
    Fixture f(1, 3, 0);
    f.set(1);
    EXPECT_EQ(f.shown(), "E--");
    FMessage other("Anything");
    EXPECT_EQ(f.view->notify(other), 101);
    FMessage wheel("Wheel");
    EXPECT_EQ(f.view->notify(wheel), 0);
    // Past the subviews the control itself answers (nothing).
    f.set(3);
    EXPECT_EQ(f.view->notify(other), 0);
}

TEST(AlternateView, HidingTheFocusedSubviewLeavesNoFocusView)
{
    FocusHost host;
    Fixture f(0, 2, 0);
    f.set(0);
    auto* field = new Answering(URect(0, 0, 5, 5), 7);
    ASSERT_TRUE(f.pages[0]->addView(field));
    host.focus = field;
    f.set(0); // the shown page stays: the focus stays
    EXPECT_EQ(host.focus, field);
    f.set(1);
    EXPECT_EQ(host.focus, nullptr);
    EXPECT_TRUE(field->lost);
}

TEST(AlternateView, FollowsTheValuesEnabledStateUnlessKeptEnabled)
{
    for (uint32_t flags : {0u, 0x4u}) {
        Fixture f(0, 2, flags);
        f.value->setEnabled(false);
        f.set(1);
        EXPECT_EQ(f.view->UView::isEnabled(), flags == 0x4u) << flags;
        EXPECT_EQ(f.shown(), "-E-") << "the shown subview is enabled either way";
    }
}

TEST(AlternateView, TakesTheShownSubviewsSizeAndLetsTheAncestorsFollow)
{
    struct Case {
        uint32_t flags;
        URect frame;
        int32_t nextTop;   // top of the item after it in its column
    };
    // Page 1 is 20 x 10. Pages added while the value is 0 already sized the view to page 0 (10 x 5)
    // before the column's layout; without 0x2 the column is not told of the change to page 1.
    const Case cases[] = {
        {0x1, URect(0, 0, 20, 10), 5},
        {0x1 | 0x2, URect(0, 0, 20, 10), 10},
        {0x2, URect(0, 0, 100, 100), 100},
    };
    for (const Case& c : cases) {
        auto* column = new URowColumn(URect(0, 0, 200, 200), 0x2);
        auto value = IPtr<UIntValue>::adopt(new UIntValue(0, 2));
        auto* view = new UAlternateView(URect(0, 0, 100, 100), value.get(), c.flags);
        ASSERT_TRUE(column->addView(view));
        ASSERT_TRUE(column->addView(new UView(URect(0, 0, 10, 10), nullptr)));
        column->getLayouter().setSuspended(true);
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_TRUE(view->addView(new UView(URect(0, 0, 10 * (i + 1), 5 * (i + 1)), nullptr)));
        column->getLayouter().setSuspended(false);
        column->layout();
        value->setValue(1);
        view->update(value.get(), UValue::kMessageChanged);
        EXPECT_EQ(view->getFrame(), c.frame) << c.flags;
        EXPECT_EQ(column->subviews()[1]->getFrame().top, c.nextTop) << c.flags;
        column->releaseReference();
    }
}

TEST(AlternateView, AnswersToItsOwnClassAndToViewsButNotToControls)
{
    Fixture f(0, 2, 0);
    EXPECT_TRUE(f.view->isA("UAlternateView"));
    EXPECT_TRUE(f.view->isA("UView"));
    EXPECT_TRUE(f.view->isA("CmObject"));
    EXPECT_FALSE(f.view->isA("UControl"));
    EXPECT_STREQ(f.view->getClassName(), "UAlternateView");
}

} // namespace alternateview_test
