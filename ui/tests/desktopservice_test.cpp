// The desktop as a window of its own (copies, the views of its windows), the service that names
// the control under the mouse, tips that go when a document or full-screen window arrives, and
// controls that host a view of their own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/composite/ubaseview.h"
#include "ui/control/udialogcontrol.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/ufullscreenwindow.h"
#include "ui/window/upanel.h"
#include "ui/window/utooltips.h"

namespace desktopservice_test {

using platform::Point;
using platform::Rect;

constexpr int64_t kMs = 1000000;

// A control that records what reaches it.
class RecordingView : public UView {
public:
    explicit RecordingView(const Rect& frame = {}) : UView(frame) {}
    bool keyDown(const UKey& key) override
    {
        keys.push_back(key.character);
        return true;
    }
    void focusGained() override { ++gained; }
    void focusLost() override { ++lost; }
    std::vector<uint32_t> keys;
    int32_t gained = 0;
    int32_t lost = 0;
};

class FocusLog : public FController {
public:
    int32_t handleMessage(FMessage& message) override
    {
        heard.push_back(message.getName().getText());
        return 0;
    }
    std::vector<std::string> heard;
};

class DesktopService : public ::testing::Test {
protected:
    DesktopService() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Service";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(Rect{100, 100, 400, 300}, 0, "Service");
        EXPECT_TRUE(window->open());
        drain();
    }
    ~DesktopService() override
    {
        UToolTipCollection::instance().hideTip();
        if (window)
            window->removeAllViews();
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    // The pointer at a point of the window.
    void moveTo(Point inWindow)
    {
        const Rect client = display.windowRect(window->nativeWindow());
        platform::DisplayEvent event;
        event.type = platform::EventType::MouseMove;
        event.window = window->nativeWindow();
        event.mouse.position = inWindow;
        event.mouse.screen = {client.x + inWindow.x, client.y + inWindow.y};
        display.setMousePosition(event.mouse.screen);
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    UDesktop& desktop() { return controller.desktop(); }
    IDesktopService* service()
    {
        runStartupFunctions();
        Orvantide::FUnknown* unknown = createHostClassObject(IDesktopService::kHostClassId);
        void* answer = nullptr;
        if (!unknown || unknown->queryInterface(IDesktopService::iid, &answer) != Orvantide::kResultOk)
            return nullptr;
        return static_cast<IDesktopService*>(answer);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
};

// --- the desktop as a window

TEST_F(DesktopService, TheDesktopIsAWindowWhoseCopyKeepsFrameAndMonitorsButNoWindows)
{
    EXPECT_STREQ(desktop().getClassName(), "UDesktop");
    EXPECT_TRUE(desktop().isA("UWindow"));
    EXPECT_TRUE(desktop().isA("UView"));
    EXPECT_EQ(desktop().frame(), (Rect{0, 0, 1280, 800})) << "the screen from the start";

    display.setMonitors({{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 984}, false},
                         {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}});
    desktop().displayChanged();
    EXPECT_EQ(desktop().frame(), (Rect{0, 0, 3200, 1080})) << "the screen's size at 0, 0";
    EXPECT_EQ(desktop().lastMonitorCount(), 2);
    desktop().setName("Desktop");

    CmObject* made = desktop().clone();
    auto* copy = dynamic_cast<UDesktop*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->frame(), desktop().frame());
    EXPECT_EQ(copy->lastMonitorCount(), 2);
    EXPECT_EQ(copy->getName(), "Desktop");
    EXPECT_EQ(copy->countWindows(), 0) << "a copy has planes of its own, empty";
    EXPECT_EQ(copy->existingMdiClient(), nullptr);
    EXPECT_EQ(&controller.desktop(), &desktop()) << "the window system keeps its desktop";
    EXPECT_EQ(desktop().findWindowByHandle(window->nativeWindow()), window.get());
    EXPECT_EQ(copy->findWindowByHandle(window->nativeWindow()), nullptr);
    // The copy's service is its own.
    EXPECT_EQ(copy->service().getFrontDocumentWindow(), nullptr);
    EXPECT_EQ(desktop().service().getFrontDocumentWindow(), window.get());
    made->releaseReference();
}

TEST_F(DesktopService, ItsViewsAreTheViewsOfItsWindowsAndItIsNeverClosedItself)
{
    UPanel panel(Rect{600, 100, 200, 200}, 0, "Panel");
    auto* inDocument = new UTextDisplay(URect(0, 0, 80, 20), 0, nullptr, nullptr);
    auto* inPanel = new UTextDisplay(URect(0, 0, 80, 20), 0, nullptr, nullptr);
    ASSERT_TRUE(window->addView(inDocument));
    ASSERT_TRUE(panel.addView(inPanel));

    std::vector<UView*> found;
    desktop().collectViews("UTextDisplay", found, true);
    EXPECT_EQ(found, (std::vector<UView*>{inPanel, inDocument})) << "panels' plane before documents'";

    EXPECT_FALSE(desktop().close());
    EXPECT_EQ(desktop().countWindows(), 2);
    panel.removeAllViews();
}

// --- the desktop service

TEST_F(DesktopService, TheHostClassAnswersTheRunningDesktopsServiceUnderBothIdentifiers)
{
    IDesktopService* answered = service();
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered, &desktop().service());
    void* again = nullptr;
    ASSERT_EQ(answered->queryInterface(IDesktopService::kHostClassId, &again), Orvantide::kResultOk);
    EXPECT_EQ(again, answered);
    const Orvantide::TUID stranger = {1};
    EXPECT_EQ(answered->queryInterface(stranger, &again), Orvantide::kNoInterface);
    EXPECT_EQ(again, nullptr);

