// The view tree: order of drawing and hit testing, click routing with focus, disabled views,
// invalidation of size changes, edge attachments, fitting, coordinates and the tree's guards.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "ui/view/usubview.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"

namespace viewtree_test {

namespace {

using Orvantide::Point;

std::string text(const Orvantide::Rect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", "
        + std::to_string(r.bottom) + ")";
}

// A window system in miniature: one root counts as an open window; invalidations are recorded.
class Host : public UViewHost {
public:
    Host() : m_previous(UView::host()) { UView::setHost(this); }
    ~Host() override { UView::setHost(m_previous); }
    bool isWindow(const UView* root) const override { return root == window; }
    bool isWindowOpen(const UView* w) const override { return w == window && open; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override
    {
        focus = view;
        log.push_back("focus " + (view ? view->title() : std::string("none")));
    }
    uint32_t lastButtons() const override { return buttons; }
    bool invalidateWindow(UView*, const Orvantide::Rect& rect) override
    {
        lastEmpty = rect.isEmpty();
        invalid.push_back(text(rect));
        return true;
    }
    bool validateWindow(UView*, const Orvantide::Rect& rect) override
    {
        valid.push_back(text(rect));
        return true;
    }

    UView* window = nullptr;
    bool open = true;
    UView* focus = nullptr;
    uint32_t buttons = 1;
    bool lastEmpty = false;
    std::vector<std::string> invalid;
    std::vector<std::string> valid;
    std::vector<std::string>& log = s_log;
    static inline std::vector<std::string> s_log;

private:
    UViewHost* m_previous;
};

// Logs what reaches it, in the shared log.
class Probe : public UView {
public:
    Probe(const URect& frame, const char* title, bool takesClicks = true)
        : UView(frame, title), m_takesClicks(takesClicks)
    {
    }
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        Host::s_log.push_back("draw " + title() + " at " + std::to_string(port.origin().x) + ","
                              + std::to_string(port.origin().y) + " " + std::to_string(update.width) + "x"
                              + std::to_string(update.height));
    }
    void drawBefore(UDrawPort&, const URect& rect) override { Host::s_log.push_back("border " + title() + " " + text(rect)); }
    bool onMouseDown(platform::Point p) override
    {
        Host::s_log.push_back("down " + title() + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return m_takesClicks || UView::onMouseDown(p);
    }
    bool onMouseUp(platform::Point) override
    {
        Host::s_log.push_back("up " + title());
        return m_takesClicks;
    }
    bool onFrameMouseDown(platform::Point p) override
    {
        Host::s_log.push_back("border click " + title() + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    bool windowActivated(int32_t state) override
    {
        Host::s_log.push_back("activated " + title());
        return UView::windowActivated(state);
    }

private:
    bool m_takesClicks;
};

// A view whose content is inset from its frame, for border clicks and coordinates.
class Framed : public UView {
public:
    Framed(const URect& frame, const char* title, int32_t inset) : UView(frame, title), m_inset(inset) { updateBounds(); }
    void updateBounds() override
    {
        UView::updateBounds();
        URect b = getFrameSizeRect();
        b.inset(m_inset);
        setContent(b);
    }
    bool onFrameMouseDown(platform::Point p) override
    {
        Host::s_log.push_back("border click " + title() + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    bool onMouseDown(platform::Point p) override
    {
        Host::s_log.push_back("down " + title() + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }

private:
    int32_t m_inset;
};

class Dependent : public CmObject {
public:
    void update(CmObject*, int32_t message) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

class ViewTree : public ::testing::Test {
protected:
    ViewTree()
    {
        Host::s_log.clear();
        host.window = &root;
    }
    // The caller's reference goes to the parent.
    template <class T> T* add(UView& parent, T* view)
    {
        EXPECT_TRUE(parent.addView(view));
        return view;
    }

    UView root{URect(0, 0, 400, 300), "root"};
    Host host;
};

} // namespace

TEST_F(ViewTree, DrawsBackToFrontAndClicksFallThroughFrontToBack)
{
    Probe* a = add(root, new Probe(URect(10, 10, 110, 110), "A"));
    Probe* b = add(root, new Probe(URect(50, 50, 150, 150), "B", false));
    platform::Surface surface(400, 300);
    UDrawPort port(surface);
    Host::s_log.clear();
    root.drawTree(port, {0, 0, 400, 300});
    ASSERT_EQ(Host::s_log.size(), 4u);
    EXPECT_EQ(Host::s_log[0], "border A (0, 0, 100, 100)");
    EXPECT_EQ(Host::s_log[1], "draw A at 10,10 100x100");
    EXPECT_EQ(Host::s_log[3], "draw B at 50,50 100x100");

    Host::s_log.clear();
    host.buttons = 4;
    EXPECT_TRUE(root.onMouseDown({60, 60}));
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"down B 10,10", "down A 50,50"})) << "B lets A try";

    Host::s_log.clear();
    EXPECT_TRUE(root.sendToBack(b));
    EXPECT_EQ(root.getFirstSubview(), b);
    EXPECT_TRUE(root.onMouseDown({60, 60}));
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"down A 50,50"}));
    UView stranger;
    EXPECT_TRUE(root.bringToFront(&stranger)) << "a view not in the list changes nothing";
    EXPECT_EQ(root.getFirstSubview(), b);
    EXPECT_EQ(root.findViewAt(Point{60, 60}, false), a);
    EXPECT_EQ(root.findViewAt(Point{5, 5}, false), &root);
}

TEST_F(ViewTree, FocusMovesBeforeTheClickAndStaysOnAClickedDescendant)
{
    Probe* panel = add(root, new Probe(URect(0, 0, 200, 200), "panel", false));
    panel->setWantsFocus(true);
    Probe* field = add(*panel, new Probe(URect(10, 10, 60, 30), "field"));
    field->setWantsFocus(true);

    EXPECT_TRUE(root.onMouseDown({20, 20}));
    // The panel is asked first: it takes the focus, then the field (inside it) takes it.
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"focus panel", "down panel 20,20", "focus field", "down field 10,10"}));

    Host::s_log.clear();
    host.focus = field;
    (void)root.onMouseDown({100, 100});
    EXPECT_EQ(Host::s_log.front(), "focus panel") << "a click outside the focused descendant moves the focus";

    Host::s_log.clear();
    host.focus = field;
    EXPECT_TRUE(root.onMouseDown({12, 12}));
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"down panel 12,12", "down field 2,2"}))
        << "a click inside the focused descendant leaves the focus there";

    Host::s_log.clear();
    host.focus = nullptr;
    host.buttons = 4;
    (void)root.onMouseDown({100, 100});
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"down panel 100,100"})) << "only a primary press moves the focus";
}

