#include "ui/composite/ubitmapscrollbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "files/image/ubitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/uskinbitmap.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UBitmapScrollBar, 0)

namespace ubitmapscrollbar_detail {

platform::Rect toPort(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

int32_t sizeOf(const UBitmapCollection* bitmaps, int32_t index, bool width)
{
    UBitmap* bitmap = bitmaps && index < bitmaps->count() ? bitmaps->at(index) : nullptr;
    if (!bitmap)
        return 0;
    return width ? bitmap->getWidth() : bitmap->getHeight();
}

// The frame cut to the arrow bitmap's thickness.
URect fitFrame(URect frame, const UBitmapCollection* bitmaps, uint32_t style)
{
    if (style & UBitmapScrollBar::kVertical) {
        const int32_t thickness = sizeOf(bitmaps, 0, true);
        if (thickness > 0 && thickness < frame.getWidth())
            frame.right = frame.left + thickness;
    } else {
        const int32_t thickness = sizeOf(bitmaps, 6, false);
        if (thickness > 0 && thickness < frame.getHeight())
            frame.bottom = frame.top + thickness;
    }
    return frame;
}

UScrollValue* asScrollValue(UValue* value)
{
    return value && value->isA("UScrollValue") ? static_cast<UScrollValue*>(value) : nullptr;
}

constexpr int32_t kMetricScrollBarWidth = 6;
constexpr int32_t kDescriptionMinThumbMiddle = 2;
constexpr int32_t kDrawMode = 4;

// The skin's collection of that name: the skin description's, else the loaded skin document's;
// null without either. `followsSkin` tells whether a skin collection of the name will find it
// again after a skin change.
UBitmapCollection* skinCollection(const char* name, bool* followsSkin = nullptr)
{
    if (followsSkin)
        *followsSkin = false;
    UIWizard* manager = UIWizard::instance();
    if (!manager || !name || !*name)
        return nullptr;
    if (USkinDescription* skin = manager->getDescription())
        if (UBitmapCollection* found = skin->getBitmapCollection(name)) {
            if (followsSkin)
                *followsSkin = true;
            return found;
        }
    UIDescription* document = manager->findDocument();
    return document ? document->getCollection(name) : nullptr;
}

bool installSchemeBar()
{
    UScrollView::setScrollBarMaker(&UBitmapScrollBar::makeSchemeBar);
    return true;
}

const FInitializer s_schemeBarInitializer(&installSchemeBar, "UBitmapScrollBar");

} // namespace ubitmapscrollbar_detail

bool UBitmapScrollBar::isUsableCollection(const UBitmapCollection* bitmaps)
{
    return bitmaps && bitmaps->count() >= kMinBitmaps;
}

UControl* UBitmapScrollBar::makeSchemeBar(const URect& frame, bool vertical, UValue* value, const UScheme& scheme)
{
    using namespace ubitmapscrollbar_detail;
    bool followsSkin = false;
    UBitmapCollection* found = skinCollection(kSchemeCollection, &followsSkin);
    if (!isUsableCollection(found))
        return nullptr;
    const uint32_t style = vertical ? uint32_t(kVertical) : 0u;
    const int32_t minThumbMiddle = scheme.getMetric(kMetricScrollBarWidth);
    if (!followsSkin)
        return new UBitmapScrollBar(frame, found, style, value, true, minThumbMiddle, kDrawMode);
    // A skin collection of the static name, so that the bar follows later skin changes.
    auto bitmaps = Orvantide::IPtr<USkinBitmapCollection>::adopt(new USkinBitmapCollection(kSchemeCollection));
    bitmaps->skinChanged();
    return new UBitmapScrollBar(frame, bitmaps.get(), style, value, true, minThumbMiddle, kDrawMode);
}

UControl* UBitmapScrollBar::makeDescriptionBar(const URect& frame, const char* collection, uint32_t style, UValue* value,
                                               const UScheme& scheme)
{
    using namespace ubitmapscrollbar_detail;
    UBitmapCollection* bitmaps = skinCollection(collection);
    if (isUsableCollection(bitmaps))
        return new UBitmapScrollBar(frame, bitmaps, style, value, true, kDescriptionMinThumbMiddle, kDrawMode);
    return UScrollView::makeSchemeScrollBar(frame, (style & kVertical) != 0, value, scheme);
}

UBitmapScrollBar::UBitmapScrollBar() = default;

UBitmapScrollBar::UBitmapScrollBar(const URect& frame, UBitmapCollection* bitmaps, uint32_t style, UValue* value,
                                   bool stretch, int32_t minThumbMiddle, int32_t drawMode)
    : UControl(ubitmapscrollbar_detail::fitFrame(frame, bitmaps, style), nullptr, value),
      m_tileBitmaps(!stretch),
      m_minThumbMiddle(minThumbMiddle),
      m_drawMode(drawMode),
      m_bitmaps(bitmaps)
{
    using namespace ubitmapscrollbar_detail;
    if (!value) {
        auto own = Orvantide::IPtr<UScrollValue>::adopt(new UScrollValue);
        setValueObject(own.get());
    }
    if (m_bitmaps)
        m_bitmaps->addReference();
    // End caps read bitmaps 12 to 15: only a full collection has them.
    m_style = style & ~uint32_t(kEndCaps);
    if (m_bitmaps && m_bitmaps->count() >= kCapBitmaps)
        m_style |= kEndCaps;
    m_vertical = (m_style & kVertical) != 0;
    m_range = 1;
    const URect& f = getFrame();
    int32_t length = 0;
    if (m_vertical) {
        m_thickness = static_cast<int16_t>(sizeOf(m_bitmaps, 0, true));
        m_arrowSize = (m_style & kNoArrows) ? 0 : static_cast<int16_t>(sizeOf(m_bitmaps, 0, false) / 2);
        length = f.getHeight();
    } else {
        m_thickness = static_cast<int16_t>(sizeOf(m_bitmaps, 6, false));
        m_arrowSize = (m_style & kNoArrows) ? 0 : static_cast<int16_t>(sizeOf(m_bitmaps, 6, true) / 2);
        length = f.getWidth();
    }
    m_trackLength = length - 2 * m_arrowSize;
    if (m_trackLength == 0)
        m_trackLength = 1;
    const int64_t span = static_cast<int64_t>(getMax()) - getMin();
    m_lineStep = static_cast<int32_t>(std::max<int64_t>(1, m_trackLength > 0 ? span / m_trackLength : 1));
    m_pageStep = 5 * m_lineStep;
    updateBounds();
}

// The collection is shared with a reference of the copy's own, so each bar releases only its own.
UBitmapScrollBar::UBitmapScrollBar(const UBitmapScrollBar& other)
    : UControl(other),
      m_tileBitmaps(other.m_tileBitmaps),
      m_noThumb(other.m_noThumb),
      m_collapsed(other.m_collapsed),
      m_vertical(other.m_vertical),
      m_trackLength(other.m_trackLength),
      m_minThumbMiddle(other.m_minThumbMiddle),
      m_drawMode(other.m_drawMode),
      m_pressedPart(other.m_pressedPart),
      m_bitmaps(other.m_bitmaps),
      m_range(other.m_range),
      m_lineStep(other.m_lineStep),
      m_pageStep(other.m_pageStep),
      m_thumbLength(other.m_thumbLength),
      m_arrowSize(other.m_arrowSize),
      m_thickness(other.m_thickness),
      m_style(other.m_style)
{
    if (m_bitmaps)
        m_bitmaps->addReference();
}

UBitmapScrollBar::~UBitmapScrollBar()
{
    if (m_bitmaps)
        m_bitmaps->releaseReference();
}

UBitmap* UBitmapScrollBar::bitmapAt(int32_t index) const
{
    return m_bitmaps && index < m_bitmaps->count() ? m_bitmaps->at(index) : nullptr;
}

int32_t UBitmapScrollBar::bitmapWidth(int32_t index) const
{
    return ubitmapscrollbar_detail::sizeOf(m_bitmaps, index, true);
}

int32_t UBitmapScrollBar::bitmapHeight(int32_t index) const
{
    return ubitmapscrollbar_detail::sizeOf(m_bitmaps, index, false);
}

int32_t UBitmapScrollBar::getRange() const
{
    const int64_t span = static_cast<int64_t>(getMax()) - getMin();
    return static_cast<int32_t>(std::clamp<int64_t>(span, 0, std::numeric_limits<int32_t>::max()));
}

URect UBitmapScrollBar::computeThumb()
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    URect thumb(0, 0, w, h);
    m_range = getRange();
    const UScrollValue* scroll = ubitmapscrollbar_detail::asScrollValue(getValueObject());
    const int64_t visible = scroll ? scroll->getVisible() : 1;
    if (m_range == 0)
        m_thumbLength = m_trackLength;
    else if (visible + m_range <= 0)
        m_thumbLength = 0;
    else
        m_thumbLength = static_cast<int32_t>(visible * m_trackLength / (visible + m_range));
    // The caps' heights serve for horizontal bars too.
    const int32_t least = bitmapHeight(4) + m_minThumbMiddle + bitmapHeight(5);
    if (least >= m_thumbLength)
        m_thumbLength = least;
    if (m_trackLength - m_thumbLength < 1 || m_range < 1) {
        m_thumbLength = m_trackLength + (m_trackLength & 1);
        m_noThumb = true;
        return thumb;
    }
    m_noThumb = false;
    const double offset = static_cast<double>(static_cast<int64_t>(getValue()) - getMin()) *
                          (m_trackLength - m_thumbLength) / m_range;
    const int32_t start = static_cast<int32_t>(offset + m_arrowSize + 0.5);
    if (m_vertical) {
        thumb.top = start;
        thumb.bottom = start + m_thumbLength;
    } else {
        thumb.left = start;
        thumb.right = start + m_thumbLength;
    }
    return thumb;
}

