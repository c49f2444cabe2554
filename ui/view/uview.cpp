#include "ui/view/uview.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UView, 0)

UView::UView(const platform::Rect& frame, const char* title) : m_frame(frame), m_title(title ? title : "") {}

UView::~UView()
{
    if (s_destroyedHook)
        s_destroyedHook(this);
    // A view that goes while still in a tree (not through its parent's release) leaves it.
    if (m_parent) {
        m_parent->subtreeLeaving(this);
        std::erase(m_parent->m_subviews, this);
    }
    for (UView* view : m_subviews) {
        view->m_parent = nullptr;
        view->releaseReference();
    }
}

void UView::addSubview(UView* view)
{
    if (!view || view == this || view->contains(this))
        return;
    if (view->m_parent == this)
        return;
    view->addReference();
    if (view->m_parent)
        view->m_parent->removeSubview(view);
    view->m_parent = this;
    m_subviews.push_back(view);
}

bool UView::removeSubview(UView* view)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return false;
    subtreeLeaving(view);
    m_subviews.erase(it);
    view->m_parent = nullptr;
    view->releaseReference();
    return true;
}

void UView::subtreeLeaving(UView* subtree)
{
    if (m_parent)
        m_parent->subtreeLeaving(subtree);
}

bool UView::isShown() const
{
    for (const UView* walk = this; walk; walk = walk->m_parent)
        if (!walk->m_visible)
            return false;
    return true;
}

platform::Point UView::rootOffset() const
{
    platform::Point offset;
    for (const UView* walk = this; walk->m_parent; walk = walk->m_parent) {
        offset.x += walk->m_frame.x;
        offset.y += walk->m_frame.y;
    }
    return offset;
}

UView* UView::findViewAt(platform::Point point)
{
    if (!m_visible || !bounds().contains(point))
        return nullptr;
    // The last subview lies on top.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        UView* view = *it;
        if (UView* hit = view->findViewAt({point.x - view->m_frame.x, point.y - view->m_frame.y}))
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

bool UView::contains(const UView* view) const
{
    for (const UView* walk = view; walk; walk = walk->m_parent)
        if (walk == this)
            return true;
    return false;
}

void UView::drawTree(UDrawPort& port, const platform::Rect& update)
{
    if (!m_visible)
        return;
    const platform::Rect mine = update.intersected(bounds());
    if (mine.isEmpty())
        return;
    draw(port, mine);
    const platform::Point origin = port.origin();
    const platform::Rect clip = port.clip();
    for (UView* view : m_subviews) {
        const platform::Rect& frame = view->m_frame;
        port.setOrigin({origin.x + frame.x, origin.y + frame.y});
        port.setClip(clip.intersected({origin.x + frame.x, origin.y + frame.y, frame.width, frame.height}));
        view->drawTree(port, {mine.x - frame.x, mine.y - frame.y, mine.width, mine.height});
    }
    port.setOrigin(origin);
    port.setClip(clip);
}
