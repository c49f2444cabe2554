#include "ui/control/uvaluebox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/urationalvalue.h"
#include "foundation/value/uvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "ui/control/uslider.h"
#include "ui/control/uupdownbox.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UValueBox, 0)
CM_REGISTER_CLASS(URationalValueBox, 0)
CM_REGISTER_CLASS(USegmentedValueBox, 0)

namespace uvaluebox_detail {

constexpr int32_t kReversedMode = UValue::kModeNumericParameter;
constexpr int32_t kBarClickZone = 6;
constexpr int32_t kLedArrowInset = 4;
constexpr int32_t kSchemeButtonFace = 38;

platform::Rect portRect(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

int32_t fieldBorder(const UScheme& scheme)
{
    return std::max(0, scheme.getMetric(UScheme::findMetricItem("datafieldborder")));
}

Orvantide::IPtr<UValue> intValue(int32_t initial, int32_t minimum, int32_t maximum)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(minimum, maximum));
    // Nobody observes the value yet, so setting it queues no notice.
    value->setValue(initial);
    return Orvantide::IPtr<UValue>::share(value.get());
}

Orvantide::IPtr<UValue> valueOrDefault(UValue* value)
{
    return value ? Orvantide::IPtr<UValue>::share(value) : intValue(0, 0, 100);
}

// Later, from the message queue: the step's own handling is still running inside the window.
void askWindowToClose(UView* view)
{
    auto* window = dynamic_cast<UWindow*>(view->getWindow());
    FMessenger* messenger = FMessenger::instance();
    if (window && messenger)
        messenger->post(window, new FMessage("closeWindow"), true);
}

// Keeps a view alive while a gesture may make its window release it.
struct HoldView {
    explicit HoldView(UView* view) : held(Orvantide::IPtr<UView>::share(view)) {}
    Orvantide::IPtr<UView> held;
};

} // namespace uvaluebox_detail

// --- construction

UValueBox::UValueBox() : UTextDisplay(URect(), 0, uvaluebox_detail::intValue(0, 0, 100).get(), nullptr, -1)
{
    setUpBox();
}

UValueBox::UValueBox(const URect& frame, uint32_t displayFlags, UValue* value, const char* title, int32_t fieldWidth)
    : UTextDisplay(frame, displayFlags, uvaluebox_detail::valueOrDefault(value).get(), title, fieldWidth)
{
    setUpBox();
}

UValueBox::UValueBox(const URect& frame, uint32_t displayFlags, int32_t initial, int32_t minimum, int32_t maximum,
                     const char* title, int32_t fieldWidth)
    : UTextDisplay(frame, displayFlags, uvaluebox_detail::intValue(initial, minimum, maximum).get(), title, fieldWidth)
{
    setUpBox();
}

UValueBox::UValueBox(const UValueBox& other) : UTextDisplay(other), m_barGrowth(other.m_barGrowth)
{
    m_cell.attach(this, getValueObject());
    m_cell.setCellFlag(UTextEditCell::kCloseWindow, (getDisplayFlags() & kCloseWindowAfterEdit) != 0);
    m_cell.setMaxLength(other.m_cell.getMaxLength());
}

UValueBox::~UValueBox()
{
    // The cell commits while the box is still whole.
    m_cell.endEditing();
}

void UValueBox::setUpBox()
{
    if (!getTitle().empty() && !(getDisplayFlags() & kWidthFollowsFrame))
        sizeToFit(0, 0);
    updateBounds();
    m_cell.attach(this, getValueObject());
    m_cell.setCellFlag(UTextEditCell::kCloseWindow, (getDisplayFlags() & kCloseWindowAfterEdit) != 0);
    setWantsFocus(true);
}

int32_t UValueBox::mouseModePreference()
{
    const int32_t mode = s_mouseMode ? s_mouseMode() : kModeTextInput;
    return (mode >= kModeTextInput && mode <= kModeDragSteps) ? mode : kModeTextInput;
}

// --- geometry

void UValueBox::updateBounds()
{
    UTextDisplay::updateBounds();
    URect b = getBounds();
    if (hasArrows())
        b.right -= arrowWidth();
    if (hasValueBar()) {
        b.top += 2;
        b.bottom -= 4;
    }
    b.right = std::max(b.left, b.right);
    b.bottom = std::max(b.top, b.bottom);
    setContent(b);
}