URect UBitmapScrollBar::getArrowRect(bool first) const
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    const int32_t length = m_vertical ? h : w;
    if (length - 2 * m_arrowSize <= 0) {
        if (m_vertical)
            return first ? URect(0, 0, w, h / 2) : URect(0, h / 2, w, h);
        return first ? URect(0, 0, w / 2, h) : URect(w / 2, 0, w, h);
    }
    if (m_vertical)
        return first ? URect(0, 0, w, m_arrowSize) : URect(0, h - m_arrowSize, w, h);
    return first ? URect(0, 0, m_arrowSize, h) : URect(w - m_arrowSize, 0, w, h);
}

void UBitmapScrollBar::fillWith(UDrawPort& port, int32_t index, const URect& rect)
{
    using ubitmapscrollbar_detail::toPort;
    UBitmap* bitmap = bitmapAt(index);
    if (!bitmap || rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    (void)m_bitmaps->select(index);
    const int32_t bw = bitmap->getWidth();
    const int32_t bh = bitmap->getHeight();
    const int32_t tile = m_vertical ? bh : bw;
    if (!m_tileBitmaps || tile <= 0) {
        port.drawBitmap(bitmap, toPort(URect(0, 0, bw, bh)), toPort(rect), m_drawMode);
        return;
    }
    const int32_t end = m_vertical ? rect.bottom : rect.right;
    int32_t at = m_vertical ? rect.top : rect.left;
    for (; at <= end - tile; at += tile) {
        const URect piece = m_vertical ? URect(rect.left, at, rect.right, at + tile) : URect(at, rect.top, at + tile, rect.bottom);
        port.drawBitmap(bitmap, toPort(URect(0, 0, bw, bh)), toPort(piece), m_drawMode);
    }
    const int32_t rest = end - at;
    if (rest > 0) {
        const URect source = m_vertical ? URect(0, 0, bw, rest) : URect(0, 0, rest, bh);
        const URect piece = m_vertical ? URect(rect.left, at, rect.right, end) : URect(at, rect.top, end, rect.bottom);
        port.drawBitmap(bitmap, toPort(source), toPort(piece), m_drawMode);
    }
}

// piece 0: the whole track; 1: the part before the thumb; 2: the part after it.
void UBitmapScrollBar::drawTrack(UDrawPort& port, const URect& thumb, int32_t piece)
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    URect track = m_vertical ? URect(0, m_arrowSize, w, h - m_arrowSize + 1) : URect(m_arrowSize, 0, w - m_arrowSize + 1, h);
    if (m_style & kEndCaps) {
        if (m_vertical) {
            if (UBitmap* cap = bitmapAt(12))
                port.drawBitmapAt(cap, {0, m_arrowSize}, m_drawMode);
            const int32_t inset = bitmapHeight(12);
            track.top += inset;
            track.bottom -= inset;
            if (UBitmap* cap = bitmapAt(13))
                port.drawBitmapAt(cap, {0, track.bottom - 1}, m_drawMode);
        } else {
            if (UBitmap* cap = bitmapAt(14))
                port.drawBitmapAt(cap, {m_arrowSize, 0}, m_drawMode);
            const int32_t inset = bitmapWidth(14);
            track.left += inset;
            track.right -= inset;
            if (UBitmap* cap = bitmapAt(15))
                port.drawBitmapAt(cap, {track.right - 1, 0}, m_drawMode);
        }
    }
    if (piece == 1)
        (m_vertical ? track.bottom : track.right) = thumbStart(thumb);
    else if (piece == 2)
        (m_vertical ? track.top : track.left) = thumbEnd(thumb);
    fillWith(port, m_vertical ? 2 : 8, track);
}

