#include "ui/view/urowcolumn.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(URowColumn)

URowColumn::URowColumn(const URect& frame, uint32_t style) : UView(frame, nullptr), m_layouter(style)
{
}

void URowColumn::layout()
{
    m_layouter.layout(*this);
}

bool URowColumn::addView(UView* view)
{
    if (!UView::addView(view))
        return false;
    layout();
    return true;
}

bool URowColumn::removeView(UView* view)
{
    if (!UView::removeView(view))
        return false;
    layout();
    return true;
}

bool URowColumn::insertViewBefore(UView* view, UView* other)
{
    const int32_t at = other ? indexOfSubview(other) : -1;
    if (!UView::insertView(at >= 0 ? at : countSubviews(), view))
        return false;
    layout();
    return true;
}

bool URowColumn::insertViewAt(UView* view, int32_t index)
{
    // After adding there is one more view: the index stands when it is not the last place.
    const int32_t count = countSubviews();
    if (!UView::insertView(index >= 0 && index < count ? index : count, view))
        return false;
    layout();
    return true;
}

void URowColumn::setSpacing(int32_t x, int32_t y)
{
    m_layouter.setSpacing(x, y);
    layout();
}

void URowColumn::setMargins(int32_t marginX, int32_t marginY, int32_t spacingX, int32_t spacingY)
{
    m_layouter.setMarginsAndSpacing(marginX, marginY, spacingX, spacingY);
    layout();
}

bool URowColumn::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    if (subview)
        (void)subview->setFrame(frame, redraw);
    layout();
    return true;
}

void URowColumn::resizeSubviews(const URect& oldBounds)
{
    UView::resizeSubviews(oldBounds);
    m_layouter.layoutAfterResize(*this, oldBounds);
}

void URowColumn::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    m_layouter.sizeToFit(*this, rightMargin, bottomMargin);
}

void URowColumn::attached(UView* to)
{
    layout();
    UView::attached(to);
}
