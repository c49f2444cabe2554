#include "ui/view/useparatorview.h"

#include <algorithm>
#include <cstdint>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uoverlaydrawing.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(USeparatorView, 0)

namespace useparatorview_detail {

// The near and far edge of a rectangle across the bar.
int32_t& nearEdge(URect& rect, bool horizontal) { return horizontal ? rect.top : rect.left; }
int32_t& farEdge(URect& rect, bool horizontal) { return horizontal ? rect.bottom : rect.right; }
int32_t sizeAcross(const URect& rect, bool horizontal) { return horizontal ? rect.getHeight() : rect.getWidth(); }

// Set while linked bars are moved along, so that their own moves do not link again.
bool s_movingLinked = false;
// Depth of running moves: only the outermost one paints.
int32_t s_moveDepth = 0;

void stretchBarBitmap(UDrawPort& port, UBitmap& bitmap, const platform::Rect& bar)
{
    port.drawBitmap(&bitmap, {0, 0, bitmap.getWidth(), bitmap.getHeight()}, bar, UBitmap::kModeNormal);
}

void tileBarBitmapAlongX(UDrawPort& port, UBitmap& bitmap, const platform::Rect& bar)
{
    const int32_t step = bitmap.getWidth();
    if (step <= 0)
        return;
    for (int32_t x = bar.x; x < bar.right(); x += step) {
        const int32_t width = std::min(step, bar.right() - x);
        port.drawBitmap(&bitmap, {0, 0, width, bitmap.getHeight()}, {x, bar.y, width, bar.height},
                        UBitmap::kModeNormal);
    }
}

void tileBarBitmapAlongY(UDrawPort& port, UBitmap& bitmap, const platform::Rect& bar)
{
    const int32_t step = bitmap.getHeight();
    if (step <= 0)
        return;
    for (int32_t y = bar.y; y < bar.bottom(); y += step) {
        const int32_t height = std::min(step, bar.bottom() - y);
        port.drawBitmap(&bitmap, {0, 0, bitmap.getWidth(), height}, {bar.x, y, bar.width, height},
                        UBitmap::kModeNormal);
    }
}

// The window as the drag's feedback marks see it: they are drawn straight into its back buffer and
// shown at once, without repainting any view.
class SeparatorFeedbackWindow : public UOverlayView {
public:
    SeparatorFeedbackWindow(UViewHost& host, UView& window) : m_host(host), m_window(window) {}

    void invalidRect(const platform::Rect& rect) override
    {
        (void)m_window.invalidRect(URect(rect.x, rect.y, rect.right(), rect.bottom()));
    }
    void paintWindowNow() override { (void)m_host.paintWindow(&m_window); }
    void redrawNow(const platform::Rect& rect) override
    {
        invalidRect(rect);
        paintWindowNow();
    }
    Orvantide::IPtr<UDrawPort> newDrawPort() override
    {
        platform::Surface* buffer = m_host.windowBuffer(&m_window);
        if (!buffer || buffer->isEmpty())
            return nullptr;
        return Orvantide::IPtr<UDrawPort>::adopt(new UDrawPort(*buffer));
    }
    void present(const platform::Rect& rect)
    {
        if (!rect.isEmpty())
            m_host.presentWindow(&m_window, URect(rect.x, rect.y, rect.right(), rect.bottom()));
    }

private:
    UViewHost& m_host;
    UView& m_window;
};

// The bar's rectangle in its window's coordinates.
platform::Rect barInWindow(const USeparatorView& bar)
{
    Orvantide::Point origin;
    if (UView* parent = bar.getParent())
        parent->addOffset(origin);
    const URect& frame = bar.getFrame();
    return {frame.left + origin.x, frame.top + origin.y, frame.getWidth(), frame.getHeight()};
}

} // namespace useparatorview_detail

using namespace useparatorview_detail;