URect UValueBox::getArrowRect() const
{
    if (!hasArrows())
        return URect();
    const URect& b = getBounds();
    return URect(b.right, 0, b.right + arrowWidth(), getFrame().getHeight());
}

URect UValueBox::getValueBarRect() const
{
    if (!hasValueBar())
        return URect();
    const URect& b = getBounds();
    URect bar(b.left, b.bottom, b.right, b.bottom + kValueBarHeight);
    if (isBordered() && !isLed()) {
        const int32_t grow = uvaluebox_detail::fieldBorder(getScheme()) - 1;
        bar.left -= grow;
        bar.right += grow - 1;
        bar.bottom += grow;
    }
    return bar;
}

int32_t UValueBox::valueBarHandleLeft(float normalized) const
{
    const URect bar = getValueBarRect();
    const float x = std::clamp(normalized, 0.0f, 1.0f);
    // A bar narrower than its handle keeps the handle at its left edge.
    const int32_t travel = std::max(0, bar.getWidth() - kHandleWidth);
    return bar.left + static_cast<int32_t>(std::lround(static_cast<double>(x) * travel));
}

void UValueBox::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    if (getTitle().empty())
        return;
    updateBounds();
    const URect& frame = getFrame();
    const int32_t width = getLabelWidth() + getBounds().getWidth() + 6 +
                          (isLed() ? kLedArrowWidth : 2 * uvaluebox_detail::fieldBorder(getScheme()) + kArrowWidth);
    // The bar's height goes on the height without it: adding it to the frame's height as it stands
    // would grow the box by the bar again on every call.
    const int32_t growth = hasValueBar() ? kValueBarHeight : 0;
    const int32_t height = frame.getHeight() - m_barGrowth + growth;
    m_barGrowth = growth;
    if (width == frame.getWidth() && height == frame.getHeight())
        return;
    URect fitted(frame.left, frame.top, frame.left + width, frame.top + height);
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, fitted, isShown());
    else
        (void)setFrame(fitted, false);
}

void UValueBox::setDisplayFlags(uint32_t flags)
{
    UTextDisplay::setDisplayFlags(flags);
    m_cell.setCellFlag(UTextEditCell::kCloseWindow, (flags & kCloseWindowAfterEdit) != 0);
    updateBounds();
}

void UValueBox::setValueObject(UValue* value)
{
    UTextDisplay::setValueObject(value);
    m_cell.setValue(getValueObject());
    (void)m_cell.refresh();
}

// --- stepping

bool UValueBox::isValueReversed() const
{
    return (getValueObject()->getMode() & uvaluebox_detail::kReversedMode) == uvaluebox_detail::kReversedMode;
}

void UValueBox::openStepBracket()
{
    UValue* value = getValueObject();
    if (value->getFlagBit13())
        value->beginEdit();
}

void UValueBox::closeStepBracket()
{
    UValue* value = getValueObject();
    if (value->getFlagBit13())
        value->endEdit();
    if (getDisplayFlags() & kCloseWindowAfterStep)
        uvaluebox_detail::askWindowToClose(this);
}

void UValueBox::valueStep(bool up, bool reverseForMode)
{
    if (reverseForMode && isValueReversed())
        up = !up;
    UValue* value = getValueObject();
    if (up)
        value->increment();
    else
        value->decrement();
}

void UValueBox::step(int32_t count)
{
    if (count == 0)
        return;
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(getValueObject());
    openStepBracket();
    applySteps(count);
    closeStepBracket();
}

void UValueBox::applySteps(int32_t count)
{
    UValue* value = getValueObject();
    const int64_t range = static_cast<int64_t>(value->getMax()) - value->getMin();
    if (!value->getFlagBit15() && range >= 150) {
        const double unit = value->getFlagBit18() ? 0.0005 : 0.01;
        const double x = std::clamp(static_cast<double>(value->getNormalized()) + count * unit, 0.0, 1.0);
        value->setNormalizedAndSend(static_cast<float>(x), true);
        return;
    }
    // Counts beyond the range change nothing more: the value stops at its limit.
    const int64_t times = std::min<int64_t>(std::llabs(static_cast<long long>(count)), range + 1);
    for (int64_t i = 0; i < times; ++i) {
        if (count > 0)
            value->increment();
        else
            value->decrement();
    }
}

