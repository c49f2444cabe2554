#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/view/ukey.h"
#include "ui/view/uscheme.h"

class UCursor;
class UDragPack;
class UDrawPort;
class UValue;
class UView;

// What the views ask of the window system: which root is a window, its focus view, the buttons of
// the last press, and the native invalid area. The window system installs one; without it no root
// is a window, so invalidation answers false. UI thread.
class UViewHost {
public:
    virtual ~UViewHost() = default;
    // Whether a root view is a window, and whether that window is open.
    virtual bool isWindow(const UView* root) const = 0;
    virtual bool isWindowOpen(const UView* window) const = 0;
    virtual UView* focusView() const = 0;
    virtual void setFocusView(UView* view) = 0;
    // Bit 1 primary, 2 middle, 4 secondary, as the last button press left them.
    virtual uint32_t lastButtons() const = 0;
    // A rectangle in the window's coordinates; the window's answer.
    virtual bool invalidateWindow(UView* window, const Orvantide::Rect& rect) = 0;
    virtual bool validateWindow(UView* window, const Orvantide::Rect& rect) = 0;
    // Paints a window's invalid area at once; false when it cannot.
    virtual bool paintWindow(UView* window) { (void)window; return false; }
    // The screen position of the origin of a window's coordinates; false when the window has no
    // place on the screen.
    virtual bool windowScreenOrigin(const UView* window, Orvantide::Point& origin) const
    {
        (void)window;
        (void)origin;
        return false;
    }
    // The buttons held now (bit 1 primary, 2 middle, 4 secondary) and the mouse in screen coordinates.
    virtual uint32_t mouseButtons() const { return 0; }
    virtual Orvantide::Point mousePosition() const { return {}; }
    // Shows `cursor` (null: the arrow) while the mouse is over the view; borrows the cursor.
    virtual void setCursor(UView* view, UCursor* cursor) { (void)view; (void)cursor; }
    virtual void setIdleView(UView* view, bool on) { (void)view; (void)on; }
    // The tool-tip side lets go of the view (it is hidden, leaves its window or goes).
    virtual void forgetTooltip(UView* view) { (void)view; }
    // The modifier keys held now: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
    virtual uint32_t modifiers() const { return 0; }
    // One pass of a mouse-tracking loop: the idle step, the modifiers read anew, waiting paints and
    // timers. False when tracking must stop (the program quits, or no time can pass).
    virtual bool trackingStep() { return false; }
    // The window system's clock in milliseconds.
    virtual int64_t ticks() const { return 0; }
    // Whether the last press is the first of a double click (waits for the second press).
    virtual bool isDoubleClick() { return false; }
    // Shows or takes away the busy (wait) cursor.
    virtual void setBusy(bool busy) { (void)busy; }
    // A window's back buffer, for views that move pixels in it (scrolling); null when it has none.
    virtual platform::Surface* windowBuffer(UView* window) { (void)window; return nullptr; }
    // Shows what was drawn into an area (window coordinates) of the window's back buffer.
    virtual void presentWindow(UView* window, const Orvantide::Rect& area)
    {
        (void)window;
        (void)area;
    }
    // Shows an area whose back-buffer pixels were moved by (dx, dy) and whose uncovered strips were
    // drawn: a host whose window system moves shown pixels copies only the strips.
    virtual void presentWindowScrolled(UView* window, const Orvantide::Rect& area, int32_t dx, int32_t dy)
    {
        (void)dx;
        (void)dy;
        presentWindow(window, area);
    }
};

// The base of everything drawn inside a window: a frame in the parent's coordinates, a content
// rectangle (`bounds`, frame-relative), subviews back to front (the last is in front), a title, a
// tooltip, a flag word and an optional drawing object.
//
// Coordinates: parent x = view x + frame.left + bounds.left (y likewise). Drawing, mouse points and
// invalidation are in view coordinates; drawBefore and onFrameMouseDown get frame-relative ones.
//
// Ownership: a parent holds one reference to each subview. insertView takes over the caller's
// reference, removeView hands it back, removeAllViews and the destructor release. UI thread only.
class UView : public CmObject {
    CM_DECLARE_CLASS(UView, CmObject)
public:
    enum Flags : uint32_t {
        kShown = 0x1,
        kWantsFocus = 0x4,
        kCompositeFlag = 0x8, // set by configurable views; read by the composite views
        kActive = 0x10,
        kFixedSubviews = 0x20,
        kResizeAlways = 0x40,
        kDisabled = 0x80,
        kAttachLeft = 0x100,
        kAttachTop = 0x200,
        kAttachRight = 0x400,
        kAttachBottom = 0x800,
        kAutosizeMask = 0xf00,
        kStoreState = 0x1000,
        kHighlighted = 0x4000,
    };
    // Change message to dependents after the subviews were laid out anew.
    static constexpr int32_t kMsgSubviewsResized = 11;

