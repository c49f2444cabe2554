#include "ui/view/ualignview.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UAlignView, 0)

bool UAlignView::addView(UView* view)
{
    const bool added = UView::addView(view);
    align();
    return added;
}

void UAlignView::resizeSubviews(const URect& oldBounds)
{
    if (isFillMode())
        UView::resizeSubviews(oldBounds);
    align();
}

bool UAlignView::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    const bool done = UView::setSubviewFrame(subview, frame, redraw);
    if (done)
        align();
    return done;
}

void UAlignView::align()
{
    UView* first = getFirstSubview();
    if (!first)
        return;
    const URect f = first->getFrame();
    const int32_t w = getFrame().getWidth(), h = getFrame().getHeight();
    if (isFillMode()) {
        if (countSubviews() != 2)
            return;
        URect room(0, 0, w, h);
        if (m_flags & kFillBelow)
            room.top = f.getHeight();
        if (m_flags & kFillRight)
            room.left = f.getWidth();
        (void)subviews().back()->setFrame(room, true);
        return;
    }
    int32_t x = f.left, y = f.top;
    if (m_flags & kCenterH)
        x = (w - f.getWidth()) / 2;
    else if (m_flags & kRight)
        x = w - f.getWidth();
    if (m_flags & kCenterV)
        y = (h - f.getHeight()) / 2;
    else if (m_flags & kBottom)
        y = h - f.getHeight();
    URect moved = f;
    moved.moveTo(Orvantide::Point{x, y});
    (void)first->setFrame(moved, true);
}
