#include "ui/view/uview.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utransform2d.h"

CM_REGISTER_CLASS(UView, 0)

namespace {

// The destruction notice to dependents.
constexpr int32_t kViewDestroyedMessage = 2;

URect viewRectOf(const platform::Rect& r)
{
    return URect(r.x, r.y, r.x + r.width, r.y + r.height);
}

platform::Rect portRectOf(const Orvantide::Rect& r)
{
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

// A rectangle of `view` moved into its window's coordinates.
void viewRectToWindow(const UView& view, Orvantide::Rect& r)
{
    Orvantide::Point offset;
    view.addOffset(offset);
    UTransform2D(platform::Point{offset.x, offset.y}).inverseTransformRect(r);
}

} // namespace

UView::UView(const URect& frame, const char* title) : m_frame(frame), m_title(title ? title : "")
{
    updateBounds();
}

UView::UView(const platform::Rect& frame, const char* title) : UView(viewRectOf(frame), title) {}

UView::UView(const UView& other)
    : CmObject(other), m_parent(other.m_parent), m_flags(other.m_flags), m_drawObject(other.m_drawObject),
      m_bounds(other.m_bounds), m_frame(other.m_frame), m_title(other.m_title), m_tooltip(other.m_tooltip)
{
}

UView::~UView()
{
    if (s_destroyedHook)
        s_destroyedHook(this);
    if (s_host)
        s_host->forgetTooltip(this);
    changed(kViewDestroyedMessage);
    // Dependents that never let go must not be inherited by the next object made at this address.
    removeDependent(nullptr);
    // A view that goes while still in a tree (not through its parent's release) leaves it.
    if (m_parent && m_parent->indexOfSubview(this) >= 0) {
        m_parent->subtreeLeaving(this);
        std::erase(m_parent->m_subviews, this);
    }
    for (UView* view : m_subviews) {
        view->m_parent = nullptr;
        view->releaseReference();
    }
}

// --- the tree

bool UView::insertView(int32_t index, UView* view)
{
    // A view inside itself or one of its descendants would make the tree a cycle.
    if (!view || view->contains(this) || view->m_parent)
        return false;
    if (index < 0 || index > countSubviews())
        return false;
    m_subviews.insert(m_subviews.begin() + index, view);
    view->m_parent = this;
    view->updateBounds();
    if (isShown()) {
        view->attached(this);
        (void)invalidRect(view->m_frame);
    }
    return true;
}

bool UView::removeView(UView* view)
{
    if (indexOfSubview(view) < 0)
        return false;
    if (isShown()) {
        view->removed(this);
        (void)invalidRect(view->m_frame);
    }
    subtreeLeaving(view);
    std::erase(m_subviews, view);
    view->m_parent = nullptr;
    return true;
}

void UView::removeAllViews()
{
    while (!m_subviews.empty()) {
        UView* view = m_subviews.back();
        if (!removeView(view))
            break;
        view->releaseReference();
    }
}

bool UView::containsView(const UView* view) const
{
    return view && view != this && contains(view);
}

bool UView::bringToFront(UView* view)
{
    if (m_subviews.empty())
        return false;
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it != m_subviews.end())
        std::rotate(it, it + 1, m_subviews.end());
    return true;
}

bool UView::sendToBack(UView* view)
{
    if (m_subviews.empty())
        return false;
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it != m_subviews.end())
        std::rotate(m_subviews.begin(), it, it + 1);
    return true;
}

void UView::addSubview(UView* view)
{
    if (!view || view->contains(this) || view->m_parent == this)
        return;
    view->addReference();
    if (view->m_parent)
        (void)view->m_parent->removeSubview(view);
    if (!insertView(countSubviews(), view))
        view->releaseReference();
}

bool UView::removeSubview(UView* view)
{
    if (!removeView(view))
        return false;
    view->releaseReference();
    return true;
}

void UView::subtreeLeaving(UView* subtree)
{
    if (m_parent)
        m_parent->subtreeLeaving(subtree);
}

int32_t UView::indexOfSubview(const UView* view) const
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    return it == m_subviews.end() ? -1 : static_cast<int32_t>(it - m_subviews.begin());
}

