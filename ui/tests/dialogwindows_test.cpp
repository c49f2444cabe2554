#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/graphics/ufont.h"
#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/dialog/udialog.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uframe.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindowmessages.h"

namespace dialogwindows_test {

namespace {

constexpr int64_t kMs = 1000000;

URect sized(int32_t width, int32_t height)
{
    return URect(0, 0, width, height);
}

// A scheme that logs the elements it is asked to draw and the fill the device holds meanwhile.
class RecordingScheme : public UScheme {
public:
    struct Call {
        platform::Rect rect;
        int32_t kind;
        std::string title;
        bool titled;
        UColor fill;
    };
    bool drawElement(UDrawDevice& device, const platform::Rect& rect, int32_t kind, const char* extra) override
    {
        calls.push_back({rect, kind, extra ? extra : "", extra != nullptr, device.getFill().getColor()});
        return UScheme::drawElement(device, rect, kind, extra);
    }
    std::vector<Call> calls;
};

// Keeps a scheme as the one views are built with for the test's length.
class SchemeScope {
public:
    explicit SchemeScope(UScheme* scheme) : m_saved(UScheme::getTemporaryScheme()) { UScheme::setTemporaryScheme(scheme); }
    ~SchemeScope() { UScheme::setTemporaryScheme(m_saved); }

private:
    UScheme* m_saved;
};

// Takes every click and wheel turn that reaches it; logs window activation passed to views.
class Catcher : public UView {
public:
    explicit Catcher(const URect& frame) : UView(frame, nullptr) {}
    bool onMouseDown(platform::Point) override
    {
        ++clicks;
        return takesClicks;
    }
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("Wheel"))
            ++wheels;
        return message.hasName("Wheel") ? 1 : 0;
    }
    bool windowActivated(int32_t state) override
    {
        activations.push_back(state);
        return UView::windowActivated(state);
    }
    bool takesClicks = true;
    int32_t clicks = 0;
    int32_t wheels = 0;
    std::vector<int32_t> activations;
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() : display(clock), controller(display)
    {
        UController::Setup setup;
        setup.displayName = "DialogWindows";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        controller.setSleeper([this](int32_t ms) { clock.advance(ms * kMs); });
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    ~WindowTest() override { UScheme::setTemporaryScheme(nullptr); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

} // namespace

// --- frames

TEST(Frames, ContentAreaFollowsStyleAndTitle)
{
    UScheme scheme;
    SchemeScope scope(&scheme);
    const int32_t titleHeight = UFontEngine::standard().metrics(scheme.getFont(1).createFont()).height;
    ASSERT_GT(titleHeight, 0);
    struct Case {
        int32_t style;
        const char* title;
        URect content;
    };
    const Case cases[] = {
        {-1, "Output", URect(0, 0, 100, 60)},
        {-3, nullptr, URect(0, 0, 100, 60)},
        {2, "Output", URect(2, titleHeight + 4, 98, 58)},
        {3, "Output", URect(2, titleHeight + 4, 98, 58)},
        {2, nullptr, URect(2, 2, 98, 58)},
        {3, "", URect(2, 2, 98, 58)},
        {9, "Output", URect(2, 2, 98, 58)},
        {0, nullptr, URect(2, 2, 98, 58)},
        {-5, nullptr, URect(2, 2, 98, 58)},
        {17, nullptr, URect(2, 2, 98, 58)},
    };
    for (const Case& c : cases) {
        auto* frame = new UFrame(sized(100, 60), c.style, c.title);
        EXPECT_TRUE(frame->getBounds().equals(c.content)) << "style " << c.style;
        frame->releaseReference();
    }
}

TEST(Frames, GroupFrameTitleInFourteenPixelFontMovesContentAndBack)
{
    UScheme scheme;
    scheme.setFont(1, UFont(0, 14));
    SchemeScope scope(&scheme);
    const int32_t h = UFontEngine::standard().metrics(scheme.getFont(1).createFont()).height;
    EXPECT_GE(h, 14);
    auto* frame = new UFrame(sized(120, 80), 2, "Output");
    EXPECT_EQ(frame->getBounds().left, 2);
    EXPECT_EQ(frame->getBounds().top, h + 4);
    frame->setTitle(nullptr);
    EXPECT_TRUE(frame->getBounds().equals(URect(2, 2, 118, 78)));
    frame->setTitle("Output");
    EXPECT_EQ(frame->getBounds().top, h + 4);
    // A new frame size keeps the title's offset.
    (void)frame->setFrame(URect(0, 0, 150, 90), false);
    EXPECT_TRUE(frame->getBounds().equals(URect(2, h + 4, 148, 88)));
    frame->releaseReference();
}

TEST(Frames, DrawsItsElementOverTheWholeFrameWithItsBrush)
{
    RecordingScheme scheme;
    scheme.setColor(17, platform::rgb(10, 20, 30));
    SchemeScope scope(&scheme);
    platform::Surface surface(200, 100);
    struct Case {
        int32_t style;
        const char* title;
        bool draws;
        bool titled;
    };
    const Case cases[] = {
        {2, "Output", true, true}, {2, "", true, false}, {17, nullptr, true, false}, {-1, nullptr, true, false},
        {-4, nullptr, false, false}, {-5, nullptr, true, false}, {-6, nullptr, true, false},
    };
    for (const Case& c : cases) {
        scheme.calls.clear();
        auto* frame = new UFrame(URect(5, 5, 85, 45), c.style, c.title);
        UDrawPort port(surface);
        frame->drawBefore(port, sized(80, 40));
        ASSERT_EQ(scheme.calls.size(), c.draws ? 1u : 0u) << "style " << c.style;
        if (c.draws) {
            const RecordingScheme::Call& call = scheme.calls.front();
            EXPECT_EQ(call.kind, c.style);
            EXPECT_EQ(call.rect, (platform::Rect{0, 0, 80, 40}));
            EXPECT_EQ(call.titled, c.titled);
            EXPECT_EQ(call.title, c.titled ? "Output" : "");
            EXPECT_TRUE(call.fill.equals(scheme.getBrush(17).getColor())) << "style " << c.style;
        }
        frame->releaseReference();
    }
}

TEST(Frames, PositiveStylesShowTheirParentsColourNegativeOnesLendTheirOwn)
{
    UScheme scheme;
    scheme.setColor(17, platform::rgb(1, 2, 3));
    scheme.setColor(20, platform::rgb(200, 100, 50));
    SchemeScope scope(&scheme);
    auto* outer = new UFrame(sized(300, 200), -1, 20, nullptr);
    auto* box = new UFrame(URect(10, 10, 110, 110), 3, "Box");
    auto* fill = new UFrame(URect(120, 10, 220, 110), -1, 17, nullptr);
    auto* inBox = new UView(sized(10, 10), nullptr);
    auto* inFill = new UView(sized(10, 10), nullptr);
    ASSERT_TRUE(outer->addView(box));
    ASSERT_TRUE(outer->addView(fill));
    ASSERT_TRUE(box->addView(inBox));
    ASSERT_TRUE(fill->addView(inFill));
    const UColor parent = scheme.getBrush(20).getColor();
    const UColor own = scheme.getBrush(17).getColor();
    EXPECT_TRUE(box->getViewColor().getColor().equals(parent));
    EXPECT_TRUE(inBox->getViewColor().getColor().equals(parent));
    EXPECT_TRUE(fill->getViewColor().getColor().equals(own));
    EXPECT_TRUE(inFill->getViewColor().getColor().equals(own));
    EXPECT_TRUE(box->getBounds().left == 2 && box->getBounds().right == 98) << "a 2-pixel border";
    EXPECT_TRUE(fill->getBounds().equals(sized(100, 100)));
    // setBrush replaces what the frame lends.
    fill->setBrush(UBrush(udraw::fromPlatform(platform::rgb(9, 9, 9))));
    EXPECT_TRUE(inFill->getViewColor().getColor().equals(udraw::fromPlatform(platform::rgb(9, 9, 9))));
    // A frame of style 0 or more without a parent falls back to its own brush.
    auto* lone = new UFrame(sized(50, 50), 3, "Lone");
    EXPECT_TRUE(lone->getViewColor().getColor().equals(own));
    lone->releaseReference();
    outer->releaseReference();
}

TEST(Frames, StyleMinusFiveSwallowsClicksNoSubviewTakes)
{
    for (const int32_t style : {-5, -4, 3}) {
        auto* root = new UView(sized(200, 200), nullptr);
        auto* frame = new UFrame(URect(10, 10, 110, 110), style, nullptr);
        auto* inner = new Catcher(URect(0, 0, 20, 20));
        ASSERT_TRUE(root->addView(frame));
        ASSERT_TRUE(frame->addView(inner));
        // Outside the inner view: only -5 takes the click.
        EXPECT_EQ(root->onMouseDown({80, 80}), style == -5) << "style " << style;
        // On the inner view: it gets the click first in every style.
        EXPECT_TRUE(root->onMouseDown({15, 15})) << "style " << style;
        EXPECT_EQ(inner->clicks, 1) << "style " << style;
        inner->takesClicks = false;
        EXPECT_EQ(root->onMouseDown({15, 15}), style == -5) << "style " << style;
        root->releaseReference();
    }
}

TEST(Frames, StyleMinusSixSwallowsOnlyTheWheel)
{
    FMessage wheel("Wheel");
    FMessage other("ContextMenu");
    for (const int32_t style : {-6, -5, 2}) {
        auto* frame = new UFrame(sized(50, 50), style, nullptr);
        EXPECT_EQ(frame->notify(wheel), style == -6 ? 1 : 0) << "style " << style;
        EXPECT_EQ(frame->notify(other), 0) << "style " << style;
        frame->releaseReference();
    }
}

TEST(Frames, FitContentSizeGrowsAtRightAndBottom)
{
    UScheme scheme;
    SchemeScope scope(&scheme);
    auto* frame = new UFrame(URect(10, 20, 110, 80), 2, "Group");
    const URect content = frame->getBounds();
    frame->fitContentSize(sized(content.getWidth(), content.getHeight()), false);
    EXPECT_TRUE(frame->getFrame().equals(URect(10, 20, 110, 80))) << "the current content size changes nothing";
    frame->fitContentSize(sized(content.getWidth() + 10, content.getHeight()), false);
    EXPECT_TRUE(frame->getFrame().equals(URect(10, 20, 120, 80)));
    EXPECT_EQ(frame->getBounds().getWidth(), content.getWidth() + 10);
    frame->fitContentSize(sized(30, 20), false);
    EXPECT_EQ(frame->getBounds().getWidth(), 30);
    EXPECT_EQ(frame->getBounds().getHeight(), 20);
    EXPECT_EQ(frame->getFrame().left, 10);
    EXPECT_EQ(frame->getFrame().top, 20);
    frame->releaseReference();
}

// --- dialog windows

TEST_F(WindowTest, DialogIsAnActiveDocumentWindowInTheDialogScheme)
{
    auto* first = new UDialog({50, 50, 200, 120}, 0x20, "First");
    ASSERT_TRUE(first->nativeWindow() != 0 || first->mdiWindow() != 0);
    EXPECT_EQ(first->getWindowFlags(), 0x40020u);
    EXPECT_EQ(controller.desktop().planeOf(first), UDesktop::kDocument);
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(&first->getScheme(), &UModalDialog::dialogScheme());
    EXPECT_EQ(UScheme::getTemporaryScheme(), &UModalDialog::dialogScheme());

    auto* second = new UDialog({80, 80, 200, 120}, 0, "Second");
    EXPECT_FALSE(first->isActive()) << "the front window is deactivated";
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(controller.desktop().front(UDesktop::kDocument), second);

    first->activated();
    EXPECT_EQ(controller.desktop().front(UDesktop::kDocument), first);
    EXPECT_EQ(controller.lastActivatedWindow(), first);

    second->releaseReference();
    EXPECT_EQ(controller.desktop().planeOf(second), -1);
    first->releaseReference();
    EXPECT_EQ(controller.lastActivatedWindow(), nullptr);
}

TEST_F(WindowTest, NestedDialogsRestoreTheTemporarySchemeInReverseOrder)
{
    UScheme callerScheme;
    UScheme betweenScheme;
    UScheme::setTemporaryScheme(&callerScheme);
    auto* outer = new UDialog({100, 100, 200, 100}, 0, "Outer");
    EXPECT_EQ(UScheme::getTemporaryScheme(), &UModalDialog::dialogScheme());
    UScheme::setTemporaryScheme(&betweenScheme);
    auto* inner = new UDialog({120, 120, 200, 100}, 0, "Inner");
    EXPECT_EQ(&UScheme::currentScheme(), &UModalDialog::dialogScheme());
    inner->releaseReference();
    EXPECT_EQ(UScheme::getTemporaryScheme(), &betweenScheme);
    UScheme::setTemporaryScheme(&UModalDialog::dialogScheme());
    outer->releaseReference();
    EXPECT_EQ(UScheme::getTemporaryScheme(), &callerScheme);
}

TEST_F(WindowTest, DialogClosedOutOfOrderLeavesALaterSchemeAlone)
{
    UScheme laterScheme;
    auto* dialog = new UDialog({100, 100, 200, 100}, 0, "Dialog");
    UScheme::setTemporaryScheme(&laterScheme);
    dialog->releaseReference();
    EXPECT_EQ(UScheme::getTemporaryScheme(), &laterScheme);
}

TEST_F(WindowTest, DialogWithoutWindowSystemStillRestoresTheScheme)
{
    UScheme callerScheme;
    UScheme::setTemporaryScheme(&callerScheme);
    {
        auto* empty = new UDialog();
        EXPECT_EQ(empty->nativeWindow(), 0u);
        EXPECT_EQ(UScheme::getTemporaryScheme(), &callerScheme) << "the empty dialog changes nothing";
        empty->releaseReference();
    }
    EXPECT_EQ(UScheme::getTemporaryScheme(), &callerScheme);
}

TEST_F(WindowTest, DeactivatingADialogLeavesItsViewsAlone)
{
    auto* dialog = new UDialog({60, 60, 200, 150}, 0, "Tools");
    auto* view = new Catcher(URect(10, 10, 60, 40));
    ASSERT_TRUE(dialog->addView(view));
    dialog->deactivated();
    EXPECT_FALSE(dialog->isActive());
    dialog->activated();
    EXPECT_TRUE(dialog->isActive());
    EXPECT_TRUE(view->activations.empty());
    dialog->releaseReference();
}

TEST_F(WindowTest, WheelStopsAtAStyleMinusSixFrame)
{
    auto* dialog = new UDialog({60, 60, 300, 200}, 0, "Scroller");
    auto* scroller = new Catcher(sized(300, 200));
    ASSERT_TRUE(dialog->addView(scroller));
    auto* stop = new UFrame(URect(10, 10, 110, 110), -6, nullptr);
    auto* plain = new UFrame(URect(150, 10, 250, 110), -4, nullptr);
    ASSERT_TRUE(scroller->addView(stop));
    ASSERT_TRUE(scroller->addView(plain));
    ASSERT_TRUE(dialog->open());
    const platform::Point origin{dialog->getBounds().left, dialog->getBounds().top};
    EXPECT_TRUE(UWindowMessages::wheelAt(*dialog, {origin.x + 50, origin.y + 50}, 120));
    EXPECT_EQ(scroller->wheels, 0);
    EXPECT_TRUE(UWindowMessages::wheelAt(*dialog, {origin.x + 200, origin.y + 50}, 120));
    EXPECT_EQ(scroller->wheels, 1);
    dialog->releaseReference();
}

} // namespace dialogwindows_test
