// The searches of the view tree, scrolling a rectangle into sight, making room among siblings and
// the layout state of a tree: operations of UView that subclasses do not replace.

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "foundation/archive/fattributes.h"
#include "foundation/value/uvalue.h"
#include "ui/view/uview.h"

namespace uviewsearch_detail {

bool canTakeFocusNowPredicate(UView* view, void* argument)
{
    (void)argument;
    return view->canTakeFocusNow();
}

// The descendant walk with the subview's own descendants before it; `passed` turns true once the
// start view went by (searches without a start pass it from the beginning).
UView* walkDescendants(const UView& parent, UView::ViewPredicate predicate, void* argument, bool reverse,
                       const UView* start, bool& passed)
{
    const std::vector<UView*>& views = parent.subviews();
    const size_t n = views.size();
    for (size_t i = 0; i < n; ++i) {
        UView* view = views[reverse ? n - 1 - i : i];
        if (view == start) {
            passed = true;
            continue;
        }
        if (UView* hit = walkDescendants(*view, predicate, argument, reverse, start, passed))
            return hit;
        if (passed && predicate(view, argument))
            return view;
    }
    return nullptr;
}

// Adds the deepest accepted views below `parent`; true when any view below it was accepted.
bool collectDeepest(const UView& parent, UView::ViewPredicate predicate, void* argument, std::vector<UView*>& found)
{
    bool any = false;
    for (UView* view : parent.subviews()) {
        const bool below = collectDeepest(*view, predicate, argument, found);
        if (!below && predicate(view, argument)) {
            found.push_back(view);
            any = true;
        }
        any = any || below;
    }
    return any;
}

UView* findDepthFirst(const UView& parent, UView::ViewPredicate predicate, void* argument)
{
    for (UView* view : parent.subviews()) {
        if (predicate(view, argument))
            return view;
        if (UView* hit = findDepthFirst(*view, predicate, argument))
            return hit;
    }
    return nullptr;
}

struct Neighbour {
    UView* view;
    URect frame;
};

// The siblings of `moving` beside it along the axis, nearest first; `overlaps` tells whether any
// sibling touches or overlaps it.
std::vector<Neighbour> neighboursOf(const UView& parent, const UView& moving, const URect& v, bool vertical, bool after,
                                    bool& overlaps)
{
    overlaps = false;
    std::vector<Neighbour> list;
    for (UView* s : parent.subviews()) {
        if (s == &moving)
            continue;
        const URect& f = s->getFrame();
        if (std::min(v.right, f.right) >= std::max(v.left, f.left) && std::min(v.bottom, f.bottom) >= std::max(v.top, f.top))
            overlaps = true;
        bool beside = false;
        if (vertical)
            beside = f.right >= v.left && f.left <= v.right && (after ? f.top >= v.top : f.bottom <= v.bottom);
        else
            beside = f.bottom >= v.top && f.top <= v.bottom && (after ? f.left >= v.left : f.right <= v.right);
        if (beside)
            list.push_back({s, f});
    }
    std::stable_sort(list.begin(), list.end(), [vertical, after](const Neighbour& a, const Neighbour& b) {
        if (after)
            return vertical ? a.frame.top < b.frame.top : a.frame.left < b.frame.left;
        return vertical ? a.frame.bottom > b.frame.bottom : a.frame.right > b.frame.right;
    });
    return list;
}

// Moves the neighbours by `d` along the axis (negative: toward the start); one attached to both
// edges of the axis stretches instead, and those lying wholly beyond it stay.
void shiftNeighbours(UView& parent, std::vector<Neighbour> list, bool vertical, bool after, int32_t d)
{
    const uint32_t both = vertical ? (UView::kAttachTop | UView::kAttachBottom) : (UView::kAttachLeft | UView::kAttachRight);
    for (size_t i = 0; i < list.size(); ++i) {
        UView* view = list[i].view;
        const URect old = list[i].frame;
        URect next = old;
        if ((view->getFlags() & both) == both) {
            if (after)
                (vertical ? next.top : next.left) += d;
            else
                (vertical ? next.bottom : next.right) += d;
            auto beyond = [&](const Neighbour& n) {
                if (after)
                    return vertical ? n.frame.top >= old.bottom : n.frame.left >= old.right;
                return vertical ? n.frame.bottom <= old.top : n.frame.right <= old.left;
            };
            list.erase(std::remove_if(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, list.end(), beyond), list.end());
        } else if (vertical) {
            next.offset(0, d);
        } else {
            next.offset(d, 0);
        }
        if (next.differs(old))
            (void)parent.setSubviewFrame(view, next, true);
    }
}

} // namespace uviewsearch_detail

UView* UView::findSubview(ViewPredicate predicate, void* argument) const
{
    for (UView* view : m_subviews)
        if (predicate(view, argument))
            return view;
    return nullptr;
}

UView* UView::findSubviewReverse(ViewPredicate predicate, void* argument) const
{
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
        if (predicate(*it, argument))
            return *it;
    return nullptr;
}