UView* UView::getNextSubview(const UView* view) const
{
    const int32_t at = indexOfSubview(view);
    return at >= 0 && at + 1 < countSubviews() ? m_subviews[size_t(at) + 1] : nullptr;
}

UView* UView::getPreviousSubview(const UView* view) const
{
    const int32_t at = indexOfSubview(view);
    return at > 0 ? m_subviews[size_t(at) - 1] : nullptr;
}

int32_t UView::getDepth() const
{
    int32_t depth = 0;
    for (const UView* walk = m_parent; walk; walk = walk->m_parent)
        ++depth;
    return depth;
}

bool UView::hasAncestor(const UView* view) const
{
    for (const UView* walk = m_parent; walk; walk = walk->m_parent)
        if (walk == view)
            return true;
    return false;
}

UView* UView::findAncestorOfClass(const char* className) const
{
    for (UView* walk = m_parent; walk; walk = walk->m_parent)
        if (walk->isClass(className))
            return walk;
    return nullptr;
}

bool UView::contains(const UView* view) const
{
    for (const UView* walk = view; walk; walk = walk->m_parent)
        if (walk == this)
            return true;
    return false;
}

void UView::collectViews(const char* className, std::vector<UView*>& found, bool deep) const
{
    for (UView* view : m_subviews) {
        if (view->isA(className))
            found.push_back(view);
        if (deep)
            view->collectViews(className, found, true);
    }
}

// --- geometry

void UView::setFrame(const platform::Rect& frame)
{
    (void)setFrame(viewRectOf(frame), false);
}

bool UView::setFrame(const URect& frame, bool redraw)
{
    if (frame.equals(m_frame))
        return true;
    const URect oldBounds = m_bounds;
    const bool sameCorner = frame.left == m_frame.left && frame.top == m_frame.top;
    if (m_parent && redraw) {
        if (sameCorner) {
            // Only the strips the size change uncovered or covered, widened by the border a view
            // draws between its content and its frame.
            const int32_t l = m_frame.left, t = m_frame.top, r = m_frame.right, b = m_frame.bottom;
            const int32_t r2 = frame.right, b2 = frame.bottom;
            URect stripA(std::min(r, r2), t, std::max(r, r2), r2 > r ? b2 : b);
            URect stripB(l, std::min(b, b2), std::min(r, r2), std::max(b, b2));
            if (!stripA.isEmpty()) {
                stripA.left -= (m_frame.getWidth() - m_bounds.right) + 1;
                (void)m_parent->invalidRect(stripA);
            }
            if (!stripB.isEmpty()) {
                stripB.top -= (m_frame.getHeight() - m_bounds.bottom) + 1;
                (void)m_parent->invalidRect(stripB);
            }
        } else {
            (void)m_parent->invalidRect(m_frame);
            (void)m_parent->invalidRect(frame);
        }
    }
    m_frame = frame;
    updateBounds();
    resizeSubviews(oldBounds);
    if (!sameCorner)
        windowMoved();
    return true;
}

void UView::resizeSubviews(const URect& oldBounds)
{
    if (!m_subviews.empty() && !(m_flags & kFixedSubviews)) {
        const int32_t dx = m_bounds.getWidth() - oldBounds.getWidth();
        const int32_t dy = m_bounds.getHeight() - oldBounds.getHeight();
        // A copy: a subview's own layout may not change this list, but a subclass might.
        const std::vector<UView*> views = m_subviews;
        for (UView* view : views) {
            const uint32_t f = view->m_flags;
            if (!(f & (kAutosizeMask | kResizeAlways)))
                continue;
            URect r = view->m_frame;
            if (f & kAttachRight) {
                r.right += dx;
                if (!(f & kAttachLeft))
                    r.left += dx;
            }
            if (f & kAttachBottom) {
                r.bottom += dy;
                if (!(f & kAttachTop))
                    r.top += dy;
            }
            if (r.differs(view->m_frame))
                (void)view->setFrame(r, (f & kShown) != 0);
            else if (f & kResizeAlways)
                view->resizeSubviews(URect(view->m_bounds));
        }
    }
    changed(kMsgSubviewsResized);
}