    // The identifiers are the four words in the stored byte order.
    EXPECT_TRUE(Orvantide::sameIid(IDesktopService::iid, FUID(0x50D9A9D9u, 0xA5904D19u, 0xA15F7CC8u, 0x69D6FCF0u).data()));
    EXPECT_TRUE(Orvantide::sameIid(IDesktopService::kHostClassId,
                                   FUID(0x207C074Cu, 0x532441C3u, 0x8979A6F7u, 0x6DA5024Du).data()));

    UPanel panel(Rect{600, 100, 200, 200}, 0, "Panel");
    EXPECT_EQ(answered->getFrontPanel(), &panel);
    EXPECT_EQ(answered->getFrontDocumentWindow(), window.get());
}

TEST_F(DesktopService, TheControlUnderTheMouseIsTheTopmostInteractiveOne)
{
    auto* value = new UIntValue(0, 10);
    auto* knob = new UControl(URect(10, 10, 110, 60), "Gain", value);
    // A read-out over part of the knob is no control to name.
    auto* readout = new UTextDisplay(URect(10, 10, 60, 30), 0, value, nullptr);
    auto* unnamed = new UControl(URect(200, 10, 260, 60), "", nullptr);
    unnamed->setTooltip("Pan");
    ASSERT_TRUE(window->addView(knob));
    ASSERT_TRUE(window->addView(readout));
    ASSERT_TRUE(window->addView(unnamed));
    value->releaseReference(); // the controls hold it now
    IDesktopService* answered = service();
    ASSERT_NE(answered, nullptr);

    struct Case {
        Point at;
        bool found;
        const char* name;
        UValue* value;
    };
    const Case cases[] = {
        {{20, 20}, true, "Gain", value},            // under the read-out
        {{90, 50}, true, "Gain", value},
        {{220, 30}, true, "Pan", unnamed->getValueObject()}, // no title: the tip
        {{350, 250}, false, "", nullptr},            // the window's background
    };
    for (const Case& c : cases) {
        moveTo(c.at);
        UValue* proxy = nullptr;
        std::string text = "stale";
        EXPECT_EQ(answered->describeControlUnderMouse(proxy, text), c.found ? 0 : 1) << c.at.x;
        EXPECT_EQ(text, c.name) << c.at.x;
        ASSERT_EQ(proxy != nullptr, c.found) << c.at.x;
        if (!proxy)
            continue;
        auto* asProxy = dynamic_cast<UValueProxy*>(proxy);
        ASSERT_NE(asProxy, nullptr);
        EXPECT_EQ(asProxy->getProxiedValue(), c.value);
        proxy->releaseReference();
    }

    // Outside every window of ours: nothing.
    display.setMousePosition({5, 5});
    EXPECT_EQ(answered->getValueUnderMouse(), nullptr);
}