void UBitmapScrollBar::drawThumb(UDrawPort& port, URect thumb)
{
    if (m_vertical) {
        if (UBitmap* cap = bitmapAt(4))
            port.drawBitmapAt(cap, {thumb.left, thumb.top}, m_drawMode);
        thumb.top += bitmapHeight(4);
        if (UBitmap* cap = bitmapAt(5))
            port.drawBitmapAt(cap, {thumb.left, thumb.bottom - cap->getHeight()}, m_drawMode);
        thumb.bottom -= bitmapHeight(5);
        fillWith(port, 3, thumb);
    } else {
        if (UBitmap* cap = bitmapAt(10))
            port.drawBitmapAt(cap, {thumb.left, thumb.top}, m_drawMode);
        thumb.left += bitmapWidth(10);
        if (UBitmap* cap = bitmapAt(11))
            port.drawBitmapAt(cap, {thumb.right - cap->getWidth(), thumb.top}, m_drawMode);
        thumb.right -= bitmapWidth(11);
        fillWith(port, 9, thumb);
    }
}

void UBitmapScrollBar::drawArrow(UDrawPort& port, const URect& rect, bool first)
{
    const int32_t index = m_vertical ? (first ? 0 : 1) : (first ? 6 : 7);
    UBitmap* bitmap = bitmapAt(index);
    if (!bitmap || rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return;
    const bool pressed = m_pressedPart == (first ? kFirstArrow : kSecondArrow);
    const int32_t bw = bitmap->getWidth();
    const int32_t bh = bitmap->getHeight();
    URect source;
    if (m_vertical)
        source = pressed ? URect(0, bh / 2, bw, bh) : URect(0, 0, bw, bh / 2);
    else
        source = pressed ? URect(bw / 2, 0, bw, bh) : URect(0, 0, bw / 2, bh);
    port.drawBitmap(bitmap, ubitmapscrollbar_detail::toPort(source), ubitmapscrollbar_detail::toPort(rect), m_drawMode);
}

void UBitmapScrollBar::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const int32_t length = m_vertical ? getHeight() : getWidth();
    m_trackLength = length - 2 * m_arrowSize;
    if (m_trackLength > 0) {
        m_collapsed = false;
        if (getValueObject()->isEnabled()) {
            const URect thumb = computeThumb();
            const bool whole = m_noThumb || (m_style & kWholeTrack) || thumb.isEmpty();
            if (whole) {
                drawTrack(port, thumb, 0);
            } else {
                drawTrack(port, thumb, 1);
                drawTrack(port, thumb, 2);
            }
            if (!m_noThumb)
                drawThumb(port, thumb);
        } else {
            drawTrack(port, URect(), 0);
        }
    } else {
        m_collapsed = true;
    }
    drawArrow(port, getArrowRect(true), true);
    drawArrow(port, getArrowRect(false), false);
}