bool UView::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    if (subview)
        (void)subview->setFrame(frame, redraw);
    return true;
}

void UView::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    if (m_subviews.empty())
        return;
    Orvantide::Rect all{30000, 30000, -30000, -30000};
    for (const UView* view : m_subviews)
        (void)all.unite(view->m_frame);
    URect fitted = m_frame;
    if (bottomMargin >= 0)
        fitted.bottom = fitted.top + (m_frame.getHeight() - m_bounds.getHeight()) + all.bottom + bottomMargin;
    if (rightMargin >= 0)
        fitted.right = fitted.left + (m_frame.getWidth() - m_bounds.getWidth()) + all.right + rightMargin;
    if (!fitted.differs(m_frame))
        return;
    if (m_parent)
        (void)m_parent->setSubviewFrame(this, fitted, isShown());
    else
        (void)setFrame(fitted, false);
}

void UView::windowMoved()
{
    for (UView* view : m_subviews)
        view->windowMoved();
}

bool UView::getVisibleRect(URect& out) const
{
    Orvantide::Rect r = m_bounds;
    r.offset(m_frame.left, m_frame.top);
    int32_t dx = m_frame.left, dy = m_frame.top;
    for (const UView* a = m_parent; a; a = a->m_parent) {
        r.offset(a->m_bounds.left, a->m_bounds.top);
        (void)r.intersect(a->m_bounds);
        r.offset(a->m_frame.left, a->m_frame.top);
        dx += a->m_bounds.left + a->m_frame.left;
        dy += a->m_bounds.top + a->m_frame.top;
    }
    r.offset(-dx - m_bounds.left, -dy - m_bounds.top);
    out = r;
    return !r.isEmpty();
}

bool UView::getVisibleFrame(URect& out) const
{
    Orvantide::Rect r = m_frame;
    int32_t dx = 0, dy = 0;
    for (const UView* a = m_parent; a; a = a->m_parent) {
        r.offset(a->m_bounds.left, a->m_bounds.top);
        (void)r.intersect(a->m_bounds);
        r.offset(a->m_frame.left, a->m_frame.top);
        dx += a->m_bounds.left + a->m_frame.left;
        dy += a->m_bounds.top + a->m_frame.top;
    }
    r.offset(-dx - m_frame.left, -dy - m_frame.top);
    out = r;
    return !r.isEmpty();
}

void UView::addOffset(Orvantide::Point& point) const
{
    // The root is the window, or a tree not yet in one: its own placement is outside its coordinates.
    if (!m_parent)
        return;
    m_parent->addOffset(point);
    point.x += m_frame.left + m_bounds.left;
    point.y += m_frame.top + m_bounds.top;
}

platform::Point UView::rootOffset() const
{
    Orvantide::Point p;
    addOffset(p);
    return {p.x, p.y};
}

Orvantide::Point& UView::parentToLocal(Orvantide::Point& p) const
{
    p.x -= m_frame.left + m_bounds.left;
    p.y -= m_frame.top + m_bounds.top;
    return p;
}

Orvantide::Point& UView::localToParent(Orvantide::Point& p) const
{
    p.x += m_frame.left + m_bounds.left;
    p.y += m_frame.top + m_bounds.top;
    return p;
}

Orvantide::Point& UView::parentToFrame(Orvantide::Point& p) const
{
    p.x -= m_frame.left;
    p.y -= m_frame.top;
    return p;
}

Orvantide::Point& UView::frameToParent(Orvantide::Point& p) const
{
    p.x += m_frame.left;
    p.y += m_frame.top;
    return p;
}

Orvantide::Point& UView::localToWindow(Orvantide::Point& p) const
{
    addOffset(p);
    return p;
}

Orvantide::Point& UView::windowToLocal(Orvantide::Point& p) const
{
    Orvantide::Point o;
    addOffset(o);
    p.x -= o.x;
    p.y -= o.y;
    return p;
}

Orvantide::Point& UView::frameToWindow(Orvantide::Point& p) const
{
    localToWindow(p);
    p.x -= m_bounds.left;
    p.y -= m_bounds.top;
    return p;
}