USeparatorView::USeparatorView(UView* first, UView* second, uint32_t options, UBitmap* bitmap)
    : m_options(options), m_bitmap(Orvantide::IPtr<UBitmap>::share(bitmap))
{
    setResizeAlways(true);
    if (m_bitmap)
        m_drawRoutine = !(options & kTiledBitmap) ? stretchBarBitmap
                        : (options & kHorizontal) ? tileBarBitmapAlongX
                                                  : tileBarBitmapAlongY;
    if (options & kResetOnDoubleClick)
        setTooltip(translateText("Reset Position with a Double Click"));
    if (!first || !second)
        return;
    m_first.push_back(first);
    m_second.push_back(second);
    const bool horizontal = isHorizontal();
    URect a = first->getFrame();
    URect b = second->getFrame();
    if (options & kSecondMinFromFirst)
        m_secondMin = a.getWidth();
    else if (options & kFirstMinFromSecond)
        m_firstMin = b.getWidth();
    const int32_t thickness = (options & kThin) ? 3 : 5;
    const int32_t half = thickness / 2;

    // Which edges follow the parent; the other view follows all four. The bar keeps its place in
    // the window's stored state.
    const int16_t kAll = 0xf00;
    const auto barFlags = [](int16_t edges) { return static_cast<int16_t>(edges | UView::kStoreState); };
    if (horizontal) {
        if (options & kSecondKeepsSize) {
            second->setAutosizeFlags(0xd00);
            setAutosizeFlags(barFlags(0xd00));
            first->setAutosizeFlags(kAll);
        } else {
            first->setAutosizeFlags(0x700);
            setAutosizeFlags(barFlags(0x700));
            second->setAutosizeFlags(kAll);
        }
    } else {
        if (options & kSecondKeepsSize) {
            second->setAutosizeFlags(0xe00);
            setAutosizeFlags(barFlags(0xe00));
            first->setAutosizeFlags(kAll);
        } else {
            first->setAutosizeFlags(0xb00);
            setAutosizeFlags(barFlags(0xb00));
            second->setAutosizeFlags(kAll);
        }
    }

    int32_t gap = nearEdge(b, horizontal) - farEdge(a, horizontal);
    const int32_t bitmapSize = m_bitmap ? (horizontal ? m_bitmap->getHeight() : m_bitmap->getWidth()) : gap;
    if (bitmapSize != gap) {
        // The bitmap decides the bar's thickness.
        const int32_t difference = bitmapSize - gap;
        if (options & kFirstKeepsFrame)
            nearEdge(b, horizontal) += difference;
        else if (options & kSecondKeepsFrame)
            farEdge(a, horizontal) -= difference;
        else {
            farEdge(a, horizontal) -= difference / 2;
            nearEdge(b, horizontal) += difference - difference / 2;
        }
    } else {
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

void USeparatorView::setFirstMinSize(int32_t size)
{
    if (!(m_options & kFirstMinFromSecond))
        m_firstMin = size;
}

void USeparatorView::setSecondMinSize(int32_t size)
{
    if (!(m_options & kSecondMinFromFirst))
        m_secondMin = size;
}

UView* USeparatorView::getAttachedView(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_attached.size()) ? m_attached[static_cast<size_t>(index)]
                                                                         : nullptr;
}

void USeparatorView::addFirstView(UView* view, bool align)
{
    if (!view)
        return;
    if (align && !m_first.empty()) {
        URect frame = view->getFrame();
        URect lead = m_first.front()->getFrame();
        farEdge(frame, isHorizontal()) = farEdge(lead, isHorizontal());
        setViewFrame(*view, frame, true);
    }
    m_first.push_back(view);
}

void USeparatorView::addSecondView(UView* view, bool align)
{
    if (!view)
        return;
    if (align && !m_second.empty()) {
        URect frame = view->getFrame();
        URect lead = m_second.front()->getFrame();
        nearEdge(frame, isHorizontal()) = nearEdge(lead, isHorizontal());
        setViewFrame(*view, frame, true);
    }
    m_second.push_back(view);
}

void USeparatorView::addAttachedView(UView* view)
{
    if (view)
        m_attached.push_back(view);
}

bool USeparatorView::removeView(UView* view)
{
    for (std::vector<UView*>* list : {&m_first, &m_second, &m_attached}) {
        auto found = std::find(list->begin(), list->end(), view);
        if (found != list->end()) {
            list->erase(found);
            return true;
        }
    }
    return UView::removeView(view);
}

bool USeparatorView::containsView(const UView* view) const
{
    for (const std::vector<UView*>* list : {&m_first, &m_second, &m_attached})
        if (std::find(list->begin(), list->end(), view) != list->end())
            return true;
    return UView::containsView(view);
}

void USeparatorView::setViewFrame(UView& view, const URect& frame, bool redraw)
{
    if (UView* parent = view.getParent())
        (void)parent->setSubviewFrame(&view, frame, redraw);
    else
        (void)view.setFrame(frame, redraw);
}

int32_t USeparatorView::getPosition() const { return isHorizontal() ? getFrame().top : getFrame().left; }

std::vector<USeparatorView*> USeparatorView::linkedSeparators() const
{
    std::vector<USeparatorView*> above;
    UView* parent = getParent();
    if (!(m_options & kLinked) || !isHorizontal() || !parent)
        return above;
    std::vector<USeparatorView*> bars;
    for (UView* view : parent->subviews()) {
        if (!view->isA(kClassName))
            continue;
        auto* bar = static_cast<USeparatorView*>(view);
        if (!bar->isHorizontal())
            continue;
        const int32_t top = bar->getFrame().top;
        auto before = std::find_if(bars.begin(), bars.end(),
                                   [top](const USeparatorView* other) { return other->getFrame().top >= top; });
        bars.insert(before, bar);
    }
    for (USeparatorView* bar : bars) {
        if (bar == this)
            break;
        above.push_back(bar);
    }
    // This bar alone among them: nothing after it was dropped, so nothing is linked.
    if (above.size() == bars.size())
        above.clear();
    return above;
}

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
    const std::vector<USeparatorView*> linked = linkedSeparators();
    if (!linked.empty()) {
        // The bars above move by the same offset: the topmost one's first view shrinks with it.
        const USeparatorView* top = linked.front();
        if (const UView* topFirst = top->getFirstView())
            lower = std::max(lower, getPosition() + top->m_firstMin - sizeAcross(topFirst->getFrame(), horizontal));
    }
    upper = farEdge(b, horizontal) - m_secondMin;
    if (m_options & kSecondMinFromFirst)
        upper = lower + m_secondMin;
    else if (m_options & kFirstMinFromSecond)
        lower = upper - m_firstMin;
}