    UView() = default;
    UView(const URect& frame, const char* title);
    explicit UView(const platform::Rect& frame, const char* title = nullptr);
    // Copies flags, parent, rectangles, strings and a reference to the drawing object; no subviews.
    UView(const UView& other);
    ~UView() override;

    // Called as each view goes, so that the window system's hover, focus and idle references never
    // dangle; the window system installs it. UI thread.
    using DestroyedHook = void (*)(UView* view);
    static void setDestroyedHook(DestroyedHook hook) { s_destroyedHook = hook; }
    static void setHost(UViewHost* host) { s_host = host; }
    static UViewHost* host() { return s_host; }

    // --- the tree
    UView* parent() const { return m_parent; }
    UView* getParent() const { return m_parent; }
    void setParent(UView* parent) { m_parent = parent; }
    // Takes over the caller's reference. Refused (false) for null, the view itself, one of its
    // ancestors, or a view that has a parent already.
    virtual bool insertView(int32_t index, UView* view);
    virtual bool addView(UView* view) { return insertView(countSubviews(), view); }
    // Hands the list's reference back to the caller.
    virtual bool removeView(UView* view);
    virtual void removeAllViews();
    virtual bool containsView(const UView* view) const;
    virtual bool bringToFront(UView* view);
    virtual bool sendToBack(UView* view);
    // The parent takes a reference of its own; a view in another parent leaves it first.
    void addSubview(UView* view);
    // Drops the parent's reference; false when it is not a subview.
    bool removeSubview(UView* view);
    // Told up the tree before subtree leaves it, so that whoever remembers a view inside it (a
    // window's focus view) lets go while the views are still alive.
    virtual void subtreeLeaving(UView* subtree);
    const std::vector<UView*>& subviews() const { return m_subviews; }
    int32_t countSubviews() const { return static_cast<int32_t>(m_subviews.size()); }
    // The only subview, or null.
    UView* soleSubview() const { return m_subviews.size() == 1 ? m_subviews.front() : nullptr; }
    int32_t indexOfSubview(const UView* view) const;
    UView* getFirstSubview() const { return m_subviews.empty() ? nullptr : m_subviews.front(); }
    UView* getNextSubview(const UView* view) const;
    UView* getPreviousSubview(const UView* view) const;
    int32_t getDepth() const;
    bool hasAncestor(const UView* view) const;
    // By exact class name.
    UView* findAncestorOfClass(const char* className) const;
    // Whether `view` is this view or lies below it.
    bool contains(const UView* view) const;
    // Every subview that is-a the class (deep: every such descendant, a view before its own).
    virtual void collectViews(const char* className, std::vector<UView*>& found, bool deep) const;

    // --- geometry
    platform::Rect frame() const { return {m_frame.left, m_frame.top, m_frame.getWidth(), m_frame.getHeight()}; }
    // The window system's placement: the Part's setFrame without redrawing.
    virtual void setFrame(const platform::Rect& frame);
    virtual bool setFrame(const URect& frame, bool redraw);
    // Content size at origin 0, 0 in view coordinates.
    platform::Rect bounds() const { return {0, 0, m_bounds.getWidth(), m_bounds.getHeight()}; }
    const URect& getFrame() const { return m_frame; }
    const URect& getBounds() const { return m_bounds; }
    int32_t getWidth() const { return m_bounds.getWidth(); }
    int32_t getHeight() const { return m_bounds.getHeight(); }
    URect getSizeRect() const { return URect(m_bounds.getWidth(), m_bounds.getHeight()); }
    URect getFrameSizeRect() const { return URect(m_frame.getWidth(), m_frame.getHeight()); }
    virtual void updateBounds() { m_bounds.set(0, 0, m_frame.getWidth(), m_frame.getHeight()); }
    virtual void resizeSubviews(const URect& oldBounds);
    virtual bool setSubviewFrame(UView* subview, const URect& frame, bool redraw);
    // A negative margin keeps that edge.
    virtual void sizeToFit(int32_t rightMargin, int32_t bottomMargin);
    virtual void windowMoved();
    virtual void onMoved() {}
    // Visible part in view coordinates; false when nothing is visible.
    bool getVisibleRect(URect& out) const;
    bool getVisibleFrame(URect& out) const;
    // The view's origin in its window: frame and bounds origins summed below the window.
    virtual void addOffset(Orvantide::Point& point) const;
    // The view's origin in the coordinates of the tree's root.
    platform::Point rootOffset() const;