TEST_F(ViewTree, DisabledViewsPassNothingButAreStillFound)
{
    UView* outer = add(root, new UView(URect(0, 0, 100, 100), "outer"));
    Probe* inner = add(*outer, new Probe(URect(10, 10, 50, 50), "inner"));
    outer->setEnabled(false);
    host.buttons = 4;
    EXPECT_FALSE(root.onMouseDown({20, 20}));
    EXPECT_FALSE(root.onMouseUp({20, 20}));
    EXPECT_FALSE(outer->windowActivated(1));
    EXPECT_TRUE(Host::s_log.empty());
    EXPECT_EQ(root.findViewAt(Point{20, 20}, true), inner);
    outer->setEnabled(true);
    EXPECT_TRUE(root.onMouseDown({20, 20}));
    EXPECT_TRUE(root.onMouseUp({20, 20}));
    EXPECT_TRUE(root.windowActivated(1));
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"down inner 10,10", "up inner", "activated inner"}));
}

TEST_F(ViewTree, BorderClicksArriveFrameRelative)
{
    add(root, new Framed(URect(100, 100, 200, 200), "framed", 5));
    EXPECT_TRUE(root.onMouseDown({102, 150}));
    EXPECT_EQ(Host::s_log.back(), "border click framed 2,50");
    EXPECT_TRUE(root.onMouseDown({110, 150}));
    EXPECT_EQ(Host::s_log.back(), "down framed 5,45") << "content points are minus frame and bounds origins";
}

TEST_F(ViewTree, SizeChangesInvalidateExactlyTheUncoveredStrips)
{
    Probe* view = add(root, new Probe(URect(0, 0, 100, 100), "v"));
    host.invalid.clear();
    EXPECT_TRUE(view->setFrame(URect(0, 0, 150, 100), true));
    EXPECT_EQ(host.invalid, (std::vector<std::string>{"(99, 0, 150, 100)"}));

    host.invalid.clear();
    EXPECT_TRUE(view->setFrame(URect(0, 0, 150, 100), true));
    EXPECT_TRUE(host.invalid.empty()) << "the same frame changes nothing";

    EXPECT_TRUE(view->setFrame(URect(0, 0, 150, 130), true));
    EXPECT_EQ(host.invalid, (std::vector<std::string>{"(0, 99, 150, 130)"}));

    host.invalid.clear();
    EXPECT_TRUE(view->setFrame(URect(10, 10, 160, 140), true));
    EXPECT_EQ(host.invalid, (std::vector<std::string>{"(0, 0, 150, 130)", "(10, 10, 160, 140)"}));

    // A view wholly outside its parent's content has nothing visible.
    host.invalid.clear();
    EXPECT_TRUE(view->setFrame(URect(500, 500, 600, 600), false));
    URect visible;
    EXPECT_FALSE(view->getVisibleRect(visible));
    EXPECT_TRUE(view->invalidRect(URect(0, 0, 10, 10)));
    ASSERT_EQ(host.invalid.size(), 1u);
    EXPECT_TRUE(host.lastEmpty) << "the window is handed an empty rectangle";
    host.window = nullptr;
    EXPECT_FALSE(view->invalidRect(URect(0, 0, 10, 10))) << "no window, nothing to invalidate";
    EXPECT_FALSE(view->validateRect(URect(0, 0, 10, 10)));
}