void UValueBox::openPopupSlider(bool toTheRight)
{
    const URect& frame = getFrame();
    const URect& b = getBounds();
    // Frame-relative field edges, turned into content coordinates for the screen conversion.
    Orvantide::Point at = toTheRight ? Orvantide::Point{frame.getWidth() + 10, frame.getHeight() / 2}
                                     : Orvantide::Point{frame.getWidth() / 2, frame.getHeight() + 5};
    at.x -= b.left;
    at.y -= b.top;
    localToScreen(at);
    if (s_popup)
        s_popup(this, getValueObject(), at, toTheRight ? 1 : 8);
}

// --- messages and drawing

void UValueBox::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_cell.getValue() && message == UValue::kMessageDestroyed)
        m_cell.valueDestroyed();
    if (sender == getValueObject() && message == UValue::kMessageChanged && hasValueBar() && isShown())
        redrawFramePart(getValueBarRect());
    UTextDisplay::update(sender, message);
    if (m_cell.getValue() != getValueObject())
        m_cell.setValue(getValueObject());
}

int32_t UValueBox::notify(FMessage& message)
{
    if (message.hasName("Wheel")) {
        UValue* value = getValueObject();
        if (value->isEnabled() && message.getInt64Arg("Axis") != 2) {
            int64_t distance = message.getInt64Arg("Distance");
            if (isValueReversed())
                distance = -distance;
            const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(value);
            value->beginEdit();
            const int64_t range = static_cast<int64_t>(value->getMax()) - value->getMin();
            if (!value->getFlagBit15() && range >= 150) {
                const double unit = value->getFlagBit18() ? 0.0005 : 0.01;
                const double x =
                    std::clamp(static_cast<double>(value->getNormalized()) + (distance > 0 ? unit : -unit), 0.0, 1.0);
                value->setNormalizedAndSend(static_cast<float>(x), true);
            } else if (distance > 0) {
                value->increment();
            } else {
                value->decrement();
            }
            value->setEditingFlag(false);
        }
        return 1;
    }
    if (m_cell.notify(message) == 1)
        return 1;
    return UTextDisplay::notify(message);
}

void UValueBox::draw(UDrawPort& port, const platform::Rect& update)
{
    if (!m_cell.draw(port, update))
        UTextDisplay::draw(port, update);
}

bool UValueBox::updateRect(const URect& rect)
{
    if (m_cell.refresh())
        return true;
    return UTextDisplay::updateRect(rect);
}

void UValueBox::redrawFramePart(const URect& part)
{
    UView* parent = getParent();
    if (!parent || part.isEmpty())
        return;
    const URect& frame = getFrame();
    URect inParent = part;
    inParent.offset(frame.left, frame.top);
    (void)parent->updateRect(inParent);
}

void UValueBox::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    const uint32_t flags = getDisplayFlags();
    if ((flags & kNoArrows) && !(flags & (uint32_t(kBordered) | uint32_t(kValueBar))) && getTitle().empty())
        return;
    UScheme& scheme = getScheme();
    URect field = getBounds();
    if (hasValueBar())
        field.bottom += kValueBarHeight;
    if (hasArrows())
        field.right += arrowWidth();
    if (isLed() && hasArrows())
        drawArrows(port, m_arrowState);
    if (isBordered()) {
        if (isLed()) {
            port.setPen(udraw::makePen(udraw::toPlatform(getDrawFont().getColor())));
            port.frameRect(uvaluebox_detail::portRect(field));
        } else {
            const int32_t border = uvaluebox_detail::fieldBorder(scheme);
            field.inset(-border);
            (void)scheme.drawElement(port, uvaluebox_detail::portRect(field),
                                     getValueObject()->isEnabled() ? UScheme::kElementDataField
                                                                   : UScheme::kElementDialogField,
                                     nullptr);
        }
    }
    if (!isLed() && hasArrows())
        drawArrows(port, m_arrowState);
    if (hasValueBar())
        drawValueBar(port);
    if (!getTitle().empty())
        drawLabel(port, field);
}