UView* UView::findSubviewAfter(ViewPredicate predicate, void* argument, const UView* after) const
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), after);
    if (it == m_subviews.end())
        return nullptr;
    for (++it; it != m_subviews.end(); ++it)
        if (predicate(*it, argument))
            return *it;
    return nullptr;
}

UView* UView::findSubviewBefore(ViewPredicate predicate, void* argument, const UView* before) const
{
    auto it = std::find(m_subviews.rbegin(), m_subviews.rend(), before);
    if (it == m_subviews.rend())
        return nullptr;
    for (++it; it != m_subviews.rend(); ++it)
        if (predicate(*it, argument))
            return *it;
    return nullptr;
}

UView* UView::findFirstDescendant(ViewPredicate predicate, void* argument) const
{
    bool passed = true;
    return uviewsearch_detail::walkDescendants(*this, predicate, argument, false, nullptr, passed);
}

UView* UView::findLastDescendant(ViewPredicate predicate, void* argument) const
{
    bool passed = true;
    return uviewsearch_detail::walkDescendants(*this, predicate, argument, true, nullptr, passed);
}

UView* UView::findDescendantAfter(ViewPredicate predicate, void* argument, const UView* start) const
{
    bool passed = start == nullptr;
    return uviewsearch_detail::walkDescendants(*this, predicate, argument, false, start, passed);
}

UView* UView::findDescendantBefore(ViewPredicate predicate, void* argument, const UView* start) const
{
    bool passed = start == nullptr;
    return uviewsearch_detail::walkDescendants(*this, predicate, argument, true, start, passed);
}

UView* UView::findFirstFocusable() const
{
    return findFirstDescendant(&uviewsearch_detail::canTakeFocusNowPredicate, nullptr);
}

UView* UView::findLastFocusable() const
{
    return findLastDescendant(&uviewsearch_detail::canTakeFocusNowPredicate, nullptr);
}

bool UView::collectDeepestDescendants(ViewPredicate predicate, void* argument, std::vector<UView*>& found) const
{
    const size_t before = found.size();
    (void)uviewsearch_detail::collectDeepest(*this, predicate, argument, found);
    return found.size() > before;
}

UView* UView::findView(ViewPredicate predicate, void* argument, bool deep) const
{
    return findViewIn(this, predicate, argument, deep);
}

UView* UView::findViewIn(const UView* start, ViewPredicate predicate, void* argument, bool deep)
{
    if (!start)
        return nullptr;
    return deep ? uviewsearch_detail::findDepthFirst(*start, predicate, argument) : start->findSubview(predicate, argument);
}

void UView::collectViewsAt(const Orvantide::Point& point, std::vector<UView*>& found, bool deep)
{
    found.push_back(this);
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        UView* view = *it;
        if (!view->isVisible() || !view->getFrame().pointInside(point))
            continue;
        if (deep) {
            Orvantide::Point local = point;
            view->collectViewsAt(view->parentToLocal(local), found, true);
        } else {
            found.push_back(view);
        }
    }
}

bool UView::insertViewPushingAside(UView* view, int32_t gap, int32_t direction)
{
    if (!view)
        return false;
    if (m_subviews.empty())
        return addView(view);
    const bool vertical = (direction & 0x1) != 0;
    const bool after = (direction & 0x2) != 0;
    const URect v = view->getFrame();
    bool overlaps = false;
    std::vector<uviewsearch_detail::Neighbour> list =
        uviewsearch_detail::neighboursOf(*this, *view, v, vertical, after, overlaps);
    if (!overlaps)
        return addView(view);
    URect e = v;
    if (vertical)
        (after ? e.bottom : e.top) += after ? gap : -gap;
    else
        (after ? e.right : e.left) += after ? gap : -gap;
    const int32_t d = vertical ? e.getHeight() : e.getWidth();
    uviewsearch_detail::shiftNeighbours(*this, std::move(list), vertical, after, after ? d : -d);
    return addView(view);
}

bool UView::removeViewClosingGap(UView* view, int32_t ignored, int32_t direction)
{
    (void)ignored;
    if (!view || !containsView(view))
        return false;
    const bool vertical = (direction & 0x1) != 0;
    const bool after = (direction & 0x2) != 0;
    const URect v = view->getFrame();
    bool overlaps = false;
    std::vector<uviewsearch_detail::Neighbour> list =
        uviewsearch_detail::neighboursOf(*this, *view, v, vertical, after, overlaps);
    if (!list.empty()) {
        const URect& n = list.front().frame;
        const int32_t c = vertical ? (after ? n.top - v.top : v.bottom - n.bottom)
                                   : (after ? n.left - v.left : v.right - n.right);
        uviewsearch_detail::shiftNeighbours(*this, std::move(list), vertical, after, after ? -c : c);
    }
    return removeView(view);
}