    Orvantide::Point& parentToLocal(Orvantide::Point& p) const;
    Orvantide::Point& localToParent(Orvantide::Point& p) const;
    Orvantide::Point& parentToFrame(Orvantide::Point& p) const;
    Orvantide::Point& frameToParent(Orvantide::Point& p) const;
    Orvantide::Point& localToWindow(Orvantide::Point& p) const;
    Orvantide::Point& windowToLocal(Orvantide::Point& p) const;
    Orvantide::Point& frameToWindow(Orvantide::Point& p) const;
    Orvantide::Point& windowToFrame(Orvantide::Point& p) const;
    // Window coordinates plus the screen position of the window; without a window, the window
    // coordinates.
    Orvantide::Point& localToScreen(Orvantide::Point& p) const;
    Orvantide::Point& screenToLocal(Orvantide::Point& p) const;
    Orvantide::Point& frameToScreen(Orvantide::Point& p) const;
    Orvantide::Point& screenToFrame(Orvantide::Point& p) const;

    // --- flags
    uint32_t getFlags() const { return m_flags; }
    bool isVisible() const { return (m_flags & kShown) != 0; }
    void setVisible(bool visible) { setFlag(kShown, visible); }
    // Shown, and so are all its ancestors.
    virtual bool isShown() const;
    bool show();
    bool hide();
    bool wantsFocus() const { return (m_flags & kWantsFocus) != 0; }
    // Whether a primary click at a point (view coordinates, may lie in the frame outside the
    // content) moves the focus here first; views whose answer depends on the click refine it.
    virtual bool wantsFocusOnClick(platform::Point point) const { (void)point; return wantsFocus(); }
    void setWantsFocus(bool wants) { setFlag(kWantsFocus, wants); }
    bool isEnabled() const { return (m_flags & kDisabled) == 0; }
    virtual void setEnabled(bool enabled);
    // Every control below (is-a "UControl") takes the state; other views pass it on.
    virtual void applyToControls(bool enable);
    bool acceptsFocus() const { return wantsFocus() && isEnabled(); }
    bool canTakeFocusNow() const;
    bool hasFocus() const { return s_host && s_host->focusView() == this; }
    void setFixedSubviews(bool fixed) { setFlag(kFixedSubviews, fixed); }
    void setResizeAlways(bool always) { setFlag(kResizeAlways, always); }
    void setCompositeFlag(bool on) { setFlag(kCompositeFlag, on); }
    void setAutosizeFlags(int16_t flags);
    uint32_t getAutosizeFlags() const { return m_flags & kAutosizeMask; }
    bool setActiveState(bool active);
    virtual void setHighlight(bool highlight);
    bool isHighlighted() const { return (m_flags & kHighlighted) != 0; }

    // --- texts and the drawing object
    const std::string& title() const { return m_title; }
    const std::string& getTitle() const { return m_title; }
    virtual void setTitle(const char* title) { m_title = title ? title : ""; }
    void setTooltip(const char* text) { m_tooltip = text ? text : ""; }
    void getTooltip(std::string& out) const { out = m_tooltip; }
    // The tip at a point of the view; views whose tip depends on the point answer their own.
    virtual void getTooltip(std::string& out, const Orvantide::Point& where) { (void)where; getTooltip(out); }
    bool hasTooltip() const { return !m_tooltip.empty(); }
    // The control at a point of the view, with its value and its name for the user; views that are
    // no control answer false and leave the outputs alone.
    virtual bool describeControl(const Orvantide::Point& where, bool interactiveOnly, UValue*& value,
                                 std::string& name)
    {
        (void)where;
        (void)interactiveOnly;
        (void)value;
        (void)name;
        return false;
    }
    // Makes the view's controller its window's focus controller when the view carries one that
    // takes the focus on clicks; false otherwise.
    virtual bool activateController() { return false; }
    void setDrawObject(CmObject* object) { m_drawObject = Orvantide::IPtr<CmObject>::share(object); }
    // The nearest drawing object up the tree, with a reference; `offset` gains the views' offsets
    // passed on the way.
    Orvantide::IPtr<CmObject> getDrawObject(Orvantide::Point& offset) const;