Orvantide::Point& UView::windowToFrame(Orvantide::Point& p) const
{
    Orvantide::Point o;
    frameToWindow(o);
    p.x -= o.x;
    p.y -= o.y;
    return p;
}

Orvantide::Point& UView::localToScreen(Orvantide::Point& p) const
{
    localToWindow(p);
    Orvantide::Point origin;
    if (const UView* window = getWindow(); window && s_host->windowScreenOrigin(window, origin)) {
        p.x += origin.x;
        p.y += origin.y;
    }
    return p;
}

Orvantide::Point& UView::screenToLocal(Orvantide::Point& p) const
{
    Orvantide::Point o;
    localToScreen(o);
    p.x -= o.x;
    p.y -= o.y;
    return p;
}

Orvantide::Point& UView::frameToScreen(Orvantide::Point& p) const
{
    localToScreen(p);
    p.x -= m_bounds.left;
    p.y -= m_bounds.top;
    return p;
}

Orvantide::Point& UView::screenToFrame(Orvantide::Point& p) const
{
    Orvantide::Point o;
    frameToScreen(o);
    p.x -= o.x;
    p.y -= o.y;
    return p;
}

// --- flags

bool UView::isShown() const
{
    for (const UView* walk = this; walk; walk = walk->m_parent)
        if (!(walk->m_flags & kShown))
            return false;
    return true;
}

bool UView::show()
{
    if (m_flags & kShown)
        return true;
    m_flags |= kShown;
    if (isWindowOpen())
        attached(m_parent);
    if (m_parent)
        (void)m_parent->invalidRect(m_frame);
    return true;
}

bool UView::hide()
{
    if (s_host)
        s_host->forgetTooltip(this);
    if (!(m_flags & kShown))
        return true;
    if (isWindowOpen())
        removed(m_parent);
    m_flags &= ~kShown;
    if (m_parent)
        (void)m_parent->invalidRect(m_frame);
    return true;
}

void UView::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    setFlag(kDisabled, !enabled);
    if (m_parent)
        (void)m_parent->invalidRect(m_frame);
}

void UView::applyToControls(bool enable)
{
    for (UView* view : m_subviews) {
        if (view->isA("UControl"))
            view->setEnabled(enable);
        else
            view->applyToControls(enable);
    }
}

bool UView::canTakeFocusNow() const
{
    URect visible;
    return wantsFocus() && isShown() && isEnabled() && getVisibleRect(visible);
}

void UView::setAutosizeFlags(int16_t flags)
{
    m_flags = (m_flags & ~uint32_t(kAutosizeMask)) | static_cast<uint32_t>(static_cast<int32_t>(flags));
}

bool UView::setActiveState(bool active)
{
    const bool was = (m_flags & kActive) != 0;
    setFlag(kActive, active);
    if (was != active)
        invalidate();
    return active;
}

void UView::setHighlight(bool highlight)
{
    if (highlight == isHighlighted())
        return;
    setFlag(kHighlighted, highlight);
    if (m_parent)
        (void)m_parent->invalidRect(m_frame);
}

// --- drawing object, window, invalidation

Orvantide::IPtr<CmObject> UView::getDrawObject(Orvantide::Point& offset) const
{
    if (m_drawObject)
        return m_drawObject;
    if (!m_parent)
        return {};
    offset.x += m_frame.left + m_bounds.left;
    offset.y += m_frame.top + m_bounds.top;
    return m_parent->getDrawObject(offset);
}

UView* UView::getWindow() const
{
    if (m_parent)
        return m_parent->getWindow();
    return s_host && s_host->isWindow(this) ? const_cast<UView*>(this) : nullptr;
}

bool UView::isWindowOpen() const
{
    if (m_parent)
        return m_parent->isWindowOpen();
    return s_host && s_host->isWindow(this) && s_host->isWindowOpen(this);
}

bool UView::invalidRect(const URect& rect)
{
    UView* window = getWindow();
    if (!window || !isShown())
        return false;
    URect r = rect;
    URect visible;
    (void)getVisibleRect(visible);
    (void)r.intersect(visible);
    viewRectToWindow(*this, r);
    return s_host->invalidateWindow(window, r);
}

