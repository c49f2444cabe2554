#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/component/iplugview.h"
#include "foundation/message/fmessage.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uplugviewobsolete.h"
#include "ui/window/uwindow.h"

namespace obsoleteplugview_test {

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;

// A plug-in view of the older interface that records what the host does to it.
class FakeOldPlugView : public Orvantide::IPlugViewObsoleteExt {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (extended && Orvantide::sameIid(iid, Orvantide::IPlugViewObsoleteExt::iid)) {
            addRef();
            *obj = static_cast<Orvantide::IPlugViewObsoleteExt*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    Orvantide::tresult attached(void* p) override
    {
        parent = p;
        ++attachCount;
        return kResultOk;
    }
    Orvantide::tresult removed() override
    {
        parent = nullptr;
        return kResultOk;
    }
    Orvantide::tresult idle() override
    {
        ++idles;
        return kResultOk;
    }
    Orvantide::tresult onWheel(float distance) override
    {
        wheels.push_back(distance);
        return kResultOk;
    }
    Orvantide::tresult onKeyDown(char character, int32_t, int32_t) override
    {
        keys.push_back(character);
        return kResultOk;
    }
    Orvantide::tresult onSize(Orvantide::ViewRect* size) override
    {
        sizes.push_back(*size);
        return kResultOk;
    }
    Orvantide::tresult onFocus(bool state) override
    {
        focus.push_back(state);
        return kResultOk;
    }
    Orvantide::tresult getSize(Orvantide::ViewRect* size) override
    {
        *size = reported;
        return kResultOk;
    }
    Orvantide::tresult setFrame(Orvantide::IPlugFrameObsolete* f) override
    {
        frame = f;
        return kResultOk;
    }
    Orvantide::tresult onKeyUp(char, int32_t, int32_t) override { return kResultFalse; }

