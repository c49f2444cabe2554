// What views ask of their surroundings: the scheme and view colour, screen coordinates (document
// windows counted from the document area), deferred and immediate updates, the hover rule, the
// tool tips letting go of hidden, removed and destroyed views, cursors and the scroll-view search.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/draw/ucursor.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/umdiclient.h"
#include "ui/window/utooltips.h"
#include "ui/window/uwindow.h"

namespace viewservices_test {

namespace {

using Orvantide::Point;

// One root is an open window; the calls that reach the window system are counted.
class CountingHost : public UViewHost {
public:
    CountingHost() : m_previous(UView::host()) { UView::setHost(this); }
    ~CountingHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView* root) const override { return root == window; }
    bool isWindowOpen(const UView* w) const override { return w == window; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 1; }
    bool invalidateWindow(UView*, const Orvantide::Rect& rect) override
    {
        invalid.push_back(rect);
        return true;
    }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return true; }
    bool paintWindow(UView*) override
    {
        ++paints;
        return true;
    }

    UView* window = nullptr;
    std::vector<Orvantide::Rect> invalid;
    int32_t paints = 0;

private:
    UViewHost* m_previous;
};

// A root that draws at once instead of through invalidation.
class ImmediateRoot : public UView {
public:
    using UView::UView;
    bool drawsDeferred() const override { return !immediate; }
    bool immediate = true;
};

// Asks its scheme which brushes were taken.
class RecordingScheme : public UScheme {
public:
    UBrush getBrush(int32_t item) const override
    {
        asked.push_back(item);
        return UScheme::getBrush(item);
    }
    mutable std::vector<int32_t> asked;
};

class SchemeRoot : public UView {
public:
    SchemeRoot(const URect& frame, UScheme& scheme) : UView(frame, "root"), m_scheme(scheme) {}
    UScheme& getScheme() const override { return m_scheme; }

private:
    UScheme& m_scheme;
};

// Takes the hover when asked to enter, and logs the question.
class HoverView : public UView {
public:
    HoverView(const URect& frame, const char* title, std::vector<std::string>& log, bool enters)
        : UView(frame, title), m_log(log), m_enters(enters)
    {
    }
    bool onMouseEnter(platform::Point p) override
    {
        m_log.push_back(title() + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return m_enters;
    }

private:
    std::vector<std::string>& m_log;
    bool m_enters;
};

class Named : public UView {
public:
    Named(const URect& frame, const char* className) : UView(frame, className), m_class(className) {}
    bool isA(const char* name) const override { return m_class == name || UView::isA(name); }

private:
    std::string m_class;
};

} // namespace

TEST(ViewLook, SchemeAndViewColourComeFromTheRoot)
{
    UView plain(URect(0, 0, 10, 10), "plain");
    EXPECT_EQ(&plain.getScheme(), &UScheme::defaultScheme()) << "a root answers the current scheme";

    RecordingScheme scheme;
    SchemeRoot root(URect(0, 0, 100, 100), scheme);
    auto* middle = new UView(URect(10, 10, 90, 90), "middle");
    ASSERT_TRUE(root.addView(middle));
    auto* leaf = new UView(URect(5, 5, 20, 20), "leaf");
    ASSERT_TRUE(middle->addView(leaf));
    EXPECT_EQ(&leaf->getScheme(), &scheme);
    (void)leaf->getViewColor();
    EXPECT_EQ(scheme.asked, (std::vector<int32_t>{17})) << "the root's view colour is the scheme's brush 17";
}