TEST_F(DesktopService, TheProxyFollowsTheValueAndOutlivesTheControl)
{
    auto* value = new UIntValue(0, 10);
    auto* knob = new UControl(URect(10, 10, 110, 60), "Gain", value);
    value->releaseReference(); // the control holds it now
    ASSERT_TRUE(window->addView(knob));
    moveTo({20, 20});
    UValue* proxy = service()->getValueUnderMouse();
    ASSERT_NE(proxy, nullptr);

    knob->setValue(7);
    EXPECT_EQ(proxy->getValue(), 7);
    proxy->setValue(3);
    EXPECT_EQ(knob->getValue(), 3);

    // The control goes first; the proxy keeps the value it follows.
    window->removeAllViews();
    EXPECT_EQ(proxy->getValue(), 3);
    proxy->setValue(9);
    EXPECT_EQ(proxy->getValue(), 9);
    proxy->releaseReference();
}

// --- tips and arriving windows

TEST_F(DesktopService, ADocumentOrFullScreenWindowArrivingTakesTheTipAway)
{
    auto* tipped = new UView(Rect{10, 10, 100, 40});
    tipped->setTooltip("Volume");
    ASSERT_TRUE(window->addView(tipped));
    UToolTipCollection& collection = UToolTipCollection::instance();
    const auto showTip = [&] {
        moveTo({300, 250});
        moveTo({20, 20});
        clock.advance(500 * kMs);
        drain();
        ASSERT_EQ(collection.currentView(), tipped);
        ASSERT_TRUE(window->toolTips().isTipShown());
    };

    showTip();
    {
        UPanel panel(Rect{600, 100, 200, 200}, 0, "Panel");
        EXPECT_EQ(collection.currentView(), tipped) << "a panel leaves it";
    }
    desktop().add(window.get(), UDesktop::kDocument);
    EXPECT_EQ(collection.currentView(), tipped) << "a window already there coming forward leaves it";

    {
        UDocWindow document(Rect{300, 300, 200, 100}, 0, "Second");
        EXPECT_EQ(collection.currentView(), nullptr);
        EXPECT_FALSE(window->toolTips().isTipShown());
    }
    showTip();
    {
        UFullScreenWindow full;
        (void)full.open();
        EXPECT_EQ(collection.currentView(), nullptr);
        EXPECT_FALSE(window->toolTips().isTipShown());
    }
}

// --- controls hosting a view

class HostedControl : public ::testing::Test {
protected:
    HostedControl() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Hosted";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(Rect{100, 100, 400, 300}, 0, "Hosted");
        EXPECT_TRUE(window->open());
        control = new UDialogControl(URect(20, 20, 120, 45), "OK", nullptr);
        control->setWantsFocus(true);
        hosted = new RecordingView;
        EXPECT_TRUE(window->addView(control));
    }
    ~HostedControl() override { window->removeAllViews(); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    UDialogControl* control = nullptr;
    RecordingView* hosted = nullptr;
};

TEST_F(HostedControl, AnswersAsADialogControlAndWithoutAHostedViewAsAPlainControl)
{
    EXPECT_STREQ(control->getClassName(), "UDialogControl");
    for (const char* name : {"UDialogControl", "UControl", "UView", "CmObject"})
        EXPECT_TRUE(control->isA(name)) << name;
    // The framework-drawn push button is one, and stays what it was.
    UTextButton button;
    EXPECT_TRUE(button.isA("UDialogControl"));
    EXPECT_EQ(button.hostedView(), nullptr);
    controller.setFocusView(control);
    EXPECT_FALSE(control->keyDown(UKey{'a', 0, 0}));
    control->setTitle("Cancel");
    EXPECT_EQ(control->getTitle(), "Cancel");
    EXPECT_EQ(control->countSubviews(), 0);
    hosted->releaseReference();
}

TEST_F(HostedControl, TheHostedViewCoversTheControlAndFollowsTitleEnabledAndSize)
{
    control->setHostedView(hosted);
    EXPECT_EQ(hosted->getParent(), control);
    EXPECT_EQ(hosted->frame(), (Rect{0, 0, 100, 25}));
    EXPECT_EQ(hosted->getTitle(), "OK");
    control->setTitle("Apply");
    EXPECT_EQ(hosted->getTitle(), "Apply");
    control->setEnabled(false);
    EXPECT_FALSE(hosted->isEnabled());
    control->setEnabled(true);
    EXPECT_TRUE(hosted->isEnabled());

    ASSERT_TRUE(control->setFrame(URect(20, 20, 180, 60), true));
    EXPECT_EQ(hosted->frame(), (Rect{0, 0, 160, 40}));

    // A copy hosts nothing.
    CmObject* made = control->clone();
    auto* copy = dynamic_cast<UDialogControl*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->hostedView(), nullptr);
    EXPECT_EQ(copy->countSubviews(), 0);
    made->releaseReference();
}

