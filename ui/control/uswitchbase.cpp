#include "ui/control/uswitchbase.h"

#include "files/image/ubitmap.h"
#include "foundation/graphics/upen.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/imodifierhandler.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "ui/control/uieventcollection.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(USwitchBase, 0)

namespace {

// A plain two-state value that the switch alone holds.
UValue* uswitchOwnValue(UValue* value)
{
    if (value) {
        value->addReference();
        return value;
    }
    return new UValue;
}

} // namespace

USwitchBase::USwitchBase()
{
    UValue* own = new UValue;
    setValueObject(own);
    own->releaseReference();
}

USwitchBase::USwitchBase(const URect& frame, UBitmap* bitmap, uint32_t style) : USwitchBase(frame, nullptr, bitmap, style) {}

USwitchBase::USwitchBase(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t style)
    : UControl(frame, nullptr, nullptr), m_style(style)
{
    UValue* bound = uswitchOwnValue(value);
    setValueObject(bound);
    bound->releaseReference();
    if (bitmap) {
        bitmap->addReference();
        m_bitmap = bitmap;
    }
}

USwitchBase::USwitchBase(const USwitchBase& other) : UControl(other), m_style(other.m_style)
{
    if (other.m_bitmap) {
        other.m_bitmap->addReference();
        m_bitmap = other.m_bitmap;
    }
    if (other.m_action)
        m_action = static_cast<GAction*>(other.m_action->clone());
}

USwitchBase::~USwitchBase()
{
    UIEventCollection::instance().removeView(this);
    if (m_bitmap)
        m_bitmap->releaseReference();
    if (m_action)
        m_action->releaseReference();
}

void USwitchBase::setBitmap(UBitmap* bitmap)
{
    if (bitmap)
        bitmap->addReference();
    if (m_bitmap)
        m_bitmap->releaseReference();
    m_bitmap = bitmap;
    invalidate();
}

void USwitchBase::setAction(const char* category, const char* name)
{
    if (!m_action) {
        m_action = new GAction(category, name);
        return;
    }
    m_action->setCategory(category);
    m_action->setName(name);
}

void USwitchBase::setPressed(bool pressed)
{
    (void)setActiveState(pressed);
}

bool USwitchBase::mouseInside() const
{
    Orvantide::Point point;
    getMousePosition(point);
    return containsPoint(point);
}

void USwitchBase::waitWhileHeld()
{
    UViewHost* host = UView::host();
    while (host && host->mouseButtons() != 0)
        if (!trackingStep())
            break;
}

void USwitchBase::waitUntil(int64_t since, int32_t ms)
{
    while (ticks() - since < ms)
        if (!trackingStep())
            break;
}

void USwitchBase::notifyModifierHandler()
{
    UValue* value = getValueObject();
    CmObject* target = value->getTarget();
    if (!target)
        return;
    void* found = nullptr;
    if (target->queryInterface(IModifierHandler::iid, &found) != Orvantide::kResultOk || !found)
        return;
    auto* handler = static_cast<IModifierHandler*>(found);
    handler->setClickModifiers(value, static_cast<int32_t>(currentModifiers() & 0x7u));
    handler->release();
}

bool USwitchBase::sendSwitchMouseDown()
{
    UValue* value = getValueObject();
    CmObject* target = value->getTarget();
    if (!target || !value->isEnabled())
        return false;
    FMessage message("Switch Mouse Down");
    message.setInt64Arg("Tag", value->getTag());
    message.setObjectArg("Control", this);
    return target->notify(message) != 0;
}

void USwitchBase::reportUIEvent(int32_t event)
{
    (void)UIEventCollection::instance().triggerEvent(this, event);
}

int32_t USwitchBase::currentSubframe() const
{
    const UValue* value = getValueObject();
    const uint32_t style = getStyle();
    const int32_t kind = getKind();
    if (isPressed())
        return 1;
    if (isHighlighted() && (style & kRollover))
        return 2;
    if (kind == kMomentary && (style & kPressedWhileOn) && value->getValue() != value->getMin())
        return 1;
    if ((kind == kSetOff || kind == kMenu) && value->getValue() > value->getMin())
        return 1;
    return 0;
}