void USeparatorView::moveOwnViews(int32_t offset, bool redraw)
{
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
    for (UView* view : m_attached) {
        URect frame = view->getFrame();
        if (horizontal)
            frame.offset(0, offset);
        else
            frame.offset(offset, 0);
        setViewFrame(*view, frame, redraw);
    }
}

void USeparatorView::moveBy(int32_t offset, bool redraw)
{
    if (offset == 0)
        return;
    // Views change one after another; the window paints them together when the outermost move ends.
    ++s_moveDepth;
    const bool wasMoving = m_moving;
    m_moving = true;

    std::vector<USeparatorView*> linked;
    if (!s_movingLinked)
        linked = linkedSeparators();
    const auto moveLinked = [&](bool topFirst) {
        if (linked.empty())
            return;
        s_movingLinked = true;
        if (topFirst)
            for (USeparatorView* bar : linked)
                bar->moveBy(offset, redraw);
        else
            for (auto it = linked.rbegin(); it != linked.rend(); ++it)
                (*it)->moveBy(offset, redraw);
        s_movingLinked = false;
    };
    if (offset < 0)
        moveLinked(true);
    moveOwnViews(offset, redraw);
    if (offset > 0)
        moveLinked(false);
    URect bar = getFrame();
    if (isHorizontal())
        bar.offset(0, offset);
    else
        bar.offset(offset, 0);
    setViewFrame(*this, bar, redraw);

    m_moving = wasMoving;
    if (--s_moveDepth > 0 || !redraw)
        return;
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges(nullptr);
    UViewHost* host = UView::host();
    if (UView* window = getWindow(); host && window)
        (void)host->paintWindow(window);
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

void USeparatorView::resetPosition()
{
    if (m_hasInitialPosition)
        moveBy(m_initialPosition - getPosition(), true);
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
    // Settings written for another layout, or edited by hand, must not squeeze a side below its
    // minimum or push the bar out of its parent.
    if (position != getPosition())
        (void)moveTo(static_cast<int32_t>(std::clamp<int64_t>(position, INT32_MIN, INT32_MAX)), true);
    return true;
}

void USeparatorView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    if (m_options & kThin)
        return;
    const platform::Rect whole{0, 0, getWidth(), getHeight()};
    if (m_bitmap && m_drawRoutine) {
        m_drawRoutine(port, *m_bitmap, whole);
        return;
    }
    (void)getScheme().drawElement(port, whole, UScheme::kElementSeparator, nullptr);
}

bool USeparatorView::onMouseDown(platform::Point point)
{
    if (m_options & kFixed)
        return false;
    UViewHost* host = UView::host();
    if ((m_options & kResetOnDoubleClick) && host && host->isDoubleClick()) {
        FMessage reset("Reset Position");
        reset.setObjectArg("Separator", this);
        UView* parent = getParent();
        if (!parent || parent->notify(reset) != 1)
            resetPosition();
        return true;
    }
    UView* window = getWindow();
    if (!host || !window || !getParent())
        return false;
    FMessage begin("Begin Manipulation");
    (void)window->notify(begin);
    m_options |= kDragging;
    dragLoop(point);
    m_options &= ~kDragging;
    FMessage end("End Manipulation");
    (void)window->notify(end);
    return true;
}

