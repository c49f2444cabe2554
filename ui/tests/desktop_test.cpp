// The desktop: planes and finders, the window under a point, monitors (negative origins, none,
// more than sixteen), full-screen windows, the screen device, the time displays' redraw hook.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/gmodel.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "transport/time/ttimedisplayformats.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/ufullscreenwindow.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uscreen.h"

namespace desktop_test {

using platform::Point;
using platform::Rect;
using Monitor = platform::Display::Monitor;

// A window that shows one model.
class ModelWindow : public UWindow {
public:
    explicit ModelWindow(GModel* model = nullptr) : m_model(model) {}
    int32_t notify(FMessage& message) override
    {
        if (message.getName() == "ModelCompare")
            return message.getObjectArg("Model") == m_model ? 1 : 0;
        return UWindow::notify(message);
    }

private:
    GModel* m_model;
};

class Desktop : public ::testing::Test {
protected:
    Desktop() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Desk";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }
    UDesktop& desktop() { return controller.desktop(); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(Desktop, PlanesKeepTheirFrontFirstAndIgnoreStrangers)
{
    ModelWindow a, b, c, stranger;
    desktop().add(&a, UDesktop::kPanel);
    desktop().add(&b, UDesktop::kPanel);
    desktop().add(&c, UDesktop::kPanel);
    EXPECT_EQ(desktop().windows(UDesktop::kPanel), (std::vector<UWindow*>{&c, &b, &a}));
    EXPECT_TRUE(desktop().bringToFront(&a));
    EXPECT_EQ(desktop().getFrontWindow(UDesktop::kPanel), &a);
    EXPECT_TRUE(desktop().sendToBack(&c));
    EXPECT_EQ(desktop().windows(UDesktop::kPanel).back(), &c);
    EXPECT_FALSE(desktop().bringToFront(&stranger));
    EXPECT_FALSE(desktop().sendToBack(&stranger));
    EXPECT_EQ(desktop().windows(UDesktop::kPanel), (std::vector<UWindow*>{&a, &b, &c}));
    EXPECT_EQ(desktop().countWindows(), 3);
    desktop().remove(&a);
    desktop().remove(&b);
    desktop().remove(&c);
}

TEST_F(Desktop, FindersWalkThePlanesInOrderAndCompareModels)
{
    GModel song("Song");
    GModel other("Other");
    ModelWindow popup(&song), document(&song), unrelated(&other);
    desktop().add(&document, UDesktop::kDocument);
    desktop().add(&unrelated, UDesktop::kDocument);
    desktop().add(&popup, UDesktop::kPopup);
    EXPECT_EQ(desktop().findWindowByModel(nullptr, &song), &popup) << "plane 0 comes first";
    EXPECT_EQ(desktop().findWindowByModel(nullptr, &other), &unrelated);
    EXPECT_EQ(desktop().findWindowByModel("UDocWindow", &song), nullptr) << "the class decides too";
    EXPECT_EQ(desktop().findWindowByModel("UWindow", nullptr), &popup);
    std::vector<UWindow*> found;
    desktop().collectWindowsForModel(nullptr, found, &song);
    EXPECT_EQ(found, (std::vector<UWindow*>{&popup, &document}));
    EXPECT_EQ(desktop().findWindow([&](UWindow* w) { return w == &document; }), &document);

    // Controlled windows: those whose controller has an owner, of the class when one is asked.
    class OwnedController : public IController {
    public:
        explicit OwnedController(CmObject* owner) : m_owner(owner) {}
        CmObject* getOwner() override { return m_owner; }
        UValue* findValue(const char*) override { return nullptr; }
        void destroyAndDelete() override {}
        CmObject* m_owner;
    } byModel(&song), byNothing(nullptr);
    document.setController(&byModel);
    unrelated.setController(&byNothing);
    std::vector<UWindow*> controlled;
    desktop().collectControlledWindows(nullptr, controlled);
    EXPECT_EQ(controlled, (std::vector<UWindow*>{&document}));
    controlled.clear();
    desktop().collectControlledWindows("UWindow", controlled);
    EXPECT_TRUE(controlled.empty()) << "the owner is a model, not a window";
    EXPECT_EQ(desktop().findWindowByController(&byModel), &document);
    document.setController(nullptr);
    unrelated.setController(nullptr);

    // A broadcast reaches each filed window once.
    int32_t seen = 0;
    class Counter : public UWindow {
    public:
        explicit Counter(int32_t& n) : m_n(n) {}
        int32_t notify(FMessage&) override { return ++m_n, 0; }
        int32_t& m_n;
    } counter(seen);
    desktop().add(&counter, UDesktop::kPanel);
    FMessage hello("Hello");
    EXPECT_EQ(desktop().notify(hello), 1);
    EXPECT_EQ(seen, 1);
    for (UWindow* w : std::vector<UWindow*>{&popup, &document, &unrelated, &counter})
        desktop().remove(w);
}

TEST_F(Desktop, FindWindowAtAsksTheDisplay)
{
    controller.setApplication(nullptr);
    UDocWindow window({300, 200, 200, 100}, 0, "At");
    ASSERT_TRUE(window.open());
    drain();
    const Rect client = display.windowRect(window.nativeWindow());
    EXPECT_EQ(desktop().findWindowAt({client.x + 5, client.y + 5}), &window);
    EXPECT_EQ(desktop().findWindowAt({client.right() + 50, client.bottom() + 50}),
              desktop().findNative(display.windowAt({client.right() + 50, client.bottom() + 50})));
    EXPECT_EQ(desktop().findWindowByHandle(window.nativeWindow()), &window);
}

TEST_F(Desktop, MonitorsWithNegativeOrigins)
{
    display.setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                         {{-1280, -200, 1280, 1024}, {-1280, -200, 1280, 1000}, false}});
    drain();
    EXPECT_EQ(desktop().monitorCount(), 2);
    EXPECT_EQ(desktop().getScreenRect(), (Rect{-1280, -200, 3200, 1280}));
    EXPECT_EQ(desktop().getPrimaryMonitorIndex(), 0);
    EXPECT_EQ(desktop().getMonitorIndexAt({-10, -10}), 1);
    EXPECT_EQ(desktop().getMonitorIndexAt({5000, 5000}), 0) << "nowhere: 0";
    Rect rect;
    ASSERT_TRUE(desktop().getMonitorRectAt({-640, 300}, rect, 10));
    EXPECT_EQ(rect, (Rect{-1270, -190, 1260, 1004}));
    EXPECT_FALSE(desktop().getMonitorRectAt({5000, 5000}, rect, 0));
    ASSERT_TRUE(desktop().getMonitorRect(1, rect, true));
    EXPECT_EQ(rect, (Rect{-1280, -200, 1280, 1000}));
    EXPECT_FALSE(desktop().getMonitorRect(7, rect, false));
    EXPECT_EQ(rect, desktop().getScreenRect());
    Rect dialog{0, 0, 200, 100};
    desktop().centerInDialogArea(dialog);
    EXPECT_EQ(dialog, (Rect{860, 490, 200, 100})) << "several monitors: centred on the primary one";
}

TEST_F(Desktop, OneMonitorIsTheWholePrimaryScreen)
{
    display.setMonitors({{{0, 0, 1600, 900}, {0, 30, 1600, 870}, true}});
    drain();
    EXPECT_EQ(desktop().getScreenRect(), (Rect{0, 0, 1600, 900})) << "not the work area";
    EXPECT_EQ(desktop().getMonitorIndexAt({-5, -5}), 0);
}

// Bad input: no monitor at all, and more than sixteen.
TEST_F(Desktop, NoMonitorAndSeventeenMonitors)
{
    display.setMonitors({});
    drain();
    EXPECT_EQ(desktop().monitorCount(), 0);
    EXPECT_TRUE(desktop().getScreenRect().isEmpty());
    Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(desktop().getMonitorRectAt({0, 0}, rect, 0));
    EXPECT_FALSE(desktop().getMonitorRect(0, rect, true));
    EXPECT_EQ(desktop().getPrimaryMonitorIndex(), 0);
    UFullScreenWindow nowhere;
    EXPECT_EQ(nowhere.nativeWindow(), 0u) << "no monitor to cover";

    std::vector<Monitor> many;
    for (int32_t i = 0; i < 17; ++i)
        many.push_back({{i * 640, 0, 640, 480}, {i * 640, 0, 640, 480}, i == 16});
    display.setMonitors(many);
    drain();
    EXPECT_EQ(desktop().monitorCount(), UDesktop::kMaxMonitors);
    EXPECT_EQ(desktop().getMonitorIndexAt({16 * 640 + 5, 5}), 0) << "the seventeenth is not looked at";
    EXPECT_EQ(desktop().getScreenRect(), (Rect{0, 0, 16 * 640, 480}));
}

TEST_F(Desktop, FullScreenWindowCoversThePrimaryMonitorAndHidesThePointer)
{
    display.setMonitors({{{-1024, 0, 1024, 768}, {-1024, 0, 1024, 768}, false},
                         {{0, 0, 1280, 800}, {0, 0, 1280, 760}, true}});
    drain();
    UFullScreenWindow window(UFullScreenWindow::kHideCursor);
    ASSERT_NE(window.nativeWindow(), 0u);
    EXPECT_EQ(display.windowRect(window.nativeWindow()), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(display.windowKind(window.nativeWindow()), platform::WindowKind::FullScreen);
    EXPECT_EQ(display.windowOwner(window.nativeWindow()), 0u);
    EXPECT_EQ(desktop().planeOf(&window), UDesktop::kFullScreen);
    drain();

    platform::DisplayEvent move;
    move.type = platform::EventType::MouseMove;
    move.window = window.nativeWindow();
    move.mouse.position = move.mouse.screen = {100, 100};
    ASSERT_TRUE(display.injectEvent(move));
    drain();
    EXPECT_FALSE(display.isCursorShown());
    platform::DisplayEvent leave;
    leave.type = platform::EventType::MouseLeave;
    leave.window = window.nativeWindow();
    ASSERT_TRUE(display.injectEvent(leave));
    drain();
    EXPECT_TRUE(display.isCursorShown());

    UFullScreenWindow plain(0);
    platform::DisplayEvent plainMove = move;
    plainMove.window = plain.nativeWindow();
    ASSERT_TRUE(display.injectEvent(plainMove));
    drain();
    EXPECT_TRUE(display.isCursorShown()) << "without flag 1 the pointer stays";
}

TEST_F(Desktop, TheDesktopsScreenDrawsNothingAndWindowScreensCountTheirBuffers)
{
    auto screen = Orvantide::IPtr<UScreen>::adopt(desktop().createScreen());
    ASSERT_NE(screen.get(), nullptr);
    EXPECT_TRUE(screen->target().isEmpty());
    screen->setFill(udraw::makeBrush(0xffff0000u));
    screen->fillRect({0, 0, 1280, 800});   // harmless: nothing to draw on

    UDocWindow window({10, 10, 100, 80}, 0, "Screen");
    const int32_t before = UScreen::ownedContexts();
    {
        auto own = Orvantide::IPtr<UScreen>::adopt(new UScreen(window));
        EXPECT_TRUE(own->ownsContext());
        EXPECT_EQ(UScreen::ownedContexts(), before + 1);
        platform::Surface mine;
        ASSERT_TRUE(mine.resize(4, 4));
        auto borrowed = Orvantide::IPtr<UScreen>::adopt(new UScreen(window, platform::PixelView(mine)));
        EXPECT_FALSE(borrowed->ownsContext());
        EXPECT_EQ(UScreen::ownedContexts(), before + 1);
    }
    EXPECT_EQ(UScreen::ownedContexts(), before);
}

TEST_F(Desktop, TimeDisplayRedrawInvalidatesOpenWindowsOutsideTheModalPlane)
{
    UDocWindow document({10, 10, 100, 80}, 0, "Doc");
    ASSERT_TRUE(document.open());
    document.setUpdateSuspended(false);
    ModelWindow modal;
    modal.setNativeWindow(display.createWindow({}));
    ASSERT_TRUE(modal.open());
    desktop().add(&modal, UDesktop::kModal);
    drain();
    const int32_t documentPaints = document.paintCount();
    const int32_t modalPaints = modal.paintCount();
    UDesktop::installTimeDisplayRedraw();
    setShowTimecodeSubframes(!getShowTimecodeSubframes());
    drain();
    EXPECT_GT(document.paintCount(), documentPaints);
    EXPECT_EQ(modal.paintCount(), modalPaints);
    setShowTimecodeSubframes(!getShowTimecodeSubframes());
    setRedrawTimeDisplaysHook(nullptr);
    desktop().remove(&modal);
}

class MdiDesktop : public ::testing::Test {
protected:
    MdiDesktop() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kMdi)
    {
        UController::Setup setup;
        setup.displayName = "DeskMdi";
        EXPECT_TRUE(controller.initWindowSystem(setup));
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
};

TEST_F(MdiDesktop, DocumentPlaneFollowsTheLayerAndFindWindowAtUsesItsHitTest)
{
    UDocWindow a({20, 20, 200, 150}, 0, "A");
    UDocWindow b({300, 40, 200, 150}, 0, "B");
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    drain();
    UMdiClient* mdi = controller.desktop().existingMdiClient();
    ASSERT_NE(mdi, nullptr);
    ASSERT_TRUE(mdi->layer().activate(a.mdiWindow()));
    EXPECT_EQ(controller.desktop().front(UDesktop::kDocument), &a);
    ASSERT_TRUE(mdi->layer().activate(b.mdiWindow()));
    EXPECT_EQ(controller.desktop().windows(UDesktop::kDocument), (std::vector<UWindow*>{&b, &a}));

    const Rect frame = display.windowRect(controller.getFrameWindow());
    const Rect area = mdi->area();
    for (UDocWindow* window : {&a, &b}) {
        const Rect client = mdi->layer().clientRect(window->mdiWindow());
        const Point screen{frame.x + area.x + client.x + 5, frame.y + area.y + client.y + 5};
        EXPECT_EQ(controller.desktop().findWindowAt(screen), window) << window->title();
    }
    EXPECT_EQ(controller.desktop().findWindowAt({frame.x + area.x + 260, frame.y + area.y + 400}), nullptr)
        << "the frame's empty area";
}

TEST(PointHelpers, AngleUsesBothComponents)
{
    EXPECT_DOUBLE_EQ(upoint::angleTo({0, 0}, {10, 0}), 0.0);
    EXPECT_DOUBLE_EQ(upoint::angleTo({0, 0}, {-10, 0}), std::numbers::pi) << "left is not right";
    EXPECT_DOUBLE_EQ(upoint::angleTo({5, 5}, {5, 15}), std::numbers::pi / 2) << "a vertical line";
    EXPECT_DOUBLE_EQ(upoint::distanceTo({0, 0}, {3, 4}), 5.0);
    EXPECT_EQ(upoint::projectOnto({3, 4}, {1, 0}), (Orvantide::Point{3, 0}));
    EXPECT_EQ(upoint::projectOnto({3, 4}, {0, 0}), (Orvantide::Point{0, 0}));
    EXPECT_TRUE(upoint::pointInRect({0, 0}, {0, 0, 1, 1}));
    EXPECT_FALSE(upoint::pointInRect({1, 0}, {0, 0, 1, 1}));
}

} // namespace desktop_test