    uint32_t refs = 1;
    bool extended = true;
    int attachCount = 0;
    int idles = 0;
    void* parent = nullptr;
    Orvantide::IPlugFrameObsolete* frame = nullptr;
    Orvantide::ViewRect reported{0, 0, 300, 200};
    std::vector<float> wheels;
    std::vector<char> keys;
    std::vector<bool> focus;
    std::vector<Orvantide::ViewRect> sizes;
};

class ObsoletePlugView : public ::testing::Test {
protected:
    ObsoletePlugView() : display(clock), controller(display) {}
    void SetUp() override
    {
        platform::WindowOptions options;
        options.rect = {100, 100, 500, 400};
        const platform::WindowId native = display.createWindow(options);
        ASSERT_NE(native, 0u);
        window = std::make_unique<UWindow>(options.rect, 0u, "Old plug-in");
        window->setNativeWindow(native);
        controller.desktop().add(window.get(), UDesktop::kDocument);
        ASSERT_TRUE(window->open());
        plug.addRef();   // the reference the view takes over
        view = static_cast<UPlugViewObsolete*>(wrapPlugView(&plug));
        ASSERT_NE(view, nullptr);
        view->setFrame({50, 60, 300, 200});
        window->addSubview(view);
        view->releaseReference();
        view->attached(*window);
    }
    void TearDown() override
    {
        view->removed();
        EXPECT_EQ(plug.parent, nullptr);
        EXPECT_EQ(plug.frame, nullptr);
        // Detached, it gets no more idle time.
        const int idles = plug.idles;
        controller.onIdle(false);
        EXPECT_EQ(plug.idles, idles);
        window->removeSubview(view);
        window.reset();
        EXPECT_EQ(plug.refs, 1u);
    }
    Orvantide::tresult request(int32_t width, int32_t height)
    {
        Orvantide::ViewRect size{0, 0, width, height};
        return plug.frame->resizeView(&plug, &size);
    }
    platform::Size windowSize() const
    {
        const platform::Rect rect = display.windowRect(window->nativeWindow());
        return {rect.width, rect.height};
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    FakeOldPlugView plug;
    std::unique_ptr<UWindow> window;
    UPlugViewObsolete* view = nullptr;
};

TEST_F(ObsoletePlugView, GrowingThePlugInGrowsTheWindowBySameAmount)
{
    ASSERT_NE(plug.frame, nullptr);
    EXPECT_EQ(plug.attachCount, 1);
    EXPECT_EQ(window->getFocusView(), view);
    EXPECT_EQ(request(400, 250), kResultOk);
    EXPECT_EQ(view->frame(), (platform::Rect{50, 60, 400, 250}));
    EXPECT_EQ(windowSize(), (platform::Size{600, 450}));
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    EXPECT_EQ(view->frame(), (platform::Rect{50, 60, 400, 250}));
    EXPECT_EQ(windowSize(), (platform::Size{600, 450}));
}

TEST_F(ObsoletePlugView, ResizeRequestsAreCheckedAndBounded)
{
    struct Row {
        int32_t width;
        int32_t height;
        Orvantide::tresult result;
        platform::Size view;
    };
    const Row rows[] = {
        {0, 0, kInvalidArgument, {300, 200}},
        {-40, 100, kInvalidArgument, {300, 200}},
        {100000, 100000, kResultOk, {1720, 880}},   // the screen bounds the window
        {1, 1, kResultOk, {1, 1}},
    };
    for (const Row& row : rows) {
        plug.sizes.clear();
        EXPECT_EQ(request(row.width, row.height), row.result) << row.width;
        EXPECT_EQ((platform::Size{view->frame().width, view->frame().height}), row.view) << row.width;
        // Each granted change tells the plug-in the size it got, once.
        ASSERT_EQ(plug.sizes.size(), row.result == kResultOk ? 1u : 0u) << row.width;
        if (row.result == kResultOk) {
            EXPECT_EQ(plug.sizes.back().getWidth(), row.view.width);
        }
    }
    // Asking for the size it has already got, beyond the screen: told again what it has.
    EXPECT_EQ(request(100000, 100000), kResultOk);
    plug.sizes.clear();
    EXPECT_EQ(request(100000, 100000), kResultOk);
    ASSERT_EQ(plug.sizes.size(), 1u);
    EXPECT_EQ(plug.sizes.back().getWidth(), 1720);
    // Another plug-in's request, a missing size: false.
    FakeOldPlugView other;
    Orvantide::ViewRect size{0, 0, 10, 10};
    EXPECT_EQ(plug.frame->resizeView(&other, &size), kResultFalse);
    EXPECT_EQ(plug.frame->resizeView(&plug, nullptr), kResultFalse);
}

// A plug-in that asks again while its first request runs is refused.
class ReentrantPlugView : public FakeOldPlugView {
public:
    Orvantide::tresult onSize(Orvantide::ViewRect* size) override
    {
        if (frame && !asked) {
            asked = true;
            Orvantide::ViewRect again{0, 0, 50, 50};
            nested = frame->resizeView(this, &again);
        }
        return FakeOldPlugView::onSize(size);
    }
    bool asked = false;
    Orvantide::tresult nested = kResultOk;
};

TEST(ObsoletePlugViewResizing, NestedRequestIsRefusedWhileOneRuns)
{
    platform::ManualClock clock;
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    platform::WindowOptions options;
    options.rect = {0, 0, 400, 300};
    auto window = std::make_unique<UWindow>(options.rect, 0u, "Nested");
    window->setNativeWindow(display.createWindow(options));
    controller.desktop().add(window.get(), UDesktop::kDocument);
    ASSERT_TRUE(window->open());
    ReentrantPlugView plug;
    plug.addRef();
    auto* view = new UPlugViewObsolete({0, 0, 300, 200}, "", &plug);
    view->setAutosizeFlags(static_cast<int16_t>(UView::kAutosizeMask));
    window->addSubview(view);
    view->releaseReference();
    view->attached(*window);
    Orvantide::ViewRect size{0, 0, 350, 220};
    EXPECT_EQ(plug.frame->resizeView(&plug, &size), kResultOk);
    EXPECT_TRUE(plug.asked);
    EXPECT_EQ(plug.nested, kResultFalse);
    EXPECT_EQ(view->frame().width, 350);
    view->removed();
    window->removeSubview(view);
    window.reset();
    EXPECT_EQ(plug.refs, 1u);
}

TEST_F(ObsoletePlugView, EventsReachThePlugIn)
{
    controller.onIdle(false);
    EXPECT_EQ(plug.idles, 1);
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", 2);
    EXPECT_EQ(view->notify(wheel), 1);
    EXPECT_EQ(plug.wheels, (std::vector<float>{2.0f}));
    EXPECT_TRUE(view->keyDown(UKey{'a', 0, 0}));
    EXPECT_FALSE(view->keyUp(UKey{'a', 0, 0}));
    view->focusGained();
    view->focusLost();
    EXPECT_EQ(plug.keys, (std::vector<char>{'a'}));
    EXPECT_EQ(plug.focus, (std::vector<bool>{true, false}));
    // The child window's own events: a click takes the focus, a new size is asked for as the plug-in's.
    controller.setFocusView(nullptr);
    view->childWindowClicked();
    EXPECT_EQ(controller.focusView(), view);
    view->childWindowSized(320, 210);
    EXPECT_EQ(view->frame(), (platform::Rect{50, 60, 320, 210}));
    EXPECT_EQ(windowSize(), (platform::Size{520, 410}));
}

TEST(HostPlugViewObsolete, ProtocolAnswersAndUnwrapping)
{
    platform::ManualClock clock;
    platform::HeadlessDisplay display(clock);
    UController controller(display);
    auto* own = new UView(platform::Rect{0, 0, 120, 80}, "own");
    auto* host = new UHostPlugViewObsolete(own);
    Orvantide::IPlugViewObsoleteExt* part = host->plugView();

    // Detached: the view's size, and failures that change nothing.
    Orvantide::ViewRect size;
    EXPECT_EQ(part->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 120);
    EXPECT_EQ(size.getHeight(), 80);
    Orvantide::ViewRect wanted{0, 0, 200, 100};
    EXPECT_EQ(part->onSize(&wanted), kResultFailed);
    EXPECT_EQ(part->onFocus(true), kResultFailed);
    EXPECT_EQ(part->removed(), kResultFailed);
    EXPECT_EQ(part->onKeyDown('x', 0, 0), kResultFalse);

    int parentStandIn = 0;
    EXPECT_EQ(part->attached(&parentStandIn), kResultOk);
    EXPECT_EQ(part->attached(&parentStandIn), kResultFailed);
    EXPECT_EQ(own->getAutosizeFlags(), static_cast<uint32_t>(UView::kAutosizeMask));
    struct Row {
        Orvantide::ViewRect rect;
        Orvantide::tresult result;
        int32_t width;
    };
    const Row rows[] = {
        {{0, 0, 200, 100}, kResultOk, 200},
        {{0, 0, 0, 0}, kInvalidArgument, 200},
        {{0, 0, 100000, 100000}, kResultOk, platform::Surface::kMaxSurfaceSide},
        {{-2147483647, 0, 2147483647, 10}, kResultOk, platform::Surface::kMaxSurfaceSide},
    };
    for (const Row& row : rows) {
        Orvantide::ViewRect rect = row.rect;
        EXPECT_EQ(part->onSize(&rect), row.result);
        EXPECT_EQ(part->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), row.width);
    }
    EXPECT_EQ(part->onSize(nullptr), kInvalidArgument);
    EXPECT_EQ(part->onFocus(true), kResultOk);

