#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/component/iplugview.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uplugview.h"
#include "ui/window/uwindow.h"

namespace plugviewwindow_test {

using Orvantide::kInvalidArgument;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;

// A plug-in's view that records what the host does to it.
class FakePlugView : public Orvantide::IPlugView {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    Orvantide::tresult checkPlatformType(const char* type) override
    {
        return std::strcmp(type, Orvantide::kPlatformTypeXWindow) == 0 && supported ? kResultOk : kResultFalse;
    }
    Orvantide::tresult attachToParent(void* p, const char*) override
    {
        parent = p;
        return kResultOk;
    }
    Orvantide::tresult detachFromParent() override
    {
        parent = nullptr;
        return kResultOk;
    }
    Orvantide::tresult wheelTurned(float distance) override
    {
        wheels.push_back(distance);
        return kResultOk;
    }
    Orvantide::tresult keyPressed(char16_t character, int16_t, int16_t) override
    {
        keys.push_back(character);
        return kResultOk;
    }
    Orvantide::tresult keyReleased(char16_t, int16_t, int16_t) override { return kResultFalse; }
    Orvantide::tresult getViewSize(Orvantide::ViewRect* size) override
    {
        *size = {0, 0, 320, 240};
        return kResultOk;
    }
    Orvantide::tresult viewSizeChanged(Orvantide::ViewRect* size) override
    {
        sizesTold.push_back(*size);
        return kResultOk;
    }
    Orvantide::tresult focusChanged(bool state) override
    {
        focus.push_back(state);
        return kResultOk;
    }
    Orvantide::tresult setHostFrame(Orvantide::IPlugFrame* f) override
    {
        frame = f;
        return kResultOk;
    }
    Orvantide::tresult canResizeView() override { return kResultOk; }
    Orvantide::tresult checkViewSize(Orvantide::ViewRect*) override { return kResultOk; }