bool USwitchBase::onMouseDown(platform::Point point)
{
    (void)point;
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    if ((m_style & kNeedsModifier) && currentModifiers() == 0)
        return false;
    const bool gestures = value->getFlagBit13();
    const bool immediate = (m_style & (kActOnMouseDown | kPassClickOn)) != 0 || gestures;
    const bool passOn = (m_style & kPassClickOn) != 0;
    const int64_t pressTime = ticks();
    const int32_t kind = getKind();

    bool tracked = false;
    const bool tracks = !immediate && kind != kSetOff && kind != kMenu && kind != kCommandMenu && kind != kRepeat &&
                        kind != kMouseDownMessage;
    if (tracks) {
        tracked = getMouseButtons() != 0;
        setPressed(true);
        redrawSwitch();
        bool inside = true;
        while (getMouseButtons() != 0) {
            const bool now = mouseInside();
            if (now != inside) {
                inside = now;
                setPressed(inside);
                redrawSwitch();
            }
            if (!trackingStep())
                break;
        }
        // Where the button came up decides, not where the last pass saw the mouse.
        if (tracked)
            inside = mouseInside();
        setPressed(false);
        if (!inside) {
            redrawSwitch();
            return true;
        }
    }
    runKind(gestures, tracked, pressTime);
    return !passOn;
}

bool USwitchBase::runKind(bool gestures, bool tracked, int64_t pressTime)
{
    UValue* value = getValueObject();
    switch (getKind()) {
    case kToggle:
        notifyModifierHandler();
        if (gestures)
            value->beginEdit();
        if (value->getValue() == value->getMin()) {
            reportUIEvent(UIEventCollection::kSwitchOn);
            value->setValueAndSend(value->getMax());
        } else {
            reportUIEvent(UIEventCollection::kSwitchOff);
            value->setValueAndSend(value->getMin());
        }
        if (gestures) {
            redrawSwitch();
            waitWhileHeld();
            value->endEdit();
        }
        return true;
    case kSetOn:
        notifyModifierHandler();
        reportUIEvent(UIEventCollection::kSwitchOn);
        value->setValueAndSend(value->getMax());
        redrawSwitch();
        return true;
    case kSetOff:
        notifyModifierHandler();
        reportUIEvent(UIEventCollection::kSwitchOff);
        value->setValueAndSend(value->getMin());
        redrawSwitch();
        return true;
    case kMenu:
    case kCommandMenu: {
        setPressed(true);
        redrawSwitch();
        notifyModifierHandler();
        Orvantide::Point corner{0, getHeight()};
        localToScreen(corner);
        const bool command = getKind() == kCommandMenu;
        if (s_valueMenuHook)
            (void)s_valueMenuHook(value, corner, !command);
        if (command)
            value->setValue(0);
        setPressed(false);
        redrawSwitch();
        return true;
    }
    case kMouseDownMessage: {
        // The target may close the window that holds the switch.
        Orvantide::IPtr<CmObject> keep = Orvantide::IPtr<CmObject>::share(this);
        setPressed(true);
        redrawSwitch();
        notifyModifierHandler();
        (void)sendSwitchMouseDown();
        UViewHost* host = UView::host();
        while (host && host->mouseButtons() != 0)
            if (!trackingStep())
                break;
        setPressed(false);
        redrawSwitch();
        return true;
    }
    default:
        stepOrMomentary(gestures, tracked, pressTime);
        return true;
    }
}

