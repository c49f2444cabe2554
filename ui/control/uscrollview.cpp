#include "ui/control/uscrollview.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrol.h"
#include "ui/control/uscrollbar.h"
#include "ui/control/uscrollvalue.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UScrollClient, 0)
CM_REGISTER_CLASS(UScrollView, 0)

namespace uscrollview_detail {

constexpr int32_t kMetricScrollBarWidth = 6;
constexpr int32_t kMetricColumnHeaderHeight = 15;
constexpr int32_t kBrushWorkArea = 22;
constexpr int32_t kCursorMoveHand = 5;
constexpr uint32_t kModShift = 0x1;
constexpr uint32_t kModCtrl = 0x4;
constexpr uint32_t kMiddleButton = 0x2;

platform::Rect toPort(const URect& r) { return {r.left, r.top, r.getWidth(), r.getHeight()}; }

// Installed once at start-up, before any window opens; read on the UI thread only.
UScrollView::ScrollBarMaker s_scrollBarMaker = nullptr;

void fill(UDrawPort& port, const URect& r, const UBrush& brush)
{
    if (r.isEmpty())
        return;
    port.setFill(brush);
    port.fillRect(toPort(r));
}

// A view's rectangle in its window's coordinates.
URect toWindow(const UView& view, URect r)
{
    Orvantide::Point origin;
    view.addOffset(origin);
    r.offset(origin.x, origin.y);
    return r;
}

// Moves the pixels of `area` by (mx, my) inside the same area, row by row in place: no copy of the
// whole area is made, which would cost more in fresh pages than the move itself.
void movePixels(platform::Surface& surface, URect area, int32_t mx, int32_t my)
{
    if (!area.intersect(URect(0, 0, surface.width(), surface.height())))
        return;
    URect target = area;
    target.offset(mx, my);
    if (!target.intersect(area))
        return;
    const int32_t width = target.getWidth();
    const int32_t stride = surface.stride();
    uint32_t* pixels = surface.data();
    if (mx == 0 && width == stride) {
        std::memmove(pixels + static_cast<ptrdiff_t>(target.top) * stride, pixels + static_cast<ptrdiff_t>(target.top - my) * stride,
                     static_cast<size_t>(target.getHeight()) * static_cast<size_t>(stride) * sizeof(uint32_t));
        return;
    }
    const auto moveRow = [&](int32_t y) {
        uint32_t* to = pixels + static_cast<ptrdiff_t>(y) * stride + target.left;
        const uint32_t* from = pixels + static_cast<ptrdiff_t>(y - my) * stride + (target.left - mx);
        std::memmove(to, from, static_cast<size_t>(width) * sizeof(uint32_t));
    };
    if (my > 0)
        for (int32_t y = target.bottom - 1; y >= target.top; --y)
            moveRow(y);
    else
        for (int32_t y = target.top; y < target.bottom; ++y)
            moveRow(y);
}

} // namespace uscrollview_detail

// --- UScrollClient

UScrollClient::UScrollClient() : m_background(UScheme::currentScheme().getBrush(uscrollview_detail::kBrushWorkArea)) {}

UScrollClient::UScrollClient(const URect& frame)
    : UView(frame, nullptr), m_background(UScheme::currentScheme().getBrush(uscrollview_detail::kBrushWorkArea))
{
    setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
}

UScrollView* UScrollClient::scrollView() const
{
    return castTo<UScrollView>(getParent());
}

void UScrollClient::draw(UDrawPort& port, const platform::Rect& update)
{
    UScrollView* owner = scrollView();
    const uint64_t options = owner ? owner->getOptions() : 0;
    const URect area(update.x, update.y, update.x + update.width, update.y + update.height);
    if (options & UScrollView::kBackgroundAroundContent) {
        const URect all = getSizeRect();
        UView* content = owner ? owner->getContentView() : nullptr;
        if (!content) {
            uscrollview_detail::fill(port, all, m_background);
            return;
        }
        const URect& c = content->getFrame();
        for (URect strip : {URect(all.left, all.top, c.left, all.bottom), URect(c.right, all.top, all.right, all.bottom),
                            URect(c.left, all.top, c.right, c.top), URect(c.left, c.bottom, c.right, all.bottom)}) {
            if (strip.intersect(area))
                uscrollview_detail::fill(port, strip, m_background);
        }
        return;
    }
    if (!(options & UScrollView::kNoBackground))
        uscrollview_detail::fill(port, area, m_background);
}