void UValueBox::drawArrows(UDrawDevice& port, int32_t state)
{
    UScheme& scheme = getScheme();
    URect column = getArrowRect();
    if (column.isEmpty())
        return;
    if (isBordered() && !isLed()) {
        const int32_t grow = uvaluebox_detail::fieldBorder(scheme) - 1;
        column.inset(-grow);
    }
    UValue* value = getValueObject();
    if (isLed()) {
        if (!(getDisplayFlags() & kTransparentLook)) {
            URect back = column;
            if (hasValueBar())
                back.insetEdges(0, uvaluebox_detail::kLedArrowInset, 0, uvaluebox_detail::kLedArrowInset);
            port.setFill(getBackgroundBrush());
            port.fillRect(uvaluebox_detail::portRect(back));
        }
        port.setPen(udraw::makePen(udraw::toPlatform(scheme.getNamedColorOrStandard("datafieldledgadget", 0))));
    } else {
        port.setFill(scheme.getBrush(uvaluebox_detail::kSchemeButtonFace));
        port.fillRect(uvaluebox_detail::portRect(column));
        const int32_t middle = column.top + column.getHeight() / 2;
        const URect up(column.left, column.top, column.right, middle);
        const URect down(column.left, middle, column.right, column.bottom);
        (void)scheme.drawElement(port, uvaluebox_detail::portRect(up),
                                 state == 1 ? UScheme::kElementFlatButton : UScheme::kElementRaisedPanel, nullptr);
        (void)scheme.drawElement(port, uvaluebox_detail::portRect(down),
                                 state == 2 ? UScheme::kElementFlatButton : UScheme::kElementRaisedPanel, nullptr);
        port.setPen(value->isEnabled()
                        ? udraw::makePen(udraw::toPlatform(UColor::UColorFromTable(0)))
                        : udraw::makePen(udraw::toPlatform(scheme.getNamedColorOrStandard("labelcolorinactive", 10))));
    }
    // Rows of 1, 3 and 5 pixels around each half's middle: the up arrow narrow at the top.
    const int32_t cx = column.left + column.getWidth() / 2;
    const int32_t upMiddle = column.top + column.getHeight() / 4;
    const int32_t downMiddle = column.top + (3 * column.getHeight()) / 4;
    for (int32_t row = 0; row < 3; ++row) {
        port.moveTo({cx - row, upMiddle - 1 + row});
        port.lineTo({cx + row + 1, upMiddle - 1 + row});
        port.moveTo({cx - (2 - row), downMiddle - 1 + row});
        port.lineTo({cx + (2 - row) + 1, downMiddle - 1 + row});
    }
}

void UValueBox::drawValueBar(UDrawDevice& port)
{
    UScheme& scheme = getScheme();
    const URect& b = getBounds();
    if (!(getDisplayFlags() & kTransparentLook)) {
        port.setFill(getBackgroundBrush());
        port.fillRect(uvaluebox_detail::portRect(URect(b.left, b.top - 2, b.right, b.top)));
        port.fillRect(uvaluebox_detail::portRect(URect(b.left, b.bottom, b.right, b.bottom + 4)));
    }
    URect bar = getValueBarRect();
    bar.insetEdges(1, 1, 1, 4);
    if (bar.isEmpty())
        return;
    port.setFill(UBrush(scheme.getNamedColorOrStandard("valuebarback", 15)));
    port.fillRect(uvaluebox_detail::portRect(bar));
    const float x = getValueObject()->getNormalized();
    const URect whole = getValueBarRect();
    const int32_t handle = valueBarHandleLeft(x);
    int32_t from = whole.left;
    if (getDisplayFlags() & kBarFromCentre)
        from = valueBarHandleLeft(0.5f);
    URect filled(std::min(from, handle), bar.top, std::max(from, handle), bar.bottom);
    filled.intersect(bar);
    if (!filled.isEmpty()) {
        port.setFill(UBrush(scheme.getNamedColorOrStandard("valuebar", 15)));
        port.fillRect(uvaluebox_detail::portRect(filled));
    }
    URect knob(handle, bar.top, handle + kHandleWidth, bar.bottom);
    knob.intersect(bar);
    if (!knob.isEmpty()) {
        port.setFill(UBrush(scheme.getNamedColorOrStandard("valuebarhandle", 15)));
        port.fillRect(uvaluebox_detail::portRect(knob));
    }
}