bool UView::makePointVisible(const Orvantide::Point& point)
{
    return makeRectVisible(URect(point.x, point.y, point.x, point.y), false);
}

bool UView::makeRectVisible(const URect& rect, bool force)
{
    int32_t between = 0;
    UView* scroller = m_parent;
    while (scroller && !scroller->isA("UScrollView")) {
        scroller = scroller->m_parent;
        ++between;
    }
    if (!scroller)
        return false;
    if (between >= 2) {
        URect r = rect;
        r.offset(m_frame.left + m_bounds.left, m_frame.top + m_bounds.top);
        return m_parent->makeRectVisible(r, false);
    }
    URect visible;
    if (!getVisibleRect(visible))
        return false;
    bool scrolled = false;
    for (bool vertical : {true, false}) {
        const int32_t vLow = vertical ? visible.top : visible.left;
        const int32_t vHigh = vertical ? visible.bottom : visible.right;
        const int32_t rLow = vertical ? rect.top : rect.left;
        const int32_t rHigh = vertical ? rect.bottom : rect.right;
        const bool beyond = vLow < rLow && vHigh < rHigh;
        const bool before = vLow > rLow && vHigh > rHigh;
        UValue* value = nullptr;
        int32_t step = 0;
        if (!(beyond || before) || !scroller->getScrollAxis(vertical, value, step) || !value)
            continue;
        const int64_t current = value->getValue();
        const int64_t cur = step > 0 ? current * step : current;
        int64_t target = 0;
        int64_t distance = 0;
        if (beyond && rHigh - rLow <= vHigh - vLow && !force) {
            target = cur + (rHigh - vHigh);
            distance = rHigh - vHigh;
        } else {
            target = cur - (vLow - rLow);
            distance = vLow - rLow;
        }
        if (step > 0)
            target /= step;
        int32_t next = static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX));
        if (!scroller->limitScrollStep(vertical, static_cast<int32_t>(std::clamp<int64_t>(std::llabs(distance), 0, INT32_MAX)), next))
            return false;
        value->getInterface()->setValue(next);
        if (value->getValue() != current)
            scrolled = true;
    }
    if (scrolled && !drawsDeferred() && s_host)
        (void)s_host->trackingStep();
    return scrolled;
}

bool UView::storeViewState(FAttributes& attributes)
{
    if (m_subviews.empty())
        return true;
    auto frame = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)frame->setInt64("L", m_frame.left);
    (void)frame->setInt64("T", m_frame.top);
    (void)frame->setInt64("R", m_frame.right);
    (void)frame->setInt64("B", m_frame.bottom);
    (void)attributes.setObject("FrameRect", frame);
    std::vector<UView*> flagged;
    std::deque<UView*> queue(m_subviews.begin(), m_subviews.end());
    while (!queue.empty()) {
        UView* view = queue.front();
        queue.pop_front();
        if (view->m_flags & kStoreState)
            flagged.push_back(view);
        queue.insert(queue.end(), view->m_subviews.begin(), view->m_subviews.end());
    }
    for (UView* view : flagged) {
        auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        (void)view->storeAttributes(*entry);
        (void)entry->setInt64("View Depth", view->getDepth());
        (void)attributes.addListObject("SubViews", entry);
    }
    return true;
}

bool UView::restoreViewState(FAttributes& attributes)
{
    if (m_subviews.empty())
        return true;
    FAttributes* stored = attributes.getAttributes("FrameRect");
    if (!stored)
        return false;
    int64_t l = 0, t = 0, r = 0, b = 0;
    if (!stored->getInt64("L", l) || !stored->getInt64("T", t) || !stored->getInt64("R", r) || !stored->getInt64("B", b))
        return false;
    const auto coordinate = [](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -1000000, 1000000)); };
    const URect frame(coordinate(l), coordinate(t), coordinate(r), coordinate(b));
    bool remembered = false;
    URect current;
    if (frame.differs(m_frame)) {
        current = m_frame;
        remembered = true;
        (void)setFrame(frame, false);
    }
    std::vector<UView*> flagged;
    std::deque<UView*> queue(m_subviews.begin(), m_subviews.end());
    while (!queue.empty()) {
        UView* view = queue.front();
        queue.pop_front();
        if (view->m_flags & kStoreState)
            flagged.push_back(view);
        queue.insert(queue.end(), view->m_subviews.begin(), view->m_subviews.end());
    }
    if (static_cast<int32_t>(flagged.size()) == attributes.getListCount("SubViews")) {
        (void)attributes.rewindList("SubViews");
        for (UView* view : flagged) {
            Orvantide::IPtr<CmObject> object = attributes.getNextListObject("SubViews");
            auto* entry = castTo<FAttributes>(object.get());
            if (!entry)
                continue;
            int64_t depth = 0;
            if (entry->getInt64("View Depth", depth) && depth != view->getDepth())
                break;
            (void)view->restoreAttributes(*entry);
        }
    }
    if (remembered)
        (void)setFrame(current, false);
    return true;
}