void USeparatorView::dragLoop(platform::Point grip)
{
    UViewHost& host = *UView::host();
    UView& window = *getWindow();
    UView& parent = *getParent();
    const bool horizontal = isHorizontal();
    const bool live = (m_options & kLiveDrag) != 0;
    const int32_t gripOffset = horizontal ? grip.y : grip.x;
    int32_t lower = 0;
    int32_t upper = 0;
    getLimits(lower, upper);
    const int32_t start = getPosition();
    // Limits that cannot both hold keep the bar where it is.
    if (upper < lower)
        lower = upper = start;

    SeparatorFeedbackWindow feedbackWindow(host, window);
    UOverlayDrawing feedback;
    feedback.setType(3); // inverted and inverted again: the window's pixels come back as they were
    platform::Rect shown = barInWindow(*this);
    const auto showFeedback = [&](const platform::Rect& rect) {
        if (const Orvantide::IPtr<UDrawPort> port = feedbackWindow.newDrawPort())
            feedback.drawShadedRect(*port, rect);
        feedbackWindow.present(rect);
    };
    const auto hideFeedback = [&]() {
        const platform::Rect area = feedback.area();
        feedback.erase(&feedbackWindow, true);
        feedbackWindow.present(area);
    };
    if (!live)
        showFeedback(shown);

    int32_t last = start;
    while (host.mouseButtons() != 0 && host.trackingStep()) {
        Orvantide::Point mouse;
        (void)parent.getMousePosition(mouse);
        const int32_t wanted = std::clamp((horizontal ? mouse.y : mouse.x) - gripOffset, lower, upper);
        if (wanted == last)
            continue;
        const int32_t step = wanted - last;
        last = wanted;
        if (live) {
            moveBy(step, true);
            continue;
        }
        hideFeedback();
        if (horizontal)
            shown.y += step;
        else
            shown.x += step;
        showFeedback(shown);
    }
    if (!live) {
        hideFeedback();
        if (last != start)
            moveBy(last - start, true);
    }
}

bool USeparatorView::updateCursor(platform::Point point)
{
    (void)point;
    if (m_options & kFixed)
        return false;
    if (UCursor* cursor = UCursor::get(isHorizontal() ? kHorizontalBarCursor : kVerticalBarCursor)) {
        // The cursor cache keeps its own reference.
        setCursor(cursor);
        cursor->releaseReference();
    }
    return true;
}

bool USeparatorView::onMouseLeave(platform::Point point)
{
    (void)point;
    if (!(m_options & kDragging))
        setCursor(nullptr);
    return true;
}

void USeparatorView::resizeSubviews(const URect& oldBounds)
{
    UView::resizeSubviews(oldBounds);
    // The bar's own moves and drags make no corrections, nor does a bar not yet in a parent.
    if ((m_options & kDragging) || m_moving || !getParent())
        return;
    UView* first = getFirstView();
    UView* second = getSecondView();
    if (!first || !second)
        return;
    const bool horizontal = isHorizontal();
    const int32_t sizeA = sizeAcross(first->getFrame(), horizontal);
    const int32_t sizeB = sizeAcross(second->getFrame(), horizontal);
    int32_t offset = 0;
    if (sizeA < m_firstMin) {
        offset = m_firstMin - sizeA;
        if (sizeB - offset < m_secondMin)
            offset = 0;
    } else {
        const std::vector<USeparatorView*> linked = linkedSeparators();
        const UView* topFirst = linked.empty() ? nullptr : linked.front()->getFirstView();
        if (topFirst) {
            const int32_t topSize = sizeAcross(topFirst->getFrame(), horizontal);
            if (topSize < linked.front()->m_firstMin) {
                offset = linked.front()->m_firstMin - topSize;
                if (sizeB - offset < m_secondMin)
                    offset = 0;
            }
        }
    }
    if (sizeB < m_secondMin) {
        offset = sizeB - m_secondMin;
        if (sizeA + offset < m_firstMin)
            offset = 0;
    }
    if (offset != 0)
        moveBy(offset, true);
    if (!(m_options & kThin) && !getBounds().equals(oldBounds))
        invalidate();
}

void USeparatorView::attached(UView* to)
{
    UView::attached(to);
    if (!m_hasInitialPosition) {
        m_initialPosition = getPosition();
        m_hasInitialPosition = true;
    }
}