// --- input

bool UValueBox::wantsFocusOnClick(platform::Point point) const
{
    if (!wantsFocus() || mouseModePreference() != kModeTextInput || (getDisplayFlags() & kPopupMask))
        return false;
    // A press on the value bar opens the pop-up slider instead.
    return !(hasValueBar() && point.y >= getHeight() - uvaluebox_detail::kBarClickZone);
}

void UValueBox::beginTextEditing()
{
    if (m_cell.clickToEdit())
        return;
    // Already the focus view (after Return with the focus kept): a click edits again.
    UViewHost* host = UView::host();
    if (host && host->focusView() == this && !m_cell.isEditing())
        focusGained();
}

bool UValueBox::onMouseDown(platform::Point point)
{
    UValue* value = getValueObject();
    if (!value->isEnabled() || checkResetToDefault())
        return true;
    const uvaluebox_detail::HoldView hold(this);
    const uint32_t buttons = lastMouseButtons();
    const uint32_t modifiers = currentModifiers();
    const uint32_t flags = getDisplayFlags();
    const bool left = buttons == 1;
    const bool right = (buttons & 4) != 0;

    if (m_cell.isEditing()) {
        if (m_pressBeganEditing) {
            // The press that opened the field leaves the whole text selected.
            m_pressBeganEditing = false;
            return true;
        }
        return m_cell.mouseDown(point, (modifiers & UKeyCode::kShift) != 0);
    }
    if (hasValueBar() && left && point.y >= getHeight() - uvaluebox_detail::kBarClickZone) {
        if (USlider::sliderModePreference() == USlider::kModeTouch)
            return false;
        openPopupSlider(false);
        return true;
    }
    if (modifiers == UKeyCode::kAlt && !(flags & kNoAltPopup)) {
        openPopupSlider(true);
        return true;
    }
    if (buttons & 2) {
        middleButtonSteps(point.y);
        return true;
    }
    const int32_t mode = mouseModePreference();
    if (mode == kModeTextInput) {
        if (!(flags & kPopupMask)) {
            if (right)
                return false;
            beginTextEditing();
            return true;
        }
        if (right)
            beginTextEditing();
        else
            openPopupSlider((flags & kPopupRight) != 0);
        return true;
    }
    if (mode == kModeDragSteps && right) {
        beginTextEditing();
        return true;
    }
    UController* controller = UController::instance();
    if (controller && controller->isDoubleClick()) {
        if (UViewHost* host = UView::host())
            host->setFocusView(this);
        return true;
    }
    if (mode == kModeClickSteps) {
        repeatClickSteps(right ? 1 : -1);
        return true;
    }
    if (left)
        dragSteps();
    return true;
}

void UValueBox::repeatClickSteps(int32_t direction)
{
    if (isValueReversed())
        direction = -direction;
    UViewHost* host = UView::host();
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(getValueObject());
    openStepBracket();
    const int64_t delays[] = {kClickFirstRepeat, kClickSecondRepeat};
    int32_t round = 0;
    int64_t due = ticks();
    for (;;) {
        if (ticks() >= due) {
            applySteps(direction);
            due = ticks() + (round < 2 ? delays[round] : kClickRepeat);
            ++round;
        }
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            break;
    }
    closeStepBracket();
}

void UValueBox::dragSteps()
{
    UViewHost* host = UView::host();
    if (!host)
        return;
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(getValueObject());
    openStepBracket();
    const int32_t sign = isValueReversed() ? -1 : 1;
    Orvantide::Point last = host->mousePosition();
    int32_t sum = 0;
    bool first = true;
    for (;;) {
        const Orvantide::Point now = host->mousePosition();
        if (now.y != last.y) {
            // Up counts positive: screen y grows downwards.
            sum += last.y - now.y;
            last = now;
            if (first) {
                first = false;
                applySteps(sum > 0 ? sign : -sign);
            } else {
                const int32_t count = sum / kDragPixelsPerStep;
                if (count != 0) {
                    applySteps(count * sign);
                    sum %= kDragPixelsPerStep;
                }
            }
        }
        if (host->mouseButtons() == 0 || !trackingStep())
            break;
    }
    closeStepBracket();
}