void UScrollClient::resizeSubviews(const URect& oldBounds)
{
    if (UView* content = getFirstSubview()) {
        FMessage message("UpdateSize");
        (void)content->notify(message);
    }
    UView::resizeSubviews(oldBounds);
}

bool UScrollClient::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    const bool done = UView::setSubviewFrame(subview, frame, redraw);
    if (UScrollView* owner = scrollView())
        owner->updateScrollBars();
    return done;
}

int32_t UScrollClient::notify(FMessage& message)
{
    if (message.hasName("ContextMenu"))
        if (UView* content = getFirstSubview())
            return content->notify(message);
    return 0;
}

// --- UScrollView

UScrollView::UScrollView() = default;

UScrollView::UScrollView(const URect& frame, uint64_t options, UView* content, int32_t headerHeight)
    : UView(frame, nullptr), m_options(options)
{
    m_headerHeight = headerHeight == -1 ? UScheme::defaultScheme().getMetric(uscrollview_detail::kMetricColumnHeaderHeight)
                                        : headerHeight;
    init(content);
}

UScrollView::UScrollView(const UScrollView& other)
    : UView(other), m_options(other.m_options), m_headerHeight(other.m_headerHeight), m_barInsets(other.m_barInsets),
      m_hStep(other.m_hStep), m_vStep(other.m_vStep), m_hWheel(other.m_hWheel), m_vWheel(other.m_vWheel)
{
    // The copy gets a clip view, values and bars of its own; the content stays with the original.
    init(nullptr);
}

UScrollView::~UScrollView()
{
    for (UValue** slot : {&m_hValue, &m_vValue})
        if (*slot) {
            (*slot)->removeDependent(this);
            (*slot)->releaseReference();
            *slot = nullptr;
        }
}

void UScrollView::init(UView* content)
{
    updateBounds();
    m_clip = new UScrollClient(getClipRect());
    if (content) {
        m_content = content;
        (void)m_clip->addView(content);
    }
    (void)addView(m_clip);
    m_hValue = new UScrollValue;
    m_vValue = new UScrollValue;
    m_hValue->addDependent(this);
    m_vValue->addDependent(this);
    // Scrolling follows the position at once, not at the next pass of the message loop.
    m_hValue->setFlagBit12(true);
    m_vValue->setFlagBit12(true);
    if (m_options & kHorizontalBar)
        createBar(false);
    if (m_options & kVerticalBar)
        createBar(true);
    updateScrollBars();
}

void UScrollView::updateBounds()
{
    const int32_t b = (m_options & kSunkenFrame) ? 2 : (m_options & kEtchedFrame) ? 1 : 0;
    const URect& f = getFrame();
    setContent(URect(b, b, std::max(b, f.getWidth() - b), std::max(b, f.getHeight() - b)));
}

int32_t UScrollView::getVisibleWidth() const { return m_clip ? m_clip->getFrame().getWidth() : 0; }

int32_t UScrollView::getVisibleHeight() const { return m_clip ? m_clip->getFrame().getHeight() : 0; }

