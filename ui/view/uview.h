#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/view/ukey.h"

class UDrawPort;

// The least view: a node in a window's view tree with a frame in its parent's coordinates, the
// keys and idle calls the window system routes to it, and drawing through a draw port. A parent
// holds a reference to each subview. The view layer completes this class. UI thread.
class UView : public CmObject {
    CM_DECLARE_CLASS(UView, CmObject)
public:
    UView() = default;
    explicit UView(const platform::Rect& frame, const char* title = nullptr);
    ~UView() override;

    // Called as each view goes, so that the window system's hover, focus and idle references never
    // dangle; the window system installs it. UI thread.
    using DestroyedHook = void (*)(UView* view);
    static void setDestroyedHook(DestroyedHook hook) { s_destroyedHook = hook; }

    UView* parent() const { return m_parent; }
    void setParent(UView* parent) { m_parent = parent; }
    // The parent takes a reference; a view in another parent leaves it first.
    void addSubview(UView* view);
    // Drops the parent's reference; false when it is not a subview.
    bool removeSubview(UView* view);
    // Told up the tree before subtree leaves it, so that whoever remembers a view inside it (a
    // window's focus view) lets go while the views are still alive.
    virtual void subtreeLeaving(UView* subtree);
    const std::vector<UView*>& subviews() const { return m_subviews; }
    // The only subview, or null.
    UView* soleSubview() const { return m_subviews.size() == 1 ? m_subviews.front() : nullptr; }

    const platform::Rect& frame() const { return m_frame; }
    virtual void setFrame(const platform::Rect& frame) { m_frame = frame; }
    platform::Rect bounds() const { return {0, 0, m_frame.width, m_frame.height}; }
    const std::string& title() const { return m_title; }
    virtual void setTitle(const char* title) { m_title = title ? title : ""; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Visible, and so are all its ancestors.
    bool isShown() const;
    bool wantsFocus() const { return m_wantsFocus; }
    void setWantsFocus(bool wants) { m_wantsFocus = wants; }

    // The view's origin in the coordinates of the tree's root.
    platform::Point rootOffset() const;
    // The deepest visible view under a point given in this view's coordinates (this when no
    // subview is hit); null when the point is outside.
    UView* findViewAt(platform::Point point);
    // Every visible view under the point, outermost first, deepest last.
    void collectViewsAt(platform::Point point, std::vector<UView*>& views);
    // Whether `view` is this view or lies below it.
    bool contains(const UView* view) const;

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
    virtual bool onMouseLeave(platform::Point point) { (void)point; return false; }
    virtual bool updateCursor(platform::Point point) { (void)point; return false; }
    // Called at every idle step while registered with UController::setIdleView.
    virtual void idle() {}
    // Draws the view, then its subviews; `update` is in this view's coordinates.
    void drawTree(UDrawPort& port, const platform::Rect& update);
    virtual void draw(UDrawPort& port, const platform::Rect& update) { (void)port; (void)update; }

private:
    static inline DestroyedHook s_destroyedHook = nullptr;
    UView* m_parent = nullptr;
    std::vector<UView*> m_subviews;
    platform::Rect m_frame;
    std::string m_title;
    bool m_visible = true;
    bool m_wantsFocus = false;
};
