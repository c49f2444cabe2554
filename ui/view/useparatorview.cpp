#include "ui/view/useparatorview.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(USeparatorView, 0)

namespace useparatorview_detail {

// The near and far edge of a rectangle across the bar.
int32_t& nearEdge(URect& rect, bool horizontal) { return horizontal ? rect.top : rect.left; }
int32_t& farEdge(URect& rect, bool horizontal) { return horizontal ? rect.bottom : rect.right; }

} // namespace useparatorview_detail

using namespace useparatorview_detail;

USeparatorView::USeparatorView(UView* first, UView* second, uint32_t options) : m_options(options)
{
    if (!first || !second)
        return;
    m_first.push_back(first);
    m_second.push_back(second);
    const bool horizontal = isHorizontal();
    URect a = first->getFrame();
    URect b = second->getFrame();
    if (options & 0x2)
        m_secondMin = a.getWidth();
    else if (options & 0x4)
        m_firstMin = b.getWidth();
    const int32_t thickness = (options & kThin) ? 3 : 5;
    const int32_t half = thickness / 2;

    // The other view follows all four edges.
    const int16_t kAll = 0xf00;
    if (horizontal) {
        if (options & kSecondKeepsSize) {
            second->setAutosizeFlags(0xd00);
            setAutosizeFlags(0xd00);
            first->setAutosizeFlags(kAll);
        } else {
            first->setAutosizeFlags(0x700);
            setAutosizeFlags(0x700);
            second->setAutosizeFlags(kAll);
        }
    } else {
        if (options & kSecondKeepsSize) {
            second->setAutosizeFlags(0xe00);
            setAutosizeFlags(0xe00);
            first->setAutosizeFlags(kAll);
        } else {
            first->setAutosizeFlags(0xb00);
            setAutosizeFlags(0xb00);
            second->setAutosizeFlags(kAll);
        }
    }

    int32_t gap = nearEdge(b, horizontal) - farEdge(a, horizontal);
    if (gap < 0) {
        if (options & kFirstKeepsFrame)
            nearEdge(b, horizontal) -= gap;
        else if (options & kSecondKeepsFrame)
            farEdge(a, horizontal) += gap;
        else {
            farEdge(a, horizontal) += gap / 2;
            nearEdge(b, horizontal) -= gap / 2;
        }
        gap = 0;
    }
    if (gap < thickness) {
        if (options & kFirstKeepsFrame)
            nearEdge(b, horizontal) += thickness;
        else if (options & kSecondKeepsFrame)
            farEdge(a, horizontal) -= thickness;
        else {
            const int32_t middle = nearEdge(b, horizontal) - gap / 2;
            farEdge(a, horizontal) = middle - half;
            nearEdge(b, horizontal) = middle + half;
        }
    }
    URect bar;
    if (horizontal)
        bar = URect(std::max(a.left, b.left), a.bottom, std::min(a.right, b.right), b.top);
    else
        bar = URect(a.right, std::max(a.top, b.top), b.left, std::min(a.bottom, b.bottom));
    (void)UView::setFrame(bar, false);
    if (!(options & kFirstKeepsFrame))
        setViewFrame(*first, a, true);
    if (!(options & kSecondKeepsFrame))
        setViewFrame(*second, b, true);
}

void USeparatorView::setViewFrame(UView& view, const URect& frame, bool redraw)
{
    if (UView* parent = view.getParent())
        (void)parent->setSubviewFrame(&view, frame, redraw);
    else
        (void)view.setFrame(frame, redraw);
}

int32_t USeparatorView::getPosition() const { return isHorizontal() ? getFrame().top : getFrame().left; }

void USeparatorView::getLimits(int32_t& lower, int32_t& upper) const
{
    const bool horizontal = isHorizontal();
    lower = upper = getPosition();
    UView* first = getFirstView();
    UView* second = getSecondView();
    if (!first || !second)
        return;
    URect a = first->getFrame();
    URect b = second->getFrame();
    lower = nearEdge(a, horizontal) + m_firstMin;
    upper = farEdge(b, horizontal) - m_secondMin;
    if (m_options & 0x2)
        upper = lower + m_secondMin;
    else if (m_options & 0x4)
        lower = upper - m_firstMin;
}

void USeparatorView::moveBy(int32_t offset, bool redraw)
{
    if (offset == 0)
        return;
    const bool horizontal = isHorizontal();
    for (UView* view : m_first) {
        URect frame = view->getFrame();
        farEdge(frame, horizontal) += offset;
        setViewFrame(*view, frame, redraw);
    }
    for (UView* view : m_second) {
        URect frame = view->getFrame();
        nearEdge(frame, horizontal) += offset;
        setViewFrame(*view, frame, redraw);
    }
    URect bar = getFrame();
    if (horizontal)
        bar.offset(0, offset);
    else
        bar.offset(offset, 0);
    setViewFrame(*this, bar, redraw);
}

int32_t USeparatorView::moveTo(int32_t position, bool redraw)
{
    int32_t lower = 0;
    int32_t upper = 0;
    getLimits(lower, upper);
    // Limits that cannot both hold leave the bar where it is.
    if (upper < lower)
        return 0;
    const int32_t offset = std::clamp(position, lower, upper) - getPosition();
    moveBy(offset, redraw);
    return offset;
}

bool USeparatorView::storeAttributes(FAttributes& attributes)
{
    (void)attributes.setInt64("Position", getPosition());
    return true;
}

bool USeparatorView::restoreAttributes(FAttributes& attributes)
{
    int64_t position = 0;
    if (!attributes.getInt64("Position", position))
        return false;
    if (position != getPosition() && position >= INT32_MIN && position <= INT32_MAX)
        moveBy(static_cast<int32_t>(position) - getPosition(), true);
    return true;
}

void USeparatorView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    if (m_options & kThin)
        return;
    (void)getScheme().drawElement(port, {0, 0, getWidth(), getHeight()}, UScheme::kElementSeparator,
                                  nullptr);
}

bool USeparatorView::onMouseDown(platform::Point point)
{
    UViewHost* host = UView::host();
    UView* parent = getParent();
    if ((m_options & kFixed) || !host || !parent || !getWindow())
        return false;
    const bool horizontal = isHorizontal();
    const int32_t grip = horizontal ? point.y : point.x;
    m_options |= kDragging;
    do {
        Orvantide::Point mouse;
        (void)parent->getMousePosition(mouse);
        (void)moveTo((horizontal ? mouse.y : mouse.x) - grip, true);
    } while (host->mouseButtons() != 0 && host->trackingStep());
    m_options &= ~kDragging;
    return true;
}