void UValueBox::middleButtonSteps(int32_t clickY)
{
    UViewHost* host = UView::host();
    UValue* value = getValueObject();
    if (value->getFlagBit13())
        value->beginEdit();
    bool up = true;
    for (;;) {
        if (!host || host->mouseButtons() == 0)
            break;
        Orvantide::Point mouse;
        getMousePosition(mouse);
        if (mouse.y < clickY)
            up = true;
        else if (mouse.y > clickY)
            up = false;
        const int32_t times = (currentModifiers() & UKeyCode::kShift) ? 2 : 1;
        for (int32_t i = 0; i < times; ++i)
            valueStep(up, false);
        if (!trackingStep())
            break;
    }
    closeStepBracket();
}

void UValueBox::trackArrows(int32_t pressedHalf)
{
    UViewHost* host = UView::host();
    const URect column = getArrowRect();
    const int32_t middle = column.top + column.getHeight() / 2;
    const URect& b = getBounds();
    int64_t due = ticks();
    int64_t delay = kArrowFirstRepeat;
    int32_t half = pressedHalf;
    for (;;) {
        if (half != m_arrowState && !isLed()) {
            m_arrowState = half;
            redrawFramePart(column);
        }
        if (half != 0 && ticks() >= due) {
            openStepBracket();
            valueStep(half == 1, true);
            closeStepBracket();
            due = ticks() + delay;
            delay = kArrowRepeat;
        }
        if (!host || host->mouseButtons() == 0 || !trackingStep())
            break;
        Orvantide::Point mouse;
        getMousePosition(mouse);
        // Content coordinates back to the frame's, where the column lies.
        const Orvantide::Point inFrame{mouse.x + b.left, mouse.y + b.top};
        half = column.pointInside(inFrame) ? (inFrame.y < middle ? 1 : 2) : 0;
    }
    if (m_arrowState != 0) {
        m_arrowState = 0;
        redrawFramePart(column);
    }
}

bool UValueBox::onFrameMouseDown(platform::Point point)
{
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    if (checkResetToDefault())
        return false;
    const uvaluebox_detail::HoldView hold(this);
    const Orvantide::Point at{point.x, point.y};
    const URect column = getArrowRect();
    if (column.pointInside(at)) {
        trackArrows(at.y < column.top + column.getHeight() / 2 ? 1 : 2);
        return true;
    }
    const URect bar = getValueBarRect();
    if (bar.pointInside(at)) {
        if (USlider::sliderModePreference() == USlider::kModeTouch) {
            const int32_t handle = valueBarHandleLeft(value->getNormalized());
            if (at.x < handle || at.x >= handle + kHandleWidth)
                return false;
        }
        openPopupSlider(false);
        return true;
    }
    return false;
}

bool UValueBox::keyDown(const UKey& key)
{
    UValue* value = getValueObject();
    const Orvantide::IPtr<UValue> hold = Orvantide::IPtr<UValue>::share(value);
    const auto bracketed = [this, value](bool up, int32_t times) {
        openStepBracket();
        for (int32_t i = 0; i < times; ++i)
            up ? value->increment() : value->decrement();
        closeStepBracket();
        return true;
    };
    if (key.modifiers == UKeyCode::kCtrl && (key.character == '+' || key.character == '-'))
        return bracketed(key.character == '+', 1);
    if (key.modifiers == 0) {
        switch (key.keyIndex) {
        case UKeyCode::kUp: return bracketed(true, 1);
        case UKeyCode::kDown: return bracketed(false, 1);
        case UKeyCode::kPageUp: return bracketed(true, 10);
        case UKeyCode::kPageDown: return bracketed(false, 10);
        default: break;
        }
    }
    m_pressBeganEditing = false;
    return m_cell.keyDown(key);
}

