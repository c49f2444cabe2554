#include "ui/view/uviewlayouter.h"

#include <algorithm>
#include <vector>

#include "ui/view/urowcolumn.h"
#include "ui/view/uview.h"

void UViewLayouter::setSpacing(int32_t x, int32_t y)
{
    m_marginX = m_spacingX = x;
    m_marginY = m_spacingY = y;
}

void UViewLayouter::setMarginsAndSpacing(int32_t marginX, int32_t marginY, int32_t spacingX, int32_t spacingY)
{
    m_marginX = marginX;
    m_marginY = marginY;
    m_spacingX = spacingX;
    m_spacingY = spacingY;
}

bool UViewLayouter::idle(const UView& container) const
{
    return m_suspended || container.countSubviews() == 0;
}

void UViewLayouter::resizeContainer(UView& container, const URect& frame, bool keepSubviews)
{
    if (!frame.differs(container.getFrame()))
        return;
    const bool wasFixed = (container.getFlags() & UView::kFixedSubviews) != 0;
    if (keepSubviews)
        container.setFixedSubviews(true);
    if (UView* parent = container.getParent())
        (void)parent->setSubviewFrame(&container, frame, true);
    else
        (void)container.setFrame(frame, false);
    if (keepSubviews)
        container.setFixedSubviews(wasFixed);
}

void UViewLayouter::layout(UView& container)
{
    if (idle(container))
        return;
    if (m_options & kFlow) {
        layoutFlow(container);
        if (m_options & kHideOverflow)
            hideOverflow(container);
        return;
    }
    if (m_options & kDistribute) {
        distribute(container);
        return;
    }
    if (m_options & kGrid) {
        alignGrid(container);
        return;
    }
    layoutPlain(container);
}

void UViewLayouter::layoutPlain(UView& container)
{
    const bool row = isRow();
    int32_t p = row ? m_marginX : m_marginY;
    int32_t farRight = 0;
    int32_t farBottom = 0;
    // A copy: setting a frame may reach code that changes the list.
    const std::vector<UView*> views = container.subviews();
    for (UView* view : views) {
        URect r = view->getFrame();
        if (r.isEmpty())
            continue;
        if (row)
            r.moveTo({p, m_marginY});
        else
            r.moveTo({m_marginX, p});
        if (m_fixedSize < 0)
            p = (row ? r.right : r.bottom) + (row ? m_spacingX : m_spacingY);
        else
            p = (row ? r.left : r.top) + m_fixedSize + (row ? m_spacingX : m_spacingY);
        farRight = std::max(farRight, r.right);
        farBottom = std::max(farBottom, r.bottom);
        (void)view->setFrame(r, true);
    }
    if (m_options & kStretchCross) {
        for (UView* view : views) {
            URect r = view->getFrame();
            if (row)
                r.bottom = farBottom;
            else
                r.right = farRight;
            (void)view->setFrame(r, true);
        }
    }
    if (m_options & kHideOverflow) {
        hideOverflow(container);
        return;
    }
    URect frame = container.getFrame();
    frame.right = frame.left + m_marginX + farRight;
    frame.bottom = frame.top + m_marginY + farBottom;
    resizeContainer(container, frame, (m_options & kKeepSubviews) != 0);
}

void UViewLayouter::distribute(UView& container)
{
    URect area(container.getFrame().getWidth(), container.getFrame().getHeight());
    area.insetXY(m_marginX, m_marginY);
    const std::vector<UView*> views = container.subviews();
    const double n = static_cast<double>(views.size());
    const bool row = isRow();
    const double length = row ? area.getWidth() : area.getHeight();
    const double step = length / n;
    const double start = row ? m_marginX : m_marginY;
    for (size_t i = 0; i < views.size(); ++i) {
        URect r = area;
        const auto near = static_cast<int32_t>(start + static_cast<double>(i) * step);
        const auto far = static_cast<int32_t>(start + static_cast<double>(i + 1) * step);
        if (row) {
            r.left = near;
            r.right = far;
        } else {
            r.top = near;
            r.bottom = far;
        }
        (void)views[i]->setFrame(r, true);
    }
}