TEST_F(HostedControl, KeysGoToTheHostedViewOnlyWhileTheEnabledControlHasTheFocus)
{
    control->setHostedView(hosted);
    EXPECT_FALSE(control->keyDown(UKey{'a', 0, 0}));
    controller.setFocusView(control);
    EXPECT_TRUE(control->isHostedViewFocused());
    EXPECT_EQ(hosted->gained, 1);
    EXPECT_TRUE(control->keyDown(UKey{'b', 0, 0}));

    control->setEnabled(false);
    EXPECT_FALSE(control->isHostedViewFocused());
    EXPECT_EQ(hosted->lost, 1);
    (void)control->keyDown(UKey{'c', 0, 0});
    control->setEnabled(true);

    controller.setFocusView(nullptr);
    controller.setFocusView(control);
    EXPECT_TRUE(control->keyDown(UKey{'d', 0, 0}));
    controller.setFocusView(nullptr);
    EXPECT_FALSE(control->keyDown(UKey{'e', 0, 0}));
    EXPECT_EQ(hosted->keys, (std::vector<uint32_t>{'b', 'd'}));

    // A hosted view given while the control has the focus takes the keys at once.
    controller.setFocusView(control);
    auto* second = new RecordingView;
    hosted->addReference(); // to look at it once it has left
    control->setHostedView(second);
    EXPECT_EQ(hosted->getParent(), nullptr) << "the old one left";
    EXPECT_EQ(hosted->lost, 3) << "and lost the keys";
    EXPECT_EQ(second->gained, 1);
    hosted->releaseReference();
    hosted = nullptr;
}

TEST_F(HostedControl, TheHostedViewShowsOnlyWhilePartOfTheControlIsVisible)
{
    auto* strip = new UView(Rect{0, 200, 400, 60});
    auto* inner = new UDialogControl(URect(10, 10, 110, 35), "Scrolled", nullptr);
    ASSERT_TRUE(window->addView(strip));
    ASSERT_TRUE(strip->addView(inner));
    inner->setHostedView(hosted);
    EXPECT_TRUE(hosted->isVisible());

    // Moved out of the strip: nothing of it is visible.
    ASSERT_TRUE(inner->setFrame(URect(10, 100, 110, 125), false));
    inner->windowMoved();
    EXPECT_FALSE(hosted->isVisible());
    // Same bounds: only the visibility is looked at again.
    ASSERT_TRUE(inner->setFrame(URect(10, 40, 110, 65), false));
    inner->resizeSubviews(inner->getBounds());
    EXPECT_TRUE(hosted->isVisible());
    EXPECT_EQ(hosted->frame(), (Rect{0, 0, 100, 25}));
}

TEST_F(HostedControl, AHostedViewTakenAwayByOthersIsForgotten)
{
    control->setHostedView(hosted);
    controller.setFocusView(control);
    control->removeAllViews();
    EXPECT_EQ(control->hostedView(), nullptr);
    EXPECT_FALSE(control->isHostedViewFocused());
    EXPECT_FALSE(control->keyDown(UKey{'a', 0, 0}));
    control->setTitle("Still fine");
}

TEST_F(HostedControl, TakingTheControllerFocusFindsTheNearestBaseViewThatGivesIt)
{
    FocusLog section;
    auto* base = new UBaseView(URect(0, 0, 300, 200), 0, "Section");
    auto* inner = new UDialogControl(URect(10, 10, 110, 35), "Scroll", nullptr);
    ASSERT_TRUE(window->addView(base));
    ASSERT_TRUE(base->addView(inner));
    EXPECT_FALSE(inner->takeControllerFocus()) << "no controller yet";
    base->setController(&section);
    EXPECT_FALSE(inner->takeControllerFocus()) << "one that does not take the focus on clicks";
    base->setFocusControllerOnClick();
    EXPECT_TRUE(inner->takeControllerFocus());
    EXPECT_EQ(window->getFocusController(), &section);
    EXPECT_EQ(section.heard.back(), "SetControllerFocus");
    window->removeAllViews();
    hosted->releaseReference();
    hosted = nullptr;
}

} // namespace desktopservice_test