    // --- window, invalidation
    virtual UView* getWindow() const;
    virtual bool isWindowOpen() const;
    virtual bool invalidRect(const URect& rect);
    virtual bool validateRect(const URect& rect);
    void invalidate() { (void)invalidRect(getSizeRect()); }
    void invalidateInParent();
    virtual bool drawsDeferred() const { return m_parent ? m_parent->drawsDeferred() : true; }
    // Not shown: nothing. Deferred drawing: invalidRect; otherwise the window paints the area at once.
    virtual bool updateRect(const URect& rect);
    void redrawVisible();

    // --- look
    // The parent's; a root answers the current scheme.
    virtual UScheme& getScheme() const;
    // The parent's brush; a root answers the scheme's brush 17.
    virtual UBrush getViewColor() const;

    // --- window system services
    uint32_t getMouseButtons() const { return s_host ? s_host->mouseButtons() : 0; }
    // The mouse in view coordinates.
    Orvantide::Point& getMousePosition(Orvantide::Point& out) const;
    // Borrowed: the window system keeps its own reference.
    void setCursor(UCursor* cursor) { if (s_host) s_host->setCursor(this, cursor); }
    void setIdleEnabled(bool on) { if (s_host) s_host->setIdleView(this, on); }
    // The nearest of the first three ancestors that is a "UScrollView".
    UView* findScrollView() const;

    // --- searches (uviewsearch.cpp); a predicate answers for (view, argument)
    using ViewPredicate = bool (*)(UView* view, void* argument);
    UView* findSubview(ViewPredicate predicate, void* argument) const;
    UView* findSubviewReverse(ViewPredicate predicate, void* argument) const;
    UView* findSubviewAfter(ViewPredicate predicate, void* argument, const UView* after) const;
    UView* findSubviewBefore(ViewPredicate predicate, void* argument, const UView* before) const;
    // Depth first, a subview's descendants before the subview itself.
    UView* findFirstDescendant(ViewPredicate predicate, void* argument) const;
    UView* findLastDescendant(ViewPredicate predicate, void* argument) const;
    // The same walks, counting matches only once `start` was passed (start is neither tested nor
    // searched).
    UView* findDescendantAfter(ViewPredicate predicate, void* argument, const UView* start) const;
    UView* findDescendantBefore(ViewPredicate predicate, void* argument, const UView* start) const;
    UView* findFirstFocusable() const;
    UView* findLastFocusable() const;
    // Every accepted descendant none of whose own descendants is accepted; true when any was added.
    bool collectDeepestDescendants(ViewPredicate predicate, void* argument, std::vector<UView*>& found) const;
    // The first accepted subview; deep: depth first, a view before its descendants.
    UView* findView(ViewPredicate predicate, void* argument, bool deep) const;
    static UView* findViewIn(const UView* start, ViewPredicate predicate, void* argument, bool deep);
    // This view, then each shown subview whose frame holds the point (parent coordinates of the
    // subviews), back to front; deep: each hit's own hits right after it.
    void collectViewsAt(const Orvantide::Point& point, std::vector<UView*>& found, bool deep);

    // --- making room among the subviews; direction bit 0x1 vertical, 0x2 the neighbours after it
    bool insertViewPushingAside(UView* view, int32_t gap, int32_t direction);
    bool removeViewClosingGap(UView* view, int32_t ignored, int32_t direction);

    // --- scrolling into view: the nearest enclosing scroll view scrolls; true when it did
    bool makeRectVisible(const URect& rect, bool force);
    bool makePointVisible(const Orvantide::Point& point);
    // What makeRectVisible asks of an enclosing scroll view: the position along an axis and its
    // pixels per unit (<= 0: one); false without a position.
    virtual bool getScrollAxis(bool vertical, UValue*& value, int32_t& step) const
    {
        (void)vertical;
        (void)value;
        (void)step;
        return false;
    }
    // Lets an automatic-scroll limiter pace a step of `distance` pixels and adjust the target;
    // false when it refuses the step now.
    virtual bool limitScrollStep(bool vertical, int32_t distance, int32_t& target)
    {
        (void)vertical;
        (void)distance;
        (void)target;
        return true;
    }

    // --- layout state of the tree (frame, and the views flagged kStoreState)
    bool storeViewState(FAttributes& attributes);
    bool restoreViewState(FAttributes& attributes);