TEST_F(ViewTree, AttachmentsMoveAndStretchSubviews)
{
    UView* parent = add(root, new UView(URect(0, 0, 200, 100), "parent"));
    UView* right = add(*parent, new UView(URect(150, 10, 190, 20), "right"));
    right->setAutosizeFlags(UView::kAttachRight);
    UView* both = add(*parent, new UView(URect(10, 30, 190, 40), "both"));
    both->setAutosizeFlags(UView::kAttachLeft | UView::kAttachRight);
    UView* none = add(*parent, new UView(URect(10, 50, 20, 60), "none"));
    Dependent watcher;
    parent->addDependent(&watcher);

    EXPECT_TRUE(parent->setFrame(URect(0, 0, 250, 100), true));
    EXPECT_EQ(right->getFrame(), URect(200, 10, 240, 20));
    EXPECT_EQ(both->getFrame(), URect(10, 30, 240, 40));
    EXPECT_EQ(none->getFrame(), URect(10, 50, 20, 60));
    EXPECT_EQ(watcher.messages, (std::vector<int32_t>{UView::kMsgSubviewsResized}));

    parent->setFixedSubviews(true);
    EXPECT_TRUE(parent->setFrame(URect(0, 0, 300, 100), true));
    EXPECT_EQ(right->getFrame(), URect(200, 10, 240, 20)) << "fixed subviews stay";
    EXPECT_EQ(watcher.messages.size(), 2u) << "the dependents still hear of it";
    parent->removeDependent(&watcher);

    UView* grow = add(*parent, new UView(URect(0, 70, 50, 80), "grow"));
    grow->setAutosizeFlags(int16_t(0xF00));
    EXPECT_EQ(grow->getAutosizeFlags(), 0xF00u);
}

TEST_F(ViewTree, SizeToFitTakesTheSubviewsExtentPlusMargin)
{
    UView* box = add(root, new UView(URect(10, 10, 110, 60), "box"));
    add(*box, new UView(URect(5, 5, 40, 30), "a"));
    add(*box, new UView(URect(20, 10, 70, 45), "b"));
    box->sizeToFit(-1, 10);
    EXPECT_EQ(box->getFrame(), URect(10, 10, 110, 65)) << "width kept, height = largest bottom + 10";
    box->sizeToFit(0, -1);
    EXPECT_EQ(box->getFrame(), URect(10, 10, 80, 65));
}

TEST_F(ViewTree, TreeRefusesCyclesAndKeepsReferencesStraight)
{
    UView* a = add(root, new UView(URect(0, 0, 100, 100), "a"));
    UView* b = add(*a, new UView(URect(0, 0, 50, 50), "b"));
    EXPECT_FALSE(a->insertView(0, a)) << "into itself";
    EXPECT_FALSE(b->addView(&root)) << "an ancestor under its descendant";
    EXPECT_FALSE(b->addView(a));
    EXPECT_FALSE(root.addView(b)) << "a view with a parent must leave it first";
    EXPECT_FALSE(root.addView(nullptr));
    UView* lost = new UView(URect(), "lost");
    EXPECT_FALSE(root.insertView(5, lost)) << "index past the end";
    EXPECT_EQ(lost->parent(), nullptr);
    lost->releaseReference();

    EXPECT_TRUE(root.containsView(b));
    EXPECT_FALSE(b->containsView(b));
    EXPECT_EQ(b->getDepth(), 2);
    EXPECT_TRUE(b->hasAncestor(&root));
    EXPECT_EQ(b->findAncestorOfClass("UView"), a);

    a->addReference();
    EXPECT_TRUE(root.removeView(a));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->getRefCount(), 2) << "removeView hands the list's reference back";
    a->releaseReference();
    a->releaseReference();
}