void UViewLayouter::layoutFlow(UView& container)
{
    const int32_t availableWidth = container.getFrame().getWidth() - 2 * m_marginX;
    const int32_t availableHeight = container.getFrame().getHeight() - 2 * m_marginY;
    const std::vector<UView*> views = container.subviews();
    const bool row = isRow();
    int32_t line = m_fixedSize;
    if (line == -1)
        line = row ? views.front()->getFrame().getWidth() : views.front()->getFrame().getHeight();
    int32_t x = m_marginX;
    int32_t y = m_marginY;
    for (UView* view : views) {
        URect r = view->getFrame();
        const int32_t w = r.getWidth();
        const int32_t h = r.getHeight();
        if (row) {
            // Down a column, then on to the next column to the right.
            if (y == m_marginY || y + h <= availableHeight) {
                r.moveTo({x, y});
                y += h + m_spacingY;
            } else {
                x += line + m_spacingX;
                r.moveTo({x, m_marginY});
                y = m_marginY + h + m_spacingY;
            }
        } else {
            if (x == m_marginX || x + w <= availableWidth) {
                r.moveTo({x, y});
                x += w + m_spacingX;
            } else {
                y += line + m_spacingY;
                r.moveTo({m_marginX, y});
                x = m_marginX + w + m_spacingX;
            }
        }
        (void)view->setFrame(r, true);
    }
}

void UViewLayouter::hideOverflow(UView& container)
{
    if (idle(container))
        return;
    const bool row = isRow();
    const int32_t limit = row ? container.getFrame().getWidth() - m_marginX : container.getFrame().getHeight() - m_marginY;
    const std::vector<UView*> views = container.subviews();
    int32_t lineStart = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        UView* view = views[i];
        const URect& r = view->getFrame();
        const int32_t near = row ? r.left : r.top;
        const int32_t far = m_fixedSize >= 0 ? near + m_fixedSize : (row ? r.right : r.bottom);
        if (i == 0)
            lineStart = near;
        if (!(m_options & kHideFirstToo) && (i == 0 || near <= lineStart)) {
            if (!view->isVisible())
                (void)view->show();
            continue;
        }
        if (far > limit && (m_options & kHideOverflow))
            (void)view->hide();
        else if (!view->isVisible())
            (void)view->show();
    }
}

namespace uviewlayouter_detail {

uint32_t nestedOptions(UView& nested)
{
    return static_cast<URowColumn&>(nested).getLayouter().getOptions();
}

} // namespace uviewlayouter_detail

void UViewLayouter::alignGrid(UView& container)
{
    std::vector<int32_t> sizes;
    sizes.reserve(10);
    const std::vector<UView*> views = container.subviews();
    for (UView* nested : views) {
        if (!nested->isA("URowColumn"))
            continue;
        const bool row = (uviewlayouter_detail::nestedOptions(*nested) & kRow) != 0;
        const std::vector<UView*>& items = nested->subviews();
        for (size_t i = 0; i < items.size(); ++i) {
            const int32_t size = row ? items[i]->getFrame().getWidth() : items[i]->getFrame().getHeight();
            if (i >= sizes.size())
                sizes.push_back(size);
            else
                sizes[i] = std::max(sizes[i], size);
        }
    }
    for (UView* nested : views) {
        if (!nested->isA("URowColumn"))
            continue;
        const bool row = (uviewlayouter_detail::nestedOptions(*nested) & kRow) != 0;
        const std::vector<UView*> items = nested->subviews();
        for (size_t i = 0; i < items.size(); ++i) {
            URect r = items[i]->getFrame();
            if (row)
                r.right = r.left + sizes[i];
            else
                r.bottom = r.top + sizes[i];
            (void)items[i]->setFrame(r, true);
        }
    }
}

void UViewLayouter::sizeToFit(UView& container, int32_t rightMargin, int32_t bottomMargin)
{
    if (idle(container))
        return;
    if (m_options & kFlow) {
        sizeToContent(container);
        return;
    }
    container.UView::sizeToFit(rightMargin + m_marginX, bottomMargin + m_marginY);
}

void UViewLayouter::sizeToContent(UView& container)
{
    const bool row = isRow();
    int32_t largest = 0;
    const std::vector<UView*> views = container.subviews();
    for (UView* view : views) {
        if (!view->isVisible())
            (void)view->show();
        largest = std::max(largest, row ? view->getFrame().right : view->getFrame().bottom);
    }
    URect frame = container.getFrame();
    if (row)
        frame.right = frame.left + m_marginX + largest;
    else
        frame.bottom = frame.top + m_marginY + largest;
    resizeContainer(container, frame, true);
}

void UViewLayouter::layoutAfterResize(UView& container, const URect& oldBounds)
{
    if (idle(container))
        return;
    if (m_options & kDistribute) {
        layout(container);
        return;
    }
    const bool row = isRow();
    const bool widthChanged = container.getBounds().getWidth() != oldBounds.getWidth();
    const bool heightChanged = container.getBounds().getHeight() != oldBounds.getHeight();
    if (m_options & kFlow) {
        if (row ? heightChanged : widthChanged)
            layout(container);
        return;
    }
    if ((m_options & kHideOverflow) && (row ? widthChanged : heightChanged))
        hideOverflow(container);
}