bool UValueBox::keyUp(const UKey& key)
{
    if (key.keyIndex == UKeyCode::kDelete)
        m_cell.liveUpdate();
    return m_cell.isEditing();
}

bool UValueBox::updateCursor(platform::Point point)
{
    (void)point;
    return true;
}

void UValueBox::focusGained()
{
    UTextDisplay::focusGained();
    m_cell.setCellFlag(UTextEditCell::kKeepFocus, (getDisplayFlags() & kKeepFocusAfterEdit) != 0);
    m_cell.beginEditing(getDrawFont(), getBackgroundBrush(), getAlignment());
    // A press that moved the focus here is still being handled: it must not move the caret.
    m_pressBeganEditing = m_cell.isEditing() && getMouseButtons() != 0;
}

void UValueBox::focusLost()
{
    m_pressBeganEditing = false;
    m_cell.endEditing();
    UTextDisplay::focusLost();
}

void UValueBox::windowMoved()
{
    m_cell.endEditing();
    UTextDisplay::windowMoved();
}

void UValueBox::removed(UView* from)
{
    if (m_cell.isEditing())
        focusLost();
    UTextDisplay::removed(from);
}

void UValueBox::attached(UView* to)
{
    (void)m_cell.refresh();
    UTextDisplay::attached(to);
}

// --- the rational box

namespace uvaluebox_detail {

URationalValue* fractionOf(UValue* value)
{
    if (!value)
        return nullptr;
    if (value->isA("URationalValue"))
        return static_cast<URationalValue*>(value);
    if (value->isA("UValueProxy")) {
        UValue* proxied = static_cast<UValueProxy*>(value)->getProxiedValue();
        if (proxied && proxied->isA("URationalValue"))
            return static_cast<URationalValue*>(proxied);
    }
    return nullptr;
}

Orvantide::IPtr<UValue> rationalOrDefault(UValue* value)
{
    if (value)
        return Orvantide::IPtr<UValue>::share(value);
    auto made = Orvantide::IPtr<URationalValue>::adopt(new URationalValue);
    return Orvantide::IPtr<UValue>::share(made.get());
}

} // namespace uvaluebox_detail

URationalValueBox::URationalValueBox()
    : UTextDisplay(URect(), 0, uvaluebox_detail::rationalOrDefault(nullptr).get(), nullptr, -1)
{
    setUpRational();
}

URationalValueBox::URationalValueBox(const URect& frame, uint32_t displayFlags, const char* title, UValue* value)
    : UTextDisplay(frame, displayFlags, uvaluebox_detail::rationalOrDefault(value).get(), title, -1)
{
    setUpRational();
}

URationalValueBox::URationalValueBox(const URationalValueBox& other) : UTextDisplay(other)
{
    // Subviews are never shared between two parents: the copy builds its own around the same value.
    setUpRational();
}

void URationalValueBox::setUpRational()
{
    updateBounds();
    const bool led = isLed();
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    const int32_t side = led ? 7 : 9;
    const uint32_t flags = getDisplayFlags();

    m_text = new UTextEdit(URect(side, 0, std::max(side, w - side), h), flags & ~kBordered, getValueObject(),
                           getTitle().c_str(), 0);
    m_text->setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
    m_text->setAlignment(0);

    const uint32_t boxFlags = led ? (UUpDownBox::kSkinLook | UUpDownBox::kStacked) : UUpDownBox::kStacked;
    const auto makePart = [this, boxFlags](const URect& rect, int32_t minimum, int32_t tag, int16_t autosize) {
        auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(minimum, kMaxPart));
        value->setFlagBit15(true);
        value->setTarget(this, tag, false);
        auto* box = new UUpDownBox(rect, boxFlags, value.get());
        box->setFillBrush(getBackgroundBrush());
        box->setAutosizeFlags(autosize);
        return box;
    };
    const URect denominator = led ? URect(w - 7, 0, w, h) : URect(w - 9, 0, w + 1, h + 1);
    const URect numerator = led ? URect(0, 0, 7, h) : URect(0, 0, 10, h + 1);
    m_denominator = makePart(denominator, 1, kDenominatorTag, 0xb00);
    m_numerator = makePart(numerator, -kMaxPart, kNumeratorTag, 0xe00);
    (void)addView(m_denominator);
    (void)addView(m_numerator);
    (void)addView(m_text);
    showFraction();
}