    // --- hit tests
    // The frontmost shown subview whose frame holds the point (parent coordinates of the
    // subviews); deep: down to the leaf. This view when none is hit; enabled plays no part.
    virtual UView* findViewAt(const Orvantide::Point& point, bool deep);
    // The deepest visible view under a point given in this view's coordinates (this when no
    // subview is hit); null when the point is outside.
    UView* findViewAt(platform::Point point);
    // Every visible view under the point, outermost first, deepest last.
    void collectViewsAt(platform::Point point, std::vector<UView*>& views);
    virtual bool containsPoint(const Orvantide::Point& point) const { return getSizeRect().pointInside(point); }

    // --- input
    virtual bool onMouseDown(platform::Point point);
    virtual bool onMouseUp(platform::Point point);
    // A click on the border between frame and content, frame-relative.
    virtual bool onFrameMouseDown(platform::Point point) { (void)point; return false; }
    virtual bool windowActivated(int32_t state);
    // Whether the view took the key.
    virtual bool keyDown(const UKey& key) { (void)key; return false; }
    virtual bool keyUp(const UKey& key) { (void)key; return false; }
    // The window system's focus moved to (gained) or away from (lost) this view.
    virtual void focusGained() {}
    virtual void focusLost() {}
    // Hover: the mouse moved over the view or left it (points in this view's coordinates); true
    // when the view consumed it. updateCursor answers true when the view takes the hover (and
    // sets its cursor).
    virtual bool onMouseMove(platform::Point point) { (void)point; return false; }
    // True: the view becomes the hover view.
    virtual bool onMouseEnter(platform::Point point) { (void)point; return false; }
    // False asks the window system for one more onMouseMove.
    virtual bool onMouseLeave(platform::Point point) { (void)point; return true; }
    virtual bool updateCursor(platform::Point point) { (void)point; return false; }
    // The view that takes the hover at a point of this view: this one when it enters (or takes
    // the cursor), else the shown, enabled subviews whose content holds the point, front to back,
    // each searched in turn; null for none. A disabled view passes nothing on.
    UView* findHoverView(platform::Point point);
    // Called at every idle step while registered with UController::setIdleView.
    virtual void idle() {}
    // Drag and drop, points in view coordinates. dragEnter: whether the view takes part in the
    // drag; dragOver: whether it would take it at the point; drop answers 0 refused, 1 moved,
    // 2 copied. A view takes no drag unless it says so.
    virtual bool dragEnter(const Orvantide::Point& point, UDragPack* pack) { (void)point; (void)pack; return false; }
    virtual bool dragOver(const Orvantide::Point& point, UDragPack* pack) { (void)point; (void)pack; return false; }
    virtual void dragLeave(const Orvantide::Point& point, UDragPack* pack) { (void)point; (void)pack; }
    virtual int32_t drop(const Orvantide::Point& point, UDragPack* pack) { (void)point; (void)pack; return 0; }
    // Travel down to every shown subview: window-level services register and unregister here.
    virtual void attached(UView* to);
    virtual void removed(UView* from);

    // --- drawing
    // Draws the view, then its shown subviews back to front, each clipped to its frame; `update`
    // is in this view's coordinates.
    void drawTree(UDrawPort& port, const platform::Rect& update);
    virtual void draw(UDrawPort& port, const platform::Rect& update) { (void)port; (void)update; }
    // Borders and whatever lies outside the content; frame-relative.
    virtual void drawBefore(UDrawPort& port, const URect& rect) { (void)port; (void)rect; }
    virtual void drawFocus(UDrawPort& port, bool hasFocus) { (void)port; (void)hasFocus; }

protected:
    // For subclasses that inset their content from the frame (from their updateBounds).
    void setContent(const URect& bounds) { m_bounds = bounds; }
    // Draws one subview with its border, content and focus mark; `frameRelative` is the part of
    // its frame to draw, in frame coordinates. The port's origin is this view's content origin.
    void drawSubview(UDrawPort& port, UView& subview, const URect& frameRelative);

private:
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    UView* focusTargetFor(UView& subview, platform::Point clickInParent);

    static inline DestroyedHook s_destroyedHook = nullptr;
    static inline UViewHost* s_host = nullptr;
    UView* m_parent = nullptr;
    std::vector<UView*> m_subviews;
    uint32_t m_flags = kShown;
    Orvantide::IPtr<CmObject> m_drawObject;
    URect m_bounds;
    URect m_frame;
    std::string m_title;
    std::string m_tooltip;
};