TEST(ViewUpdates, UpdatesInvalidateWhenDeferredAndPaintOtherwise)
{
    CountingHost host;
    ImmediateRoot root(URect(0, 0, 200, 100), "root");
    host.window = &root;
    auto* child = new UView(URect(10, 10, 60, 60), "child");
    ASSERT_TRUE(root.addView(child));
    host.invalid.clear();

    EXPECT_TRUE(child->updateRect(URect(0, 0, 5, 5)));
    EXPECT_EQ(host.paints, 1) << "a window that draws at once paints the area now";
    ASSERT_EQ(host.invalid.size(), 1u);
    EXPECT_EQ(host.invalid[0], Orvantide::Rect(10, 10, 15, 15));

    root.immediate = false;
    host.invalid.clear();
    EXPECT_TRUE(child->updateRect(URect(0, 0, 5, 5)));
    EXPECT_EQ(host.paints, 1) << "deferred drawing only invalidates";
    EXPECT_EQ(host.invalid.size(), 1u);

    (void)child->hide();
    host.invalid.clear();
    EXPECT_TRUE(child->updateRect(URect(0, 0, 5, 5))) << "a hidden view answers true and does nothing";
    EXPECT_TRUE(host.invalid.empty());

    (void)child->show();
    child->setFrame(URect(190, 10, 260, 60), false);
    host.invalid.clear();
    child->redrawVisible();
    ASSERT_EQ(host.invalid.size(), 1u);
    EXPECT_EQ(host.invalid[0], Orvantide::Rect(190, 10, 200, 60)) << "only the visible part is redrawn";
    child->setFrame(URect(300, 10, 360, 60), false);
    host.invalid.clear();
    child->redrawVisible();
    EXPECT_TRUE(host.invalid.empty()) << "nothing visible, nothing redrawn";
}

TEST(ViewHover, EnterIsAskedFrontToBackDescendingThroughEnabledContent)
{
    std::vector<std::string> log;
    auto make = [&log](URect frame, const char* title, bool enters) { return new HoverView(frame, title, log, enters); };
    HoverView* root = make(URect(0, 0, 200, 200), "root", false);
    HoverView* back = make(URect(0, 0, 100, 100), "back", true);
    HoverView* front = make(URect(50, 50, 150, 150), "front", false);
    HoverView* inner = make(URect(10, 10, 40, 40), "inner", true);
    HoverView* disabled = make(URect(0, 0, 30, 30), "disabled", true);
    ASSERT_TRUE(root->addView(back));
    ASSERT_TRUE(root->addView(front));
    ASSERT_TRUE(front->addView(inner));
    ASSERT_TRUE(front->addView(disabled));
    disabled->setEnabled(false);

    struct Case {
        platform::Point at;
        UView* hover;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {{70, 70}, inner, {"root 70,70", "front 20,20", "inner 10,10"}},
        {{55, 55}, back, {"root 55,55", "front 5,5", "back 55,55"}},   // disabled passes it on
        {{10, 10}, back, {"root 10,10", "back 10,10"}},
        {{180, 20}, nullptr, {"root 180,20"}},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(root->findHoverView(c.at), c.hover) << c.at.x << "," << c.at.y;
        EXPECT_EQ(log, c.asked) << c.at.x << "," << c.at.y;
    }
    root->setEnabled(false);
    log.clear();
    EXPECT_EQ(root->findHoverView({70, 70}), nullptr) << "a disabled view passes no hover on";
    EXPECT_TRUE(log.empty());
    root->releaseReference();
}

TEST(ViewLookups, FindScrollViewLooksThreeAncestorsUp)
{
    auto* scroll = new Named(URect(0, 0, 100, 100), "UScrollView");
    UView* chain[4] = {};
    UView* parent = scroll;
    for (UView*& view : chain) {
        view = new UView(URect(0, 0, 50, 50), "level");
        ASSERT_TRUE(parent->addView(view));
        parent = view;
    }
    EXPECT_EQ(scroll->findScrollView(), nullptr);
    EXPECT_EQ(chain[0]->findScrollView(), scroll);
    EXPECT_EQ(chain[2]->findScrollView(), scroll);
    EXPECT_EQ(chain[3]->findScrollView(), nullptr) << "four ancestors up is too far";
    scroll->releaseReference();
}