bool UView::validateRect(const URect& rect)
{
    UView* window = getWindow();
    if (!window)
        return false;
    URect r = rect;
    viewRectToWindow(*this, r);
    return s_host->validateWindow(window, r);
}

bool UView::updateRect(const URect& rect)
{
    if (!isShown())
        return true;
    if (drawsDeferred())
        return invalidRect(rect);
    // The window paints the area at once, filled with its view colour under the views.
    (void)invalidRect(rect);
    if (UView* window = getWindow())
        (void)s_host->paintWindow(window);
    return true;
}

void UView::redrawVisible()
{
    URect visible;
    if (getVisibleRect(visible))
        (void)updateRect(visible);
}

UScheme& UView::getScheme() const
{
    return m_parent ? m_parent->getScheme() : UScheme::defaultScheme();
}

UBrush UView::getViewColor() const
{
    constexpr int32_t kViewBrush = 17;
    return m_parent ? m_parent->getViewColor() : getScheme().getBrush(kViewBrush);
}

Orvantide::Point& UView::getMousePosition(Orvantide::Point& out) const
{
    out = s_host ? s_host->mousePosition() : Orvantide::Point{};
    return screenToLocal(out);
}

UView* UView::findScrollView() const
{
    int32_t depth = 0;
    for (UView* walk = m_parent; walk && depth < 3; walk = walk->m_parent, ++depth)
        if (walk->isA("UScrollView"))
            return walk;
    return nullptr;
}

void UView::invalidateInParent()
{
    if (m_parent)
        (void)m_parent->invalidRect(m_frame);
}

// --- hit tests

UView* UView::findViewAt(const Orvantide::Point& point, bool deep)
{
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        UView* view = *it;
        if (!(view->m_flags & kShown) || !view->m_frame.pointInside(point))
            continue;
        if (!deep)
            return view;
        Orvantide::Point local = point;
        return view->findViewAt(view->parentToLocal(local), true);
    }
    return this;
}

UView* UView::findViewAt(platform::Point point)
{
    if (!isVisible() || !bounds().contains(point))
        return nullptr;
    // The last subview lies on top.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        UView* view = *it;
        Orvantide::Point local{point.x, point.y};
        view->parentToLocal(local);
        if (UView* hit = view->findViewAt(platform::Point{local.x, local.y}))
            return hit;
    }
    return this;
}

void UView::collectViewsAt(platform::Point point, std::vector<UView*>& views)
{
    for (UView* view = findViewAt(point); view; view = view == this ? nullptr : view->m_parent)
        views.push_back(view);
    std::reverse(views.begin(), views.end());
}

// --- input

UView* UView::findHoverView(platform::Point point)
{
    if (!isEnabled())
        return nullptr;
    // Both are asked: a view that takes the hover may also show its cursor.
    const bool enters = onMouseEnter(point);
    if (updateCursor(point) || enters)
        return this;
    const std::vector<UView*> views = m_subviews;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UView* view = *it;
        if (!(view->m_flags & kShown) || !view->isEnabled())
            continue;
        Orvantide::Point local{point.x, point.y};
        view->parentToLocal(local);
        if (!view->containsPoint(local))
            continue;
        if (UView* hover = view->findHoverView({local.x, local.y}))
            return hover;
    }
    return nullptr;
}

UView* UView::focusTargetFor(UView& subview, platform::Point clickInParent)
{
    UView* focus = s_host->focusView();
    if (!focus || !subview.containsView(focus) || !focus->m_parent)
        return &subview;
    // The focus stays with a descendant when the click lies inside that descendant's frame.
    Orvantide::Point click{clickInParent.x, clickInParent.y};
    localToWindow(click);
    Orvantide::Point origin{focus->m_frame.left, focus->m_frame.top};
    focus->m_parent->localToWindow(origin);
    const Orvantide::Point inFrame{click.x - origin.x, click.y - origin.y};
    return focus->getFrameSizeRect().pointInside(inFrame) ? nullptr : &subview;
}

