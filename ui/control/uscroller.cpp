#include "ui/control/uscroller.h"

#include <algorithm>
#include <climits>

#include "foundation/message/fdependencies.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/uscrollview.h"

void UScroller::reset()
{
    m_scrollView = nullptr;
    m_dx = 0;
    m_dy = 0;
    m_startH = -1;
    m_startV = -1;
}

bool UScroller::compute(UView* view)
{
    m_dx = 0;
    m_dy = 0;
    if (!view)
        return false;
    // The reference is the outermost of the views between the view and the scroll view that lie
    // two in a row (the clip view for anything inside the content).
    UView* reference = view;
    UView* walk = view->getParent();
    while (walk && !walk->isA("UScrollView")) {
        UView* next = walk->getParent();
        if (next && !next->isA("UScrollView")) {
            reference = next;
            walk = next->getParent();
        } else {
            walk = next;
        }
    }
    m_scrollView = castTo<UScrollView>(walk);
    if (!m_scrollView)
        return false;
    URect r;
    if (!reference->getVisibleRect(r))
        return false;
    Orvantide::Point p;
    reference->getMousePosition(p);
    const URect z(p.x - m_margin, p.y - m_margin, p.x + m_margin, p.y + m_margin);
    for (bool vertical : {true, false}) {
        const int32_t zLow = vertical ? z.top : z.left;
        const int32_t zHigh = vertical ? z.bottom : z.right;
        const int32_t rLow = vertical ? r.top : r.left;
        const int32_t rHigh = vertical ? r.bottom : r.right;
        const bool before = zLow < rLow;
        if (!before && zHigh <= rHigh)
            continue;
        UValue* value = nullptr;
        int32_t step = 0;
        if (!m_scrollView->getScrollAxis(vertical, value, step) || !value)
            continue;
        const int64_t current = value->getValue();
        const int64_t d = step > 0 ? current * step : current;
        const int64_t f = before ? rLow - zLow : zHigh - rHigh;
        int64_t target = before ? d - f : d + f;
        if (step > 0)
            target = (target + step / 2) / step;
        if (auto* scroll = castTo<UScrollValue>(value)) {
            if (IScrollPositionMapper* mapper = scroll->getMapper()) {
                const float depth = m_margin > 0 ? static_cast<float>(f) / static_cast<float>(m_margin) : 1.0f;
                if (!scroll->mayAutoScroll(depth))
                    return false;
                target = mapper->map(static_cast<int32_t>(current), target > current ? IScrollPositionMapper::kNext
                                                                                     : IScrollPositionMapper::kPrevious);
            }
        }
        const int32_t clamped = value->clamp(static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)));
        (vertical ? m_dy : m_dx) = static_cast<int32_t>(clamped - current);
    }
    return m_dx != 0 || m_dy != 0;
}

void UScroller::apply()
{
    if (!m_scrollView)
        return;
    for (bool vertical : {false, true}) {
        const int32_t delta = vertical ? m_dy : m_dx;
        UValue* value = vertical ? m_scrollView->getVerticalValue() : m_scrollView->getHorizontalValue();
        if (delta == 0 || !value)
            continue;
        int32_t& start = vertical ? m_startV : m_startH;
        if (start == -1)
            start = value->getValue();
        value->setValue(value->getValue() + delta);
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges(value);
    }
}