TEST_F(ViewTree, CoordinatesFollowFrameAndBoundsOrigins)
{
    Framed* outer = add(root, new Framed(URect(100, 50, 300, 250), "outer", 10));
    UView* inner = add(*outer, new UView(URect(20, 30, 60, 70), "inner"));
    Point p{0, 0};
    inner->localToWindow(p);
    EXPECT_EQ(p, (Point{130, 90}));
    inner->windowToLocal(p);
    EXPECT_EQ(p, (Point{0, 0}));
    Point q{5, 5};
    inner->localToParent(q);
    EXPECT_EQ(q, (Point{25, 35}));
    inner->parentToLocal(q);
    EXPECT_EQ(q, (Point{5, 5}));
    Point f{0, 0};
    outer->frameToWindow(f);
    EXPECT_EQ(f, (Point{100, 50}));
    EXPECT_EQ(outer->getWidth(), 180);
    EXPECT_EQ(root.findViewAt(Point{135, 95}, true), inner);

    CmObject device;
    root.setDrawObject(&device);
    Point offset{0, 0};
    const auto found = inner->getDrawObject(offset);
    EXPECT_EQ(found.get(), &device);
    EXPECT_EQ(offset, (Point{130, 90}));
    root.setDrawObject(nullptr);
}

TEST_F(ViewTree, ShowHideAndInsertionTellAttachmentAndInvalidate)
{
    class Attach : public UView {
    public:
        using UView::UView;
        void attached(UView* to) override
        {
            Host::s_log.push_back("attached " + title());
            UView::attached(to);
        }
        void removed(UView* from) override
        {
            Host::s_log.push_back("removed " + title());
            UView::removed(from);
        }
    };
    Attach* parent = new Attach(URect(0, 0, 100, 100), "parent");
    add(*parent, new Attach(URect(0, 0, 10, 10), "child"));
    Host::s_log.clear();
    host.invalid.clear();
    add(root, parent);
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"attached parent", "attached child"}));
    EXPECT_EQ(host.invalid, (std::vector<std::string>{"(0, 0, 100, 100)"}));

    Host::s_log.clear();
    EXPECT_TRUE(parent->hide());
    EXPECT_FALSE(parent->isShown());
    EXPECT_TRUE(parent->hide());
    EXPECT_TRUE(parent->show());
    EXPECT_EQ(Host::s_log, (std::vector<std::string>{"removed parent", "removed child", "attached parent", "attached child"}));
}

TEST(SubViewRecord, ClonesCarryRectangleAndTag)
{
    USubView record(URect(1, 2, 3, 4), 7);
    const auto copy = Orvantide::IPtr<CmObject>::adopt(record.clone());
    const auto* cloned = static_cast<const USubView*>(copy.get());
    EXPECT_EQ(cloned->getRect(), URect(1, 2, 3, 4));
    EXPECT_EQ(cloned->getTag(), 7);
    EXPECT_TRUE(cloned->isA("USubView"));
    EXPECT_EQ(cloned->getRefCount(), 1);
}

TEST(ViewTreeInAWindow, ClicksReachTheViewsAndMoveTheControllersFocus)
{
    platform::ManualClock clock;
    platform::HeadlessDisplay display(clock);
    UController controller(display, UController::kMdi);
    platform::WindowOptions options;
    options.rect = {0, 0, 300, 200};
    const platform::WindowId native = display.createWindow(options);
    ASSERT_NE(native, 0u);
    UWindow window(options.rect, 0u, "Window");
    window.setNativeWindow(native);
    controller.desktop().add(&window, UDesktop::kDocument);
    ASSERT_TRUE(window.open());
    Host::s_log.clear();
    auto* field = new Probe(URect(20, 20, 120, 40), "field");
    field->setWantsFocus(true);
    EXPECT_TRUE(window.addView(field));
    EXPECT_EQ(field->getWindow(), &window);
    EXPECT_TRUE(field->isWindowOpen());

    platform::DisplayEvent down;
    down.type = platform::EventType::MouseDown;
    down.window = native;
    down.mouse.button = platform::MouseButton::Left;
    down.mouse.position = {30, 25};
    ASSERT_TRUE(display.injectEvent(down));
    while (controller.hasPendingMessages())
        (void)controller.processMessage(0);
    const auto logged = [](const char* line) {
        return std::find(Host::s_log.begin(), Host::s_log.end(), line) != Host::s_log.end();
    };
    EXPECT_TRUE(logged("down field 10,5"));
    EXPECT_TRUE(logged("draw field at 20,20 100x20")) << "adding the view invalidated the native window";
    EXPECT_EQ(controller.focusView(), field);
    window.removeAllViews();
    EXPECT_EQ(controller.focusView(), nullptr) << "a view that leaves takes the focus with it";
    controller.desktop().remove(&window);
}

} // namespace viewtree_test