bool UBitmapScrollBar::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    UBitmap* track = bitmapAt(m_vertical ? 2 : 8);
    if (drawsDeferred() || (track && track->hasTransparency()))
        return UControl::updateRect(rect);
    if (UScrollView::paintViewNow(*this, rect, true))
        return true;
    return UControl::updateRect(rect);
}

void UBitmapScrollBar::update(CmObject* sender, int32_t message)
{
    if (const UScrollValue* scroll = ubitmapscrollbar_detail::asScrollValue(getValueObject())) {
        m_lineStep = std::max(1, scroll->getLineStep());
        m_pageStep = scroll->getPageStep();
    }
    UControl::update(sender, message);
}

int32_t UBitmapScrollBar::notify(FMessage& message)
{
    if (!message.hasName("Wheel"))
        return UControl::notify(message);
    UValue* value = getValueObject();
    if (!value->isEnabled() || value->getMode() == UValue::kModeTwoState)
        return 1;
    int64_t distance = message.getInt64Arg("Distance");
    if (value->getMode() == UValue::kModeNumericParameter)
        distance = -distance;
    if (m_vertical)
        distance = -distance;
    if (static_cast<int64_t>(value->getMax()) - value->getMin() <= 149) {
        if (distance < 0)
            value->decrement();
        else
            value->increment();
        return 1;
    }
    const double factor = (currentModifiers() & 0x1) ? 0.002 : 0.01;
    const double x = std::clamp(static_cast<double>(value->getNormalized()) + static_cast<double>(distance) * factor, 0.0, 1.0);
    value->setNormalized(static_cast<float>(x));
    value->getInterface()->setValue(value->getValue());
    return 1;
}