UValue* URationalValueBox::getNumeratorValue() const
{
    return m_numerator ? m_numerator->getValueObject() : nullptr;
}

UValue* URationalValueBox::getDenominatorValue() const
{
    return m_denominator ? m_denominator->getValueObject() : nullptr;
}

void URationalValueBox::setNumeratorValue(UValue* value)
{
    if (m_numerator && value)
        m_numerator->setValueObject(value);
}

void URationalValueBox::setDenominatorValue(UValue* value)
{
    if (m_denominator && value)
        m_denominator->setValueObject(value);
}

void URationalValueBox::showFraction()
{
    URationalValue* fraction = uvaluebox_detail::fractionOf(getValueObject());
    if (!fraction || !m_numerator || !m_denominator)
        return;
    m_numerator->getValueObject()->setValue(fraction->getNumerator());
    m_denominator->getValueObject()->setValue(fraction->getDenominator());
}

void URationalValueBox::setFont(const UFont& font)
{
    if (m_text)
        m_text->setFont(font);
}

void URationalValueBox::setAlignment(int32_t alignment)
{
    if (m_text)
        m_text->setAlignment(alignment);
}

void URationalValueBox::setBrush(const UBrush& brush)
{
    if (m_text)
        m_text->setBrush(brush);
    for (UUpDownBox* box : {m_numerator, m_denominator})
        if (box)
            box->setFillBrush(brush);
}

void URationalValueBox::setDisplayFlags(uint32_t flags)
{
    if (m_text)
        m_text->setDisplayFlags(flags & ~kBordered);
    UTextDisplay::setDisplayFlags(flags);
}

void URationalValueBox::update(CmObject* sender, int32_t message)
{
    UValue* own = getValueObject();
    URationalValue* fraction = uvaluebox_detail::fractionOf(own);
    if (sender && message == UValue::kMessageChanged && (sender == own || sender == fraction)) {
        UTextDisplay::update(own, message);
        if (own->isEnabled())
            showFraction();
        return;
    }
    if (sender && message == UValue::kMessageChanged && fraction &&
        (sender == getNumeratorValue() || sender == getDenominatorValue())) {
        const int32_t number = static_cast<UValue*>(sender)->getValue();
        const bool isNumerator = sender == getNumeratorValue();
        const int32_t numerator = isNumerator ? number : fraction->getNumerator();
        const int32_t denominator = isNumerator ? fraction->getDenominator() : number;
        if (numerator != fraction->getNumerator() || denominator != fraction->getDenominator())
            (void)fraction->setRationalNotify(numerator, denominator);
        // The fraction may have constrained what it was given.
        showFraction();
        return;
    }
    UTextDisplay::update(sender, message);
}

void URationalValueBox::draw(UDrawPort& port, const platform::Rect& update)
{
    // Only the subviews draw, after this.
    (void)port;
    (void)update;
}

// --- the segmented box

USegmentedValueBox::USegmentedValueBox() : UTextDisplay()
{
    setUpSegmented();
}

USegmentedValueBox::USegmentedValueBox(const URect& frame, uint32_t displayFlags, const char* title, UValue* value)
    : UTextDisplay(frame, displayFlags, value, title, -1)
{
    setUpSegmented();
}

void USegmentedValueBox::setUpSegmented()
{
    setBrush(getScheme().getBrush(UScheme::findColorItem("datafieldback")));
    updateBounds();
    if (!getTitle().empty())
        setFieldWidth(std::min(kDefaultFieldWidth, getWidth()));
    setWantsFocus(true);
    update(getValueObject(), UValue::kMessageChanged);
}

void USegmentedValueBox::update(CmObject* sender, int32_t message)
{
    if (sender && sender == getValueObject()) {
        Orvantide::String text;
        getValueObject()->toString(text);
        m_valueText = text.getText() ? text.getText() : "";
    }
    UTextDisplay::update(sender, message);
}

void USegmentedValueBox::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    port.setFill(getBackgroundBrush());
    port.fillRect(uvaluebox_detail::portRect(getSizeRect()));
}