void USwitchBase::stepOrMomentary(bool gestures, bool tracked, int64_t pressTime)
{
    UValue* value = getValueObject();
    const int32_t kind = getKind();
    setPressed(true);
    redrawSwitch();
    notifyModifierHandler();
    if (gestures)
        value->beginEdit();
    const int64_t range = static_cast<int64_t>(value->getMax()) - value->getMin();
    if (kind != kRepeat && range > 1) {
        if (value->getValue() == value->getMax())
            value->setValueAndSend(value->getMin());
        else
            value->increment();
    } else {
        value->setValueAndSend(value->getMax());
        if (!tracked) {
            UViewHost* host = UView::host();
            int64_t lastRepeat = pressTime;
            bool repeating = false;
            while (host && host->mouseButtons() != 0) {
                if (kind == kRepeat) {
                    const int64_t now = ticks();
                    if (now - lastRepeat >= (repeating ? kRepeatPeriodMs : kRepeatDelayMs)) {
                        value->setValueAndSend(value->getMax());
                        lastRepeat = now;
                        repeating = true;
                    }
                }
                if (!trackingStep())
                    break;
            }
        }
        if (kind == kMomentaryQuiet)
            value->setValue(value->getMin());
        else
            value->setValueAndSend(value->getMin());
    }
    if (gestures)
        value->endEdit();
    setPressed(false);
    redrawSwitch();
}

bool USwitchBase::keyDown(const UKey& key)
{
    if (key.keyIndex != UKeyCode::kReturn)
        return false;
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    const bool gestures = value->getFlagBit13();
    const int32_t kind = getKind();
    const int64_t start = ticks();
    switch (kind) {
    case kMomentary:
    case kSetOn:
    case kMomentaryQuiet:
    case kRepeat: {
        setPressed(true);
        redrawSwitch();
        if (gestures)
            value->beginEdit();
        const int64_t range = static_cast<int64_t>(value->getMax()) - value->getMin();
        if ((kind == kMomentary || kind == kMomentaryQuiet) && range > 1) {
            if (value->getValue() == value->getMax())
                value->setValueAndSend(value->getMin());
            else
                value->increment();
        } else {
            value->setValueAndSend(value->getMax());
            // On the clock in tracking steps: the pressed look gets painted meanwhile.
            waitUntil(start, kReturnHoldMs);
            if (kind == kMomentaryQuiet)
                value->setValue(value->getMin());
            else
                value->setValueAndSend(value->getMin());
        }
        if (gestures)
            value->endEdit();
        setPressed(false);
        redrawSwitch();
        return true;
    }
    case kToggle:
        notifyModifierHandler();
        if (gestures)
            value->beginEdit();
        value->setValueAndSend(value->getValue() == value->getMin() ? value->getMax() : value->getMin());
        if (gestures) {
            redrawSwitch();
            waitUntil(start, kReturnHoldMs);
            value->endEdit();
        }
        return true;
    case kMouseDownMessage:
        setPressed(true);
        redrawSwitch();
        (void)sendSwitchMouseDown();
        waitUntil(start, kReturnHoldMs);
        setPressed(false);
        redrawSwitch();
        return true;
    default:
        return true;
    }
}

bool USwitchBase::onMouseEnter(platform::Point point)
{
    (void)point;
    if (!(m_style & kRollover))
        return false;
    setHighlight(true);
    return true;
}

bool USwitchBase::onMouseLeave(platform::Point point)
{
    (void)point;
    setHighlight(false);
    return true;
}

bool USwitchBase::onMouseMove(platform::Point point)
{
    (void)point;
    return (m_style & kRollover) != 0;
}

void USwitchBase::drawFocus(UDrawPort& port, bool hasFocus)
{
    UValue* value = getValueObject();
    if (!hasFocus || !value->isEnabled())
        return;
    UPen pen(0);
    pen.lineStyle = 10;
    port.setPen(pen);
    const int32_t shift = (isPressed() || value->getValue() != 0) ? 1 : 0;
    const platform::Rect mark{3 + shift, 3 + shift, getWidth() - 7, getHeight() - 7};
    if (mark.width > 0 && mark.height > 0)
        port.frameRect(mark);
}

void USwitchBase::update(CmObject* sender, int32_t message)
{
    if (m_action && (m_style & kDispatchOnChange) && message == UValue::kMessageChanged && sender == getValueObject()) {
        // The action's handlers may drop this switch.
        Orvantide::IPtr<CmObject> keep = Orvantide::IPtr<CmObject>::share(this);
        (void)m_action->dispatch();
    }
    UControl::update(sender, message);
}