URect UScrollView::getClipRect() const
{
    const int32_t m = getScheme().getMetric(uscrollview_detail::kMetricScrollBarWidth);
    URect r(0, (m_options & kHeader) ? m_headerHeight : 0, getWidth(), getHeight());
    if (m_options & kHorizontalBar)
        r.bottom -= m;
    if (m_options & kVerticalBar)
        r.right -= m;
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

bool UScrollView::computeGripOverlap() const
{
    auto* window = castTo<UWindow>(getWindow());
    if (!window || !(window->getWindowFlags() & UWindow::kStyleSizeGrip))
        return false;
    const int32_t m = getScheme().getMetric(uscrollview_detail::kMetricScrollBarWidth);
    Orvantide::Point corner;
    addOffset(corner);
    const URect& bounds = getBounds();
    corner.x += getFrame().getWidth() - bounds.left;
    corner.y += getFrame().getHeight() - bounds.top;
    return window->getWidth() - corner.x < m && window->getHeight() - corner.y < m;
}

URect UScrollView::getHorizontalBarRect() const
{
    const int32_t m = getScheme().getMetric(uscrollview_detail::kMetricScrollBarWidth);
    m_gripOverlap = computeGripOverlap();
    URect r(0, getHeight() - m, getWidth(), getHeight());
    if ((m_options & kVerticalBar) || m_gripOverlap != ((m_options & kVerticalBar) != 0))
        r.right -= m;
    if (m_barInsets.right > 0)
        r.right -= m_barInsets.right;
    if (m_barInsets.left > 0)
        r.left += m_barInsets.left;
    return r;
}

URect UScrollView::getVerticalBarRect() const
{
    const int32_t m = getScheme().getMetric(uscrollview_detail::kMetricScrollBarWidth);
    URect r((m_options & kVerticalBar) ? getWidth() - m : getWidth(), (m_options & kHeader) ? m_headerHeight : 0,
            getWidth(), getHeight());
    if ((m_options & kHorizontalBar) || m_gripOverlap)
        r.bottom -= m;
    if (m_barInsets.bottom > 0)
        r.bottom -= m_barInsets.bottom;
    if (m_barInsets.top > 0)
        r.top += m_barInsets.top;
    return r;
}

void UScrollView::setScrollBarMaker(ScrollBarMaker maker) { uscrollview_detail::s_scrollBarMaker = maker; }

UControl* UScrollView::makeSchemeScrollBar(const URect& frame, bool vertical, UValue* value, const UScheme& scheme)
{
    if (uscrollview_detail::s_scrollBarMaker)
        if (UControl* bar = uscrollview_detail::s_scrollBarMaker(frame, vertical, value, scheme))
            return bar;
    return new UScrollBar(frame, vertical, value);
}

UControl* UScrollView::createScrollBar(const URect& frame, bool vertical, UValue* value)
{
    return makeSchemeScrollBar(frame, vertical, value, getScheme());
}

void UScrollView::createBar(bool vertical)
{
    UValue* value = vertical ? m_vValue : m_hValue;
    value->setMax(10);
    URect r = vertical ? getVerticalBarRect() : getHorizontalBarRect();
    UControl* bar = createScrollBar(r, vertical, value);
    if (!bar)
        return;
    bar->setAutosizeFlags(static_cast<int16_t>(vertical ? 0xE00 : 0xD00));
    (void)addView(bar);
    (vertical ? m_vBar : m_hBar) = bar;
    if (m_options & kAccessories)
        placeAccessories(vertical, r);
}

void UScrollView::removeBar(bool vertical)
{
    UControl*& bar = vertical ? m_vBar : m_hBar;
    UValue* value = vertical ? m_vValue : m_hValue;
    value->setValue(0);
    if (m_content) {
        URect f = m_content->getFrame();
        if (vertical)
            f.offset(0, -f.top);
        else
            f.offset(-f.left, 0);
        (void)m_content->setFrame(f, false);
    }
    (vertical ? m_lastVPixel : m_lastHPixel) = 0;
    if (removeView(bar))
        bar->releaseReference();
    bar = nullptr;
}

void UScrollView::frameBar(bool vertical)
{
    UControl* bar = vertical ? m_vBar : m_hBar;
    if (!bar)
        return;
    URect r = vertical ? getVerticalBarRect() : getHorizontalBarRect();
    if (m_options & kAccessories)
        placeAccessories(vertical, r);
    (void)bar->setFrame(r, true);
}

void UScrollView::placeAccessories(bool vertical, URect& bar)
{
    const int32_t length = vertical ? bar.getHeight() : bar.getWidth();
    const bool room = length >= kMinBarWithAccessories;
    const int32_t before = vertical ? m_barInsets.top : m_barInsets.left;
    const int32_t after = vertical ? m_barInsets.bottom : m_barInsets.right;
    for (UView* view : std::vector<UView*>(subviews())) {
        if (view == m_clip || view == m_hBar || view == m_vBar || view == m_header)
            continue;
        // An accessory belongs beside the bar along which it lies.
        const URect& f = view->getFrame();
        const bool besideThis = vertical ? f.left >= bar.left - 1 : f.top >= bar.top - 1;
        if (!besideThis)
            continue;
        const bool leading = vertical ? f.top < bar.top : f.left < bar.left;
        const int32_t width = leading ? before : after;
        if (width <= 0)
            continue;
        URect place = vertical ? (leading ? URect(bar.left, bar.top - width, bar.right, bar.top)
                                          : URect(bar.left, bar.bottom, bar.right, bar.bottom + width))
                               : (leading ? URect(bar.left - width, bar.top, bar.left, bar.bottom)
                                          : URect(bar.right, bar.top, bar.right + width, bar.bottom));
        (void)view->setFrame(place, true);
        view->setVisible(room);
    }
    if (!room) {
        if (before > 0)
            (vertical ? bar.top : bar.left) -= before;
        if (after > 0)
            (vertical ? bar.bottom : bar.right) += after;
    }
}

void UScrollView::frameClip()
{
    if (m_clip)
        (void)m_clip->setFrame(getClipRect(), true);
}

void UScrollView::setContentView(UView* view)
{
    if (!m_clip || view == m_content)
        return;
    if (m_content && m_clip->removeView(m_content))
        m_content->releaseReference();
    m_content = view;
    m_lastHPixel = 0;
    m_lastVPixel = 0;
    if (view)
        (void)m_clip->addView(view);
    updateScrollBars();
}

bool UScrollView::setHeaderView(UView* view)
{
    if (!(m_options & kHeader))
        return false;
    if (m_header && removeView(m_header))
        m_header->releaseReference();
    m_header = view;
    if (view)
        (void)addView(view);
    return true;
}

void UScrollView::setHeaderHeight(int32_t height)
{
    m_headerHeight = height;
    frameClip();
    updateScrollBars();
    frameBar(true);
}

void UScrollView::replaceValue(UValue*& slot, UValue* value)
{
    if (slot == value || !value)
        return;
    if (slot) {
        slot->removeDependent(this);
        slot->releaseReference();
    }
    slot = value;
    value->addReference();
    value->addDependent(this);
    UControl* bar = &slot == &m_hValue ? m_hBar : m_vBar;
    if (bar)
        bar->setValueObject(value);
    updateScrollBars();
}

void UScrollView::setHorizontalValue(UValue* value) { replaceValue(m_hValue, value); }

void UScrollView::setVerticalValue(UValue* value) { replaceValue(m_vValue, value); }

void UScrollView::setHorizontalPosition(int32_t position)
{
    if (m_hValue)
        m_hValue->setValue(position);
}

void UScrollView::setVerticalPosition(int32_t position)
{
    if (m_vValue)
        m_vValue->setValue(position);
}

int32_t UScrollView::getHorizontalPosition() const { return m_hValue ? m_hValue->getValue() : 0; }

int32_t UScrollView::getVerticalPosition() const { return m_vValue ? m_vValue->getValue() : 0; }

bool UScrollView::scrollByPage(int32_t direction)
{
    if (direction != 1 && direction != -1 && direction != 2 && direction != -2)
        return false;
    auto* value = castTo<UScrollValue>(std::abs(direction) == 1 ? m_hValue : m_vValue);
    if (!value)
        return false;
    value->setValue(value->getValue() + (direction > 0 ? value->getPageStep() : -value->getPageStep()));
    return true;
}

bool UScrollView::scrollByLine(int32_t direction)
{
    if (direction != 1 && direction != -1 && direction != 2 && direction != -2)
        return false;
    auto* value = castTo<UScrollValue>(std::abs(direction) == 1 ? m_hValue : m_vValue);
    if (!value)
        return false;
    value->setValue(value->getValue() + (direction > 0 ? value->getLineStep() : -value->getLineStep()));
    return true;
}

void UScrollView::setScrollSteps(int32_t h, int32_t v)
{
    m_hStep = h;
    m_vStep = v;
    updateScrollBars();
}

void UScrollView::setWheelDistances(int32_t h, int32_t v)
{
    m_hWheel = h;
    m_vWheel = v;
}

void UScrollView::setHorizontalBarInsets(int32_t left, int32_t right)
{
    if (left >= -1)
        m_barInsets.left = left;
    if (right >= -1)
        m_barInsets.right = right;
    frameBar(false);
    updateScrollBars();
}

void UScrollView::setVerticalBarInsets(int32_t top, int32_t bottom)
{
    if (top >= -1)
        m_barInsets.top = top;
    if (bottom >= -1)
        m_barInsets.bottom = bottom;
    frameBar(true);
    updateScrollBars();
}

bool UScrollView::addOptions(uint64_t flags)
{
    m_options |= flags;
    bool created = false;
    if ((flags & kHorizontalBar) && !m_hBar) {
        createBar(false);
        frameBar(true);
        created = true;
    }
    if ((flags & kVerticalBar) && !m_vBar) {
        createBar(true);
        frameBar(false);
        created = true;
    }
    if (created) {
        frameClip();
        updateScrollValues();
    }
    if (flags == kAccessories) {
        frameBar(false);
        frameBar(true);
    }
    return created;
}

bool UScrollView::removeOptions(uint64_t flags)
{
    m_options &= ~flags;
    bool removed = false;
    if ((flags & kHorizontalBar) && m_hBar) {
        removeBar(false);
        frameBar(true);
        removed = true;
    }
    if ((flags & kVerticalBar) && m_vBar) {
        removeBar(true);
        frameBar(false);
        removed = true;
    }
    if (removed) {
        frameClip();
        if (m_content && m_clip) {
            URect f = m_content->getFrame();
            const int32_t w = m_clip->getFrame().getWidth();
            const int32_t h = m_clip->getFrame().getHeight();
            if (f.getWidth() < w)
                f.right = f.left + w;
            if (f.getHeight() < h)
                f.bottom = f.top + h;
            (void)m_content->setFrame(f, false);
        }
        updateScrollValues();
    }
    return removed;
}

void UScrollView::setBackground(const UBrush& brush)
{
    if (m_clip)
        m_clip->setBackground(brush);
}

UBrush UScrollView::getBackground() const { return m_clip ? m_clip->getViewColor() : getViewColor(); }

bool UScrollView::contentContainsPoint(const Orvantide::Point& point) const
{
    if (!m_content || !m_clip)
        return false;
    Orvantide::Point p = point;
    m_clip->parentToLocal(p);
    m_content->parentToLocal(p);
    return m_content->containsPoint(p);
}

void UScrollView::updateScrollValues()
{
    if (!m_clip || !m_content)
        return;
    for (bool vertical : {false, true}) {
        UValue* value = vertical ? m_vValue : m_hValue;
        if (!value || (m_options & (vertical ? kOwnerVerticalRange : kOwnerHorizontalRange)))
            continue;
        int32_t visible = vertical ? m_clip->getFrame().getHeight() : m_clip->getFrame().getWidth();
        int32_t total = vertical ? m_content->getFrame().getHeight() : m_content->getFrame().getWidth();
        const int32_t step = vertical ? m_vStep : m_hStep;
        if (step > 0) {
            visible /= step;
            total = static_cast<int32_t>((static_cast<int64_t>(total) + step - 1) / step);
        }
        visible = std::max(visible, 1);
        total = std::max(total, 1);
        const int32_t shown = std::min(visible, total);
        if (auto* scroll = castTo<UScrollValue>(value)) {
            scroll->setLineStep(step > 0 ? 1 : visible / 5);
            scroll->setPageStep(visible - visible / 10);
            scroll->setVisible(shown);
        }
        value->setMax(total - shown);
    }
}

void UScrollView::updateScrollBars()
{
    if (!m_content || !m_clip)
        return;
    bool changedBars = false;
    const URect& clip = m_clip->getFrame();
    const URect& content = m_content->getFrame();
    if (m_options & kAutoHorizontalBar) {
        if (!m_hBar && content.getWidth() - clip.getWidth() > 16)
            changedBars |= addOptions(kHorizontalBar);
        else if (m_hBar && clip.getWidth() >= content.getWidth())
            changedBars |= removeOptions(kHorizontalBar);
    }
    if (m_options & kAutoVerticalBar) {
        const URect& c = m_clip->getFrame();
        const URect& v = m_content->getFrame();
        if (!m_vBar && v.getHeight() - c.getHeight() > 16)
            changedBars |= addOptions(kVerticalBar);
        else if (m_vBar && c.getHeight() >= v.getHeight())
            changedBars |= removeOptions(kVerticalBar);
    }
    if (!changedBars)
        updateScrollValues();
}

void UScrollView::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (!m_content || (sender != m_hValue && sender != m_vValue))
        return;
    int32_t dx = 0;
    int32_t dy = 0;
    for (bool vertical : {false, true}) {
        UValue* value = vertical ? m_vValue : m_hValue;
        if (!value)
            continue;
        const int32_t step = vertical ? m_vStep : m_hStep;
        const int64_t pixel64 = step > 0 ? static_cast<int64_t>(value->getValue()) * step : value->getValue();
        const int32_t pixel = static_cast<int32_t>(std::clamp<int64_t>(pixel64, INT32_MIN / 2, INT32_MAX / 2));
        int32_t& last = vertical ? m_lastVPixel : m_lastHPixel;
        if (pixel == last && pixel == -(vertical ? m_content->getFrame().top : m_content->getFrame().left))
            continue;
        last = pixel;
        (vertical ? dy : dx) = pixel + (vertical ? m_content->getFrame().top : m_content->getFrame().left);
    }
    if (dx == 0 && dy == 0)
        return;
    if (dx != 0 && m_header && (m_options & kHeaderScrolls)) {
        URect f = m_header->getFrame();
        f.offset(-dx, 0);
        (void)m_header->setFrame(f, false);
        m_header->invalidate();
    }
    URect f = m_content->getFrame();
    f.offset(-dx, -dy);
    (void)m_content->setFrame(f, false);
    if (!isShown() || !getWindow())
        return;
    // Every window here paints its whole back buffer when it paints at all, so the pixels are moved
    // in that buffer whenever the window system offers it, deferred or not; a full paint later
    // draws the same picture.
    if (m_options & kNeverCopy) {
        m_clip->invalidate();
        return;
    }
    scrollPixels(dx, dy);
}