    uint32_t refs = 1;
    bool supported = true;
    void* parent = nullptr;
    Orvantide::IPlugFrame* frame = nullptr;
    std::vector<float> wheels;
    std::vector<char16_t> keys;
    std::vector<bool> focus;
    std::vector<Orvantide::ViewRect> sizesTold;
};

class PlugViewWindow : public ::testing::Test {
protected:
    PlugViewWindow() : display(clock), controller(display) {}
    void SetUp() override
    {
        platform::WindowOptions options;
        options.rect = {100, 100, 500, 400};
        const platform::WindowId native = display.createWindow(options);
        ASSERT_NE(native, 0u);
        window = std::make_unique<UWindow>(options.rect, 0u, "Plug-in");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        ASSERT_TRUE(window->open());
        plug.addRef();   // the reference the view takes over
        view = new UPlugView({50, 60, 300, 200}, "", &plug);
        window->addSubview(view);
        view->releaseReference();
        view->attached(*window);
    }
    void TearDown() override
    {
        window->removeSubview(view);
        window.reset();
        EXPECT_EQ(plug.refs, 1u);
        EXPECT_EQ(plug.parent, nullptr);
    }
    Orvantide::tresult request(int32_t width, int32_t height)
    {
        Orvantide::ViewRect size{0, 0, width, height};
        return plug.frame->requestViewResize(&plug, &size);
    }
    platform::Size windowSize() const
    {
        const platform::Rect rect = display.windowRect(window->nativeWindow());
        return {rect.width, rect.height};
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    FakePlugView plug;
    std::unique_ptr<UWindow> window;
    UPlugView* view = nullptr;
};

TEST_F(PlugViewWindow, ResizeRequestGrowsTheWindowByTheSameAmountOnce)
{
    ASSERT_NE(plug.frame, nullptr);
    EXPECT_NE(plug.parent, nullptr);
    EXPECT_EQ(window->getFocusView(), view);
    EXPECT_EQ(request(400, 300), kResultOk);
    EXPECT_EQ(view->frame(), (platform::Rect{50, 60, 400, 300}));
    EXPECT_EQ(windowSize(), (platform::Size{600, 500}));
    // The window's own size change that follows makes no second resize.
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    EXPECT_EQ(view->frame(), (platform::Rect{50, 60, 400, 300}));
    EXPECT_EQ(windowSize(), (platform::Size{600, 500}));
    EXPECT_TRUE(plug.sizesTold.empty());
}

TEST_F(PlugViewWindow, ResizeRequestsStayWithinTheWindowLimits)
{
    struct Row {
        int32_t width;
        int32_t height;
        Orvantide::tresult result;
        platform::Size view;
        platform::Size window;
    };
    const Row rows[] = {
        {0, 0, kInvalidArgument, {300, 200}, {500, 400}},
        {-50, 100, kInvalidArgument, {300, 200}, {500, 400}},
        {100000, 100000, kResultOk, {1720, 880}, {1920, 1080}},   // the screen bounds the window
        {10, 10, kResultOk, {10, 10}, {210, 210}},
        {1, 1, kResultOk, {1, 1}, {201, 201}},
    };
    for (const Row& row : rows) {
        window->setSizeLimits({0, 0, 0, 0});
        plug.sizesTold.clear();
        EXPECT_EQ(request(row.width, row.height), row.result) << row.width;
        EXPECT_EQ((platform::Size{view->frame().width, view->frame().height}), row.view) << row.width;
        EXPECT_EQ(windowSize(), row.window) << row.width;
        const bool clamped = row.result == kResultOk && (row.view.width != row.width || row.view.height != row.height);
        EXPECT_EQ(plug.sizesTold.size(), clamped ? 1u : 0u);
    }
    // A maximum set on the window holds the plug-in too.
    window->setSizeLimits({0, 0, 550, 450});
    EXPECT_EQ(request(600, 600), kResultOk);
    EXPECT_EQ(windowSize(), (platform::Size{550, 450}));
    ASSERT_FALSE(plug.sizesTold.empty());
    EXPECT_EQ(plug.sizesTold.back().getWidth(), view->frame().width);
}

TEST_F(PlugViewWindow, ForeignRequestsAreRefused)
{
    FakePlugView other;
    Orvantide::ViewRect size{0, 0, 400, 300};
    EXPECT_EQ(plug.frame->requestViewResize(&other, &size), kResultFalse);
    EXPECT_EQ(plug.frame->requestViewResize(&plug, nullptr), kResultFalse);
    EXPECT_EQ(windowSize(), (platform::Size{500, 400}));
}

TEST_F(PlugViewWindow, ClickFocusesAndWheelArrivesInNotches)
{
    controller.setFocusView(nullptr);
    view->clicked();
    EXPECT_EQ(controller.focusView(), view);
    platform::DisplayEvent wheel;
    wheel.type = platform::EventType::MouseWheel;
    wheel.window = window->nativeWindow();
    wheel.mouse.position = {100, 100};   // over the view, which starts at (50, 60)
    wheel.mouse.wheelDeltaY = 120;
    ASSERT_TRUE(display.injectEvent(wheel));
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    EXPECT_EQ(plug.wheels, std::vector<float>{1.0f});
    EXPECT_TRUE(view->keyDown(UKey{'a', UKeyCode::kLetterA, 0}));
    EXPECT_EQ(plug.keys, std::vector<char16_t>{u'a'});
    view->focusChanged(true);
    EXPECT_EQ(plug.focus, std::vector<bool>{true});
}

TEST(PlugViewWrapping, HostPlugViewGivesBackItsView)
{
    auto* shown = new UView({0, 0, 120, 80});
    auto* host = new UHostPlugView(shown);
    shown->releaseReference();
    Orvantide::IPlugView* asPlug = host->plugView();
    EXPECT_EQ(UHostPlugView::fromPlugView(asPlug), host);
    Orvantide::ViewRect size;
    EXPECT_EQ(asPlug->getViewSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 120);
    EXPECT_EQ(asPlug->viewSizeChanged(&size), Orvantide::kResultFailed);   // not attached
    int parent = 0;
    EXPECT_EQ(asPlug->attachToParent(&parent, Orvantide::kPlatformTypeXWindow), kResultOk);
    EXPECT_EQ(asPlug->attachToParent(&parent, Orvantide::kPlatformTypeXWindow), Orvantide::kResultFailed);
    EXPECT_EQ(asPlug->viewSizeChanged(nullptr), kInvalidArgument);

    UView* wrapped = wrapPlugView(asPlug);   // takes the host's reference
    EXPECT_EQ(wrapped, shown);
    wrapped->releaseReference();
}

TEST(PlugViewWrapping, ForeignViewsAreWrappedWhenTheyCanUseOurWindows)
{
    FakePlugView plug;
    plug.addRef();
    UView* wrapped = wrapPlugView(&plug);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_TRUE(wrapped->isA("UPlugView"));
    EXPECT_EQ(wrapped->frame(), (platform::Rect{0, 0, 320, 240}));
    wrapped->releaseReference();
    EXPECT_EQ(plug.refs, 1u);

    plug.supported = false;
    plug.addRef();
    EXPECT_EQ(wrapPlugView(&plug), nullptr);
    EXPECT_EQ(plug.refs, 1u);
}

} // namespace plugviewwindow_test
