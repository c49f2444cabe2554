#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/fcontroller.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/ublinkinglabel.h"
#include "ui/view/ulabel.h"
#include "ui/view/utemplateview.h"

namespace labels_test {

class CountingLabel : public ULabel {
public:
    using ULabel::ULabel;
    bool invalidRect(const URect& rect) override
    {
        (void)rect;
        ++invalidations;
        return true;
    }
    int32_t invalidations = 0;
};

int32_t textWidth(const ULabel& label, const char* text)
{
    const UFont& font = label.getFont();
    const platform::FontDescription spec = font.getFaceName() ? font.createFont() : platform::FontDescription{};
    return UFontEngine::standard().measure(spec, text) + 2;
}

TEST(Label, FitsItsWidthToTheTextOnTheSideItsAlignmentSays)
{
    struct Case {
        int32_t alignment;
        const char* what;
    };
    for (const Case& c : {Case{2, "right"}, Case{1, "left"}, Case{0, "centred"}}) {
        CountingLabel label(URect(100, 0, 200, 20), "Go", c.alignment, ULabel::kFitWidth);
        const URect before = label.getFrame();
        label.setTitle("A much longer caption");
        const URect after = label.getFrame();
        EXPECT_EQ(after.getWidth(), textWidth(label, "A much longer caption")) << c.what;
        EXPECT_GT(after.getWidth(), before.getWidth()) << c.what;
        if (c.alignment == 2) {
            EXPECT_EQ(after.right, before.right);
        } else if (c.alignment == 1) {
            EXPECT_EQ(after.left, before.left);
        } else {
            // Both sides grow alike; truncation may leave one pixel.
            EXPECT_LE(std::abs((after.left + after.right) - (before.left + before.right)), 1);
        }
        // Only the width follows the text.
        EXPECT_EQ(after.getHeight(), 20) << c.what;
        EXPECT_GT(label.invalidations, 0) << c.what;
    }
}

TEST(Label, FitsItsHeightToTheFont)
{
    ULabel label(URect(0, 0, 50, 100), "Text", 0x20, ULabel::kFitHeight);
    const platform::FontDescription spec =
        label.getFont().getFaceName() ? label.getFont().createFont() : platform::FontDescription{};
    const int32_t h = UFontEngine::standard().metrics(spec).height;
    ASSERT_GT(h, 0);
    EXPECT_EQ(label.getFrame().bottom, 100);   // bottom-aligned: grows or shrinks upwards
    EXPECT_EQ(label.getFrame().getHeight(), h);
    EXPECT_EQ(label.getFrame().getWidth(), 50);
}

TEST(Label, TheSameTextAgainNeitherFitsNorRedraws)
{
    CountingLabel label(URect(0, 0, 100, 20), "Same", 1, ULabel::kFitWidth);
    (void)label.setFrame(URect(0, 0, 300, 20), false);
    const int32_t count = label.invalidations;
    label.setTitle("Same");
    EXPECT_EQ(label.invalidations, count);
    EXPECT_EQ(label.getFrame().getWidth(), 300);
}

TEST(Label, InvalidatesOnResizeOnlyWhereTheTextMoves)
{
    struct Case {
        int32_t alignment;
        bool width;   // else the height changes
        bool invalidates;
    };
    const Case cases[] = {
        {0, true, true},      {0, false, true},     {0x11, true, false}, {0x11, false, false},
        {2, true, true},      {1, true, false},     {1, false, true},    {0x20, false, true},
        {0x10, true, true},   {0x10, false, false},
    };
    for (const Case& c : cases) {
        CountingLabel label(URect(0, 0, 100, 20), "Text", c.alignment, 0);
        (void)label.setFrame(c.width ? URect(0, 0, 120, 20) : URect(0, 0, 100, 30), false);
        EXPECT_EQ(label.invalidations > 0, c.invalidates) << "alignment " << c.alignment << (c.width ? " width" : " height");
    }
}

// Ticks on demand, and the idle registrations.
class FakeHost : public UViewHost {
public:
    bool isWindow(const UView*) const override { return false; }
    bool isWindowOpen(const UView*) const override { return false; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 0; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override { return false; }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return false; }
    void setIdleView(UView* view, bool on) override
    {
        std::erase(idle, view);
        if (on)
            idle.push_back(view);
    }
    int64_t ticks() const override { return now; }
    int64_t now = 0;
    std::vector<UView*> idle;
};

class BlinkingLabel : public ::testing::Test {
protected:
    BlinkingLabel() : previous(UView::host()) { UView::setHost(&host); }
    ~BlinkingLabel() override { UView::setHost(previous); }
    UViewHost* previous;
    FakeHost host;
};

TEST_F(BlinkingLabel, IsHiddenInTheFirstHalfOfEachPeriod)
{
    UBlinkingLabel label(URect(0, 0, 50, 20), "Rec");
    label.setBlinking(true);
    ASSERT_EQ(host.idle, std::vector<UView*>{&label});
    EXPECT_EQ(label.getPeriod(), 500);
    struct Case {
        int64_t ticks;
        bool shown;
    };
    const Case cases[] = {{0, false}, {250, false}, {251, true}, {499, true}, {500, false}, {1750, false}, {1751, true}};
    for (const Case& c : cases) {
        host.now = c.ticks;
        label.idle();
        EXPECT_EQ(label.isVisible(), c.shown) << c.ticks;
    }
    FMessage other("Other");
    EXPECT_EQ(label.notify(other), 0);
    host.now = 100;
    FMessage idle("Idle");
    EXPECT_EQ(label.notify(idle), 1);
    EXPECT_FALSE(label.isVisible());

    label.setBlinking(false);
    EXPECT_TRUE(label.isVisible());
    EXPECT_TRUE(host.idle.empty());
}

TEST_F(BlinkingLabel, GoesFromTheIdleStepWhenDestroyedWhileBlinking)
{
    {
        UBlinkingLabel label(URect(0, 0, 50, 20), "Rec");
        label.setBlinking(true);
        label.setBlinking(true);   // once only
        EXPECT_EQ(host.idle.size(), 1u);
    }
    EXPECT_TRUE(host.idle.empty());
}

// A controller that finds its sub-controller under "Sub" once `ready` is set.
class Controllers : public FController {
public:
    CmObject* findObject(const char* name) override
    {
        return ready && std::string(name) == "Sub" ? &sub : nullptr;
    }
    bool ready = false;
    FController sub;
};

class TemplateView : public ::testing::Test {
protected:
    TemplateView()
    {
        UTemplateView::setTemplateBuilder([this](const char* name, IController* controller) -> UView* {
            built.push_back(controller);
            if (std::string(name) != "Strip")
                return nullptr;
            return new UView(URect(30, 40, 130, 60), name);
        });
    }
    ~TemplateView() override { UTemplateView::setTemplateBuilder(nullptr); }
    std::vector<IController*> built;
    Controllers controllers;
    CmObject model;
};

TEST_F(TemplateView, BuildsItsContentAndFitsAroundIt)
{
    UTemplateView view(URect(5, 5, 10, 10), &model, "Strip", &controllers);
    ASSERT_NE(view.getContent(), nullptr);
    EXPECT_EQ(view.getContent()->getFrame(), URect(0, 0, 100, 20));
    EXPECT_EQ(view.getFrame(), URect(5, 5, 105, 25));
    EXPECT_EQ(built, std::vector<IController*>{&controllers});
    EXPECT_EQ(model.getRefCount(), 2);

    // A change of the model builds it anew; other messages do not.
    UView* first = view.getContent();
    model.changed(2);
    EXPECT_EQ(view.getContent(), first);
    model.changed(1);
    EXPECT_EQ(built.size(), 2u);
    EXPECT_EQ(view.countSubviews(), 1);
}

TEST_F(TemplateView, CollapsesWhenNothingIsBuiltAndBuildsAgainOnChange)
{
    auto* parent = new UView(URect(0, 0, 300, 300), nullptr);
    auto* view = new UTemplateView(URect(5, 5, 50, 50), &model, "Strip", &controllers, "Sub");
    (void)parent->addView(view);
    EXPECT_EQ(view->getContent(), nullptr);
    EXPECT_EQ(view->getFrame(), URect(5, 5, 5, 5));
    EXPECT_TRUE(built.empty());

    controllers.ready = true;
    model.changed(1);
    ASSERT_NE(view->getContent(), nullptr);
    EXPECT_EQ(built, std::vector<IController*>{&controllers.sub});
    EXPECT_EQ(view->getFrame(), URect(5, 5, 105, 25));

    // An unknown template leaves nothing behind.
    UTemplateView unknown(URect(1, 2, 40, 40), &model, "Missing", &controllers);
    EXPECT_EQ(unknown.getContent(), nullptr);
    EXPECT_EQ(unknown.getFrame(), URect(1, 2, 1, 2));
    parent->releaseReference();
    EXPECT_EQ(model.getRefCount(), 2);   // the unknown one still holds it
}

} // namespace labels_test