int32_t UBitmapScrollBar::dragValue(int32_t mouse, int32_t grab) const
{
    const int64_t minimum = getMin();
    const int64_t denominator = static_cast<int64_t>(m_trackLength) - m_thumbLength;
    int64_t next = 0;
    if (m_noThumb || denominator <= 0)
        next = minimum + m_range / 2;
    else
        next = minimum + std::llround(static_cast<double>(mouse - grab - m_arrowSize) * m_range / static_cast<double>(denominator));
    return static_cast<int32_t>(std::clamp<int64_t>(next, getMin(), getMax()));
}

void UBitmapScrollBar::notifyWindow(const char* name)
{
    if (UView* window = getWindow()) {
        FMessage message(name);
        (void)window->notify(message);
    }
}

bool UBitmapScrollBar::onMouseDown(platform::Point point)
{
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(value);
    const Orvantide::Point press{point.x, point.y};
    const URect first = getArrowRect(true);
    const URect second = getArrowRect(false);
    URect thumb = computeThumb();
    int32_t grab = 0;
    if (thumb.pointInside(press)) {
        m_pressedPart = kDrag;
        grab = along(press) - thumbStart(thumb);
    } else if (first.pointInside(press)) {
        m_pressedPart = kFirstArrow;
    } else if (second.pointInside(press)) {
        m_pressedPart = kSecondArrow;
    } else {
        m_pressedPart = along(press) < thumbStart(thumb) ? kPageBack : kPageOn;
    }
    notifyWindow(m_vertical ? "VerticalScroll" : "HorizontalScroll");
    UViewHost* host = UView::host();
    const auto held = [host] { return host && host->mouseButtons() != 0; };
    Orvantide::Point mouse = press;
    bool firstPass = true;
    do {
        const int64_t passStart = ticks();
        const int64_t current = value->getValue();
        int64_t next = current;
        switch (m_pressedPart) {
        case kPageBack: next = current - m_pageStep; break;
        case kPageOn: next = current + m_pageStep; break;
        case kSecondArrow: next = current + m_lineStep; break;
        case kFirstArrow: next = current - m_lineStep; break;
        default: next = dragValue(along(mouse), grab); break;
        }
        next = std::clamp<int64_t>(next, getMin(), getMax());
        if (next != current) {
            value->getInterface()->setValue(static_cast<int32_t>(next));
            thumb = computeThumb();
        }
        const bool going = trackingStep();
        getMousePosition(mouse);
        if (!going)
            break;
        if (m_pressedPart == kDrag)
            continue;
        if (m_pressedPart == kPageBack || m_pressedPart == kPageOn) {
            // Paging stops under the pointer: once the thumb's leading edge passes it, the press drags.
            const bool reached = m_noThumb || (m_pressedPart == kPageBack ? along(mouse) >= thumbStart(thumb)
                                                                          : along(mouse) < thumbEnd(thumb));
            if (reached) {
                grab = along(mouse) - thumbStart(thumb);
                m_pressedPart = kDrag;
                continue;
            }
        }
        (void)updateRect(getBounds());
        const int64_t delay = firstPass ? kFirstRepeat : kRepeat;
        firstPass = false;
        while (ticks() - passStart < delay && held())
            if (!trackingStep())
                break;
    } while (held());
    m_pressedPart = kNone;
    (void)updateRect(getBounds());
    notifyWindow("ScrollDone");
    return true;
}

void UBitmapScrollBar::resizeSubviews(const URect& oldBounds)
{
    invalidate();
    UControl::resizeSubviews(oldBounds);
}

void UBitmapScrollBar::updateBounds()
{
    const URect& f = getFrame();
    if (m_vertical) {
        const int32_t w = bitmapWidth(2);
        setContent(URect(0, 0, w > 0 ? w : f.getWidth(), f.getHeight()));
    } else {
        const int32_t h = bitmapHeight(8);
        setContent(URect(0, 0, f.getWidth(), h > 0 ? h : f.getHeight()));
    }
}