void UScrollView::scrollPixels(int32_t dx, int32_t dy)
{
    URect visible;
    if (!m_clip->getVisibleRect(visible))
        return;
    URect shifted = visible;
    shifted.offset(-dx, -dy);
    URect kept = visible;
    UView* window = getWindow();
    UViewHost* host = UView::host();
    platform::Surface* buffer = host ? host->windowBuffer(window) : nullptr;
    if (buffer && buffer->isEmpty())
        buffer = nullptr;
    if (!kept.intersect(shifted)) {
        ++m_fullRedraws;
        if ((m_options & kNoBackground) || !buffer) {
            m_clip->invalidate();
            return;
        }
        (void)paintClipArea(visible);
        host->presentWindow(window, uscrollview_detail::toWindow(*m_clip, visible));
        return;
    }
    if (!buffer) {
        m_clip->invalidate();
        return;
    }
    ++m_copyScrolls;
    uscrollview_detail::movePixels(*buffer, uscrollview_detail::toWindow(*m_clip, visible), -dx, -dy);
    // What the copy could not fill: a strip along each axis that moved.
    if (dy != 0) {
        URect strip = visible;
        if (dy > 0)
            strip.top = kept.bottom;
        else
            strip.bottom = kept.top;
        (void)paintClipArea(strip);
    }
    if (dx != 0) {
        // Beside what was kept; the rows the vertical strip covered are done already.
        URect strip = kept;
        if (dx > 0) {
            strip.left = kept.right;
            strip.right = visible.right;
        } else {
            strip.right = kept.left;
            strip.left = visible.left;
        }
        (void)paintClipArea(strip);
    }
    host->presentWindowScrolled(window, uscrollview_detail::toWindow(*m_clip, visible), -dx, -dy);
}