bool UView::onMouseDown(platform::Point point)
{
    if (m_subviews.empty() || !isEnabled())
        return false;
    const Orvantide::Point at{point.x, point.y};
    // A copy: a handler may rearrange the list.
    const std::vector<UView*> views = m_subviews;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UView* view = *it;
        if (indexOfSubview(view) < 0 || !view->isShown() || !view->isEnabled() || !view->m_frame.pointInside(at))
            continue;
        Orvantide::Point local = at;
        view->parentToLocal(local);
        // The focus moves before the subview sees the click.
        if (s_host && s_host->lastButtons() == 1 && s_host->focusView() != view &&
            view->wantsFocusOnClick({local.x, local.y}))
            if (UView* target = focusTargetFor(*view, point))
                s_host->setFocusView(target);
        bool handled;
        if (view->containsPoint(local)) {
            handled = view->onMouseDown({local.x, local.y});
        } else {
            Orvantide::Point inFrame = at;
            view->parentToFrame(inFrame);
            handled = view->onFrameMouseDown({inFrame.x, inFrame.y});
        }
        if (handled)
            return true;
    }
    return false;
}

bool UView::onMouseUp(platform::Point point)
{
    if (m_subviews.empty() || !isEnabled())
        return false;
    const std::vector<UView*> views = m_subviews;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UView* view = *it;
        Orvantide::Point local{point.x, point.y};
        view->parentToLocal(local);
        if (indexOfSubview(view) >= 0 && view->isShown() && view->isEnabled() && view->containsPoint(local)
            && view->onMouseUp({local.x, local.y}))
            return true;
    }
    return false;
}

bool UView::windowActivated(int32_t state)
{
    if (m_subviews.empty() || !isEnabled())
        return false;
    const std::vector<UView*> views = m_subviews;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        (void)(*it)->windowActivated(state);
    return true;
}

void UView::attached(UView* to)
{
    (void)to;
    for (UView* view : m_subviews)
        if (view->m_flags & kShown)
            view->attached(this);
}

void UView::removed(UView* from)
{
    (void)from;
    if (s_host && hasTooltip())
        s_host->forgetTooltip(this);
    for (UView* view : m_subviews)
        if (view->m_flags & kShown)
            view->removed(this);
}

// --- drawing

void UView::drawTree(UDrawPort& port, const platform::Rect& update)
{
    if (!isVisible())
        return;
    const platform::Rect mine = update.intersected(bounds());
    if (mine.isEmpty())
        return;
    draw(port, mine);
    const URect area = viewRectOf(mine);
    for (UView* view : m_subviews) {
        if (!(view->m_flags & kShown))
            continue;
        URect r = area;
        if (!r.intersect(view->m_frame))
            continue;
        r.offset(-view->m_frame.left, -view->m_frame.top);
        drawSubview(port, *view, r);
    }
}

void UView::drawSubview(UDrawPort& port, UView& view, const URect& frameRelative)
{
    const platform::Point origin = port.origin();
    const platform::Rect clip = port.clip();
    const platform::Rect frameOnPort{origin.x + view.m_frame.left, origin.y + view.m_frame.top, view.m_frame.getWidth(),
                                     view.m_frame.getHeight()};
    port.setOrigin({frameOnPort.x, frameOnPort.y});
    port.setClip(clip.intersected(frameOnPort));
    view.drawBefore(port, frameRelative);
    URect content = frameRelative;
    if (content.intersect(view.m_bounds)) {
        content.offset(-view.m_bounds.left, -view.m_bounds.top);
        port.setOrigin({frameOnPort.x + view.m_bounds.left, frameOnPort.y + view.m_bounds.top});
        port.setClip(clip.intersected(frameOnPort).intersected(
            {frameOnPort.x + view.m_bounds.left, frameOnPort.y + view.m_bounds.top, view.m_bounds.getWidth(),
             view.m_bounds.getHeight()}));
        view.drawTree(port, portRectOf(content));
    }
    if (view.wantsFocus())
        view.drawFocus(port, view.hasFocus());
    port.setOrigin(origin);
    port.setClip(clip);
}