TEST(ViewLookups, ApplyToControlsReachesControlsOnly)
{
    UView root(URect(0, 0, 100, 100), "root");
    auto* group = new UView(URect(0, 0, 50, 50), "group");
    auto* nested = new Named(URect(0, 0, 10, 10), "UControl");
    auto* control = new Named(URect(60, 0, 70, 10), "UControl");
    auto* plain = new UView(URect(80, 0, 90, 10), "plain");
    ASSERT_TRUE(root.addView(group));
    ASSERT_TRUE(group->addView(nested));
    ASSERT_TRUE(root.addView(control));
    ASSERT_TRUE(root.addView(plain));
    root.applyToControls(false);
    EXPECT_FALSE(nested->isEnabled()) << "reached through a plain view";
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(group->isEnabled());
    EXPECT_TRUE(plain->isEnabled());
    root.applyToControls(true);
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_TRUE(control->isEnabled());
}

// The real window system, headless; windows of their own are made by the tests.
class WindowServices : public ::testing::Test {
protected:
    WindowServices() : display(clock), controller(display, UController::kMdi) {}
    ~WindowServices() override
    {
        for (auto& window : owned) {
            window->removeAllViews();
            controller.desktop().remove(window.get());
        }
    }
    // A top-level window with its own native window at a screen rectangle.
    UWindow& topLevel(platform::Rect screen)
    {
        platform::WindowOptions options;
        options.rect = screen;
        const platform::WindowId native = display.createWindow(options);
        EXPECT_NE(native, 0u);
        owned.push_back(std::make_unique<UWindow>(platform::Rect{0, 0, screen.width, screen.height}, 0u, "Top"));
        UWindow& window = *owned.back();
        window.setNativeWindow(native);
        controller.desktop().add(&window, UDesktop::kDocument);
        EXPECT_TRUE(window.open());
        return window;
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
    }

    platform::ManualClock clock;
    platform::HeadlessDisplay display;
    UController controller;
    std::vector<std::unique_ptr<UWindow>> owned;
};

TEST_F(WindowServices, ScreenCoordinatesCountFromTheNativeClientArea)
{
    UWindow* window = &topLevel({300, 200, 400, 300});
    ASSERT_EQ(display.windowRect(window->nativeWindow()), (platform::Rect{300, 200, 400, 300}));
    auto* panel = new UView(URect(20, 30, 220, 230), "panel");
    ASSERT_TRUE(window->addView(panel));
    auto* leaf = new UView(URect(5, 6, 50, 50), "leaf");
    ASSERT_TRUE(panel->addView(leaf));

    Point p{1, 2};
    leaf->localToScreen(p);
    EXPECT_EQ(p, (Point{326, 238}));
    leaf->screenToLocal(p);
    EXPECT_EQ(p, (Point{1, 2}));
    Point f{0, 0};
    leaf->frameToScreen(f);
    EXPECT_EQ(f, (Point{325, 236}));
    leaf->screenToFrame(f);
    EXPECT_EQ(f, (Point{0, 0}));

    display.setMousePosition({330, 240});
    Point mouse;
    leaf->getMousePosition(mouse);
    EXPECT_EQ(mouse, (Point{5, 4}));

    UView loose(URect(7, 7, 20, 20), "loose");
    Point q{1, 1};
    loose.localToScreen(q);
    EXPECT_EQ(q, (Point{1, 1})) << "without a window the screen is the view's own coordinates";
}

TEST_F(WindowServices, DocumentWindowsCountFromTheDocumentArea)
{
    UController::Setup setup;
    setup.displayName = "Studio";
    ASSERT_TRUE(controller.initWindowSystem(setup));
    UDocWindow doc(platform::Rect{40, 30, 200, 150}, 0x1u, "Doc");
    ASSERT_TRUE(doc.open());
    ASSERT_NE(doc.mdiWindow(), 0u) << "start mode 0 puts document windows into the frame";
    auto* leaf = new UView(URect(10, 20, 60, 70), "leaf");
    ASSERT_TRUE(doc.addView(leaf));

    UMdiClient* mdi = controller.desktop().existingMdiClient();
    ASSERT_NE(mdi, nullptr);
    const platform::Rect frameClient = display.windowRect(controller.getFrameWindow());
    const platform::Rect area = mdi->area();
    const platform::Rect client = mdi->layer().clientRect(doc.mdiWindow());
    Point p{3, 4};
    leaf->localToScreen(p);
    EXPECT_EQ(p, (Point{frameClient.x + area.x + client.x + 10 + 3, frameClient.y + area.y + client.y + 20 + 4}));
    leaf->screenToLocal(p);
    EXPECT_EQ(p, (Point{3, 4}));
    doc.removeAllViews();
}