    // Handed back as a plug-in's editor view, it is the program's own view again.
    part->addRef();
    UView* back = wrapPlugView(part);
    EXPECT_EQ(back, own);
    EXPECT_EQ(host->hostWindow(), nullptr);
    EXPECT_EQ(host->view(), nullptr);
    back->releaseReference();
    host->releaseReference();
    own->releaseReference();
}

// A frame object that counts its references.
class CountedFrame : public Orvantide::IPlugFrameObsolete {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    Orvantide::tresult resizeView(Orvantide::IPlugViewObsolete*, Orvantide::ViewRect*) override { return kResultOk; }
    uint32_t refs = 1;
};

TEST(HostPlugViewObsolete, ClonesHoldTheirOwnReferences)
{
    CountedFrame frame;
    auto* own = new UView(platform::Rect{0, 0, 50, 40}, "own");
    auto* host = new UHostPlugViewObsolete(own);
    EXPECT_EQ(host->plugView()->setFrame(&frame), kResultOk);
    EXPECT_EQ(frame.refs, 2u);
    CmObject* copy = host->clone();
    ASSERT_NE(copy, nullptr);
    auto* clone = castTo<UHostPlugViewObsolete>(copy);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->view(), own);
    EXPECT_EQ(clone->frame(), &frame);
    EXPECT_EQ(frame.refs, 3u);
    host->releaseReference();
    EXPECT_EQ(frame.refs, 2u);
    // The clone's view is still alive: it held a reference of its own.
    Orvantide::ViewRect size;
    EXPECT_EQ(clone->plugView()->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 50);
    clone->releaseReference();
    EXPECT_EQ(frame.refs, 1u);
    EXPECT_EQ(own->releaseReference(), 0);

    FakeOldPlugView plug;
    plug.addRef();
    auto* view = new UPlugViewObsolete({0, 0, 10, 10}, "", &plug);
    CmObject* viewCopy = view->clone();
    ASSERT_NE(viewCopy, nullptr);
    EXPECT_EQ(plug.refs, 3u);
    view->releaseReference();
    viewCopy->releaseReference();
    EXPECT_EQ(plug.refs, 1u);
}

TEST(WrapPlugViewObsolete, ViewTakesTheReportedSizeWithinBounds)
{
    struct Row {
        bool extended;
        Orvantide::ViewRect reported;
        int32_t width;
        int32_t height;
    };
    const Row rows[] = {
        {true, {0, 0, 300, 200}, 300, 200},
        {true, {0, 0, 0, 0}, 0, 0},
        {true, {0, 0, 100000, 100000}, platform::Surface::kMaxSurfaceSide, platform::Surface::kMaxSurfaceSide},
        {true, {10, 10, 0, 0}, 0, 0},
        {false, {0, 0, 300, 200}, 0, 0},
    };
    for (const Row& row : rows) {
        FakeOldPlugView plug;
        plug.extended = row.extended;
        plug.reported = row.reported;
        plug.addRef();
        UView* view = wrapPlugView(static_cast<Orvantide::IPlugViewObsolete*>(&plug));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->frame(), (platform::Rect{0, 0, row.width, row.height}));
        EXPECT_STREQ(view->getClassName(), "UPlugViewObsolete");
        view->releaseReference();
        EXPECT_EQ(plug.refs, 1u);
    }
    EXPECT_EQ(wrapPlugView(static_cast<Orvantide::IPlugViewObsolete*>(nullptr)), nullptr);
}

} // namespace obsoleteplugview_test