bool UScrollView::paintClipArea(const URect& area) { return paintViewNow(*m_clip, area); }

bool UScrollView::paintViewNow(UView& view, const URect& area, bool present)
{
    if (area.isEmpty())
        return true;
    UView* window = view.getWindow();
    UViewHost* host = UView::host();
    platform::Surface* buffer = host && window ? host->windowBuffer(window) : nullptr;
    if (!buffer || buffer->isEmpty())
        return false;
    URect visible;
    if (!view.getVisibleRect(visible) || !visible.intersect(area))
        return true;
    UDrawPort port(*buffer);
    Orvantide::Point origin;
    view.addOffset(origin);
    port.setOrigin({origin.x, origin.y});
    port.setClip(uscrollview_detail::toPort(uscrollview_detail::toWindow(view, visible)));
    view.drawTree(port, uscrollview_detail::toPort(visible));
    if (present)
        host->presentWindow(window, uscrollview_detail::toWindow(view, visible));
    return true;
}

int32_t UScrollView::notify(FMessage& message)
{
    if (message.hasName("Wheel")) {
        const uint32_t mods = UControl::currentModifiers();
        bool horizontal = (mods & (uscrollview_detail::kModShift | uscrollview_detail::kModCtrl)) != 0 ||
                          (m_options & kWheelHorizontal) != 0 || message.getInt64Arg("Axis") == 2;
        if (!m_vValue)
            horizontal = true;
        const int64_t distance = message.getInt64Arg("Distance");
        // Only a step above 0 divides: the unset steps are -1 and would turn the direction round.
        if (horizontal) {
            if (!m_hValue)
                return 1;
            int64_t c = 0;
            if (m_hWheel > 0)
                c = m_hStep > 0 ? m_hWheel / m_hStep : m_hWheel;
            else
                c = -(static_cast<int64_t>(getVisibleWidth()) / (m_hStep > 0 ? m_hStep : 1) / 5);
            const int64_t next = m_hValue->getValue() - c * distance;
            m_hValue->getInterface()->setValue(static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
        } else {
            int64_t c = 0;
            if (m_vWheel > 0)
                c = m_vStep > 0 ? m_vWheel / m_vStep : m_vWheel;
            else
                c = static_cast<int64_t>(getVisibleHeight()) / (m_vStep > 0 ? m_vStep : 1) / 5;
            const int64_t next = m_vValue->getValue() - c * distance;
            m_vValue->getInterface()->setValue(static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
        }
        return 1;
    }
    if (message.hasName("ContextMenu"))
        return 0;
    return m_content ? m_content->notify(message) : 0;
}

void UScrollView::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    const platform::Rect all{0, 0, getFrame().getWidth(), getFrame().getHeight()};
    if (m_options & kSunkenFrame)
        getScheme().drawSunkenFrame(port, all, (m_hBar && m_vBar) || m_gripOverlap);
    else if (m_options & kEtchedFrame)
        getScheme().drawTitledBox(port, all, nullptr);
}

bool UScrollView::onMouseDown(platform::Point point)
{
    UViewHost* host = UView::host();
    if (!host || !(host->lastButtons() & uscrollview_detail::kMiddleButton))
        return UView::onMouseDown(point);
    UView* window = getWindow();
    if (!window)
        return false;
    FMessage willScroll("WillScroll");
    (void)window->notify(willScroll);
    Orvantide::Point press;
    getMousePosition(press);
    const int32_t startH = getHorizontalPosition();
    const int32_t startV = getVerticalPosition();
    const auto hand = Orvantide::IPtr<UCursor>::adopt(UCursor::get(uscrollview_detail::kCursorMoveHand));
    setCursor(hand.get());
    Orvantide::Point last = press;
    for (;;) {
        Orvantide::Point now;
        getMousePosition(now);
        if (now.x != last.x || now.y != last.y) {
            last = now;
            if (m_vValue)
                m_vValue->getInterface()->setValue(startV + press.y - now.y);
            if (m_hValue)
                m_hValue->getInterface()->setValue(startH + press.x - now.x);
        }
        if (host->mouseButtons() == 0 || !host->trackingStep())
            break;
    }
    setCursor(nullptr);
    FMessage done("ScrollDone");
    (void)window->notify(done);
    return true;
}

void UScrollView::resizeSubviews(const URect& oldBounds)
{
    UView::resizeSubviews(oldBounds);
    updateScrollBars();
    frameBar(false);
    frameBar(true);
    if (m_hBar && m_vBar && getWindow()) {
        const int32_t m = getScheme().getMetric(uscrollview_detail::kMetricScrollBarWidth);
        (void)invalidRect(URect(getWidth() - m, getHeight() - m, getWidth(), getHeight()));
    }
}

bool UScrollView::getScrollAxis(bool vertical, UValue*& value, int32_t& step) const
{
    value = vertical ? m_vValue : m_hValue;
    step = vertical ? m_vStep : m_hStep;
    return value != nullptr;
}

bool UScrollView::limitScrollStep(bool vertical, int32_t distance, int32_t& target)
{
    auto* value = castTo<UScrollValue>(vertical ? m_vValue : m_hValue);
    if (!value || !value->getMapper())
        return true;
    if (!value->mayAutoScroll(std::clamp(static_cast<float>(distance) / 50.0f, 0.0f, 1.0f)))
        return false;
    target = value->getMapper()->map(target, target > value->getValue() ? IScrollPositionMapper::kNext
                                                                         : IScrollPositionMapper::kPrevious);
    return true;
}