TEST_F(WindowServices, ToolTipsLetGoOfHiddenRemovedAndDestroyedViews)
{
    UWindow* window = &topLevel({0, 0, 300, 200});
    auto make = [&window](const char* name, int32_t x) {
        auto* view = new UView(URect(x, 0, x + 40, 40), name);
        view->setTooltip(name);
        EXPECT_TRUE(window->addView(view));
        EXPECT_TRUE(window->toolTips().addToolTip(view, name));
        return view;
    };
    UView* hidden = make("hidden", 0);
    UView* removed = make("removed", 50);
    UView* kept = make("kept", 150);
    // A hidden child is not told of its parent's removal; it goes with the parent, still tipped.
    auto* box = new UView(URect(100, 0, 140, 40), "box");
    ASSERT_TRUE(window->addView(box));
    auto* destroyed = new UView(URect(0, 0, 10, 10), "destroyed");
    destroyed->setTooltip("destroyed");
    ASSERT_TRUE(box->addView(destroyed));
    (void)destroyed->hide();
    ASSERT_TRUE(window->toolTips().addToolTip(destroyed, "destroyed"));
    ASSERT_EQ(window->toolTips().tools().size(), 4u);

    (void)hidden->hide();
    ASSERT_TRUE(window->removeView(removed));
    ASSERT_TRUE(window->removeSubview(box));   // the last references: box and child go
    ASSERT_EQ(window->toolTips().tools().size(), 1u);
    EXPECT_EQ(window->toolTips().tools()[0].view, kept);
    removed->releaseReference();
}

TEST_F(WindowServices, CursorsAreBorrowedAndIdleViewsRegistered)
{
    UWindow* window = &topLevel({0, 0, 300, 200});
    auto* view = new UView(URect(0, 0, 50, 50), "view");
    ASSERT_TRUE(window->addView(view));
    UCursor* cursor = UCursor::systemCursor(3);
    ASSERT_NE(cursor, nullptr);
    const int32_t before = cursor->getRefCount();
    view->setCursor(cursor);
    EXPECT_EQ(controller.cursorOwner(), view);
    EXPECT_EQ(display.cursor(), &cursor->cursor());
    EXPECT_EQ(cursor->getRefCount(), before + 1) << "the window system holds its own reference";
    window->removeAllViews();   // the view goes: the arrow comes back and the reference is dropped
    EXPECT_EQ(controller.cursorOwner(), nullptr);
    EXPECT_EQ(cursor->getRefCount(), before);
}

TEST_F(WindowServices, HoverGoesToTheViewThatEnters)
{
    UWindow* window = &topLevel({0, 0, 300, 200});
    std::vector<std::string> log;
    auto* outer = new HoverView(URect(100, 100, 200, 200), "outer", log, false);
    auto* inner = new HoverView(URect(10, 10, 30, 30), "inner", log, true);
    ASSERT_TRUE(window->addView(outer));
    ASSERT_TRUE(outer->addView(inner));
    auto move = [this, window](platform::Point at) {
        platform::DisplayEvent event;
        event.type = platform::EventType::MouseMove;
        event.window = window->nativeWindow();
        event.mouse.position = at;
        event.mouse.screen = at;
        display.setMousePosition(at);
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    };
    move({115, 115});
    EXPECT_EQ(controller.hoverView(), inner);
    move({150, 150});
    EXPECT_EQ(controller.hoverView(), nullptr) << "the base view's leave answers true; outer does not enter";
}

} // namespace viewservices_test
