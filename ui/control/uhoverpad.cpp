#include "ui/control/uhoverpad.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/control/utexteditcell.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utimer.h"

CM_REGISTER_CLASS(UHoverPad, 0)

namespace uhoverpad_detail {

UHoverPad* s_hovered = nullptr;      // one reference
UView* s_watchedField = nullptr;     // one reference, observed by s_watcher
UHoverPad* s_watcher = nullptr;

bool modifierHeld()
{
    return UControl::currentModifiers() != 0;
}

// The view whose in-place field is open now, or null.
UView* viewBeingEdited()
{
    UTextEditCell* cell = UTextEditCell::editingCell();
    return cell ? cell->getOwner() : nullptr;
}

void forgetWatchedField()
{
    UView* field = s_watchedField;
    UHoverPad* watcher = s_watcher;
    s_watchedField = nullptr;
    s_watcher = nullptr;
    if (field) {
        field->removeDependent(watcher);
        field->releaseReference();
    }
}

} // namespace uhoverpad_detail

UHoverPad::UHoverPad(const URect& frame, UValue* value, uint32_t options)
    : UControl(frame, nullptr, value), m_options(options)
{
}

UHoverPad::UHoverPad(const UHoverPad& other) : UControl(other), m_options(other.m_options) {}

UHoverPad::~UHoverPad()
{
    killTimer();
    if (uhoverpad_detail::s_watcher == this)
        uhoverpad_detail::forgetWatchedField();
    // A retained hovered pad is never destroyed; this only guards a pad torn down by force.
    if (uhoverpad_detail::s_hovered == this)
        uhoverpad_detail::s_hovered = nullptr;
}

void UHoverPad::setHoveredPad(UHoverPad* pad)
{
    using uhoverpad_detail::s_hovered;
    if (pad == s_hovered)
        return;
    if (UHoverPad* old = s_hovered) {
        s_hovered = nullptr;
        if (UValue* value = old->getValueObject())
            value->getInterface()->setValue(0);
        old->releaseReference();
    }
    if (pad) {
        pad->addReference();
        s_hovered = pad;
        if (UValue* value = pad->getValueObject())
            value->getInterface()->setValue(1);
    }
}

UHoverPad* UHoverPad::hoveredPad()
{
    return uhoverpad_detail::s_hovered;
}

UView* UHoverPad::watchedTextField()
{
    return uhoverpad_detail::s_watchedField;
}

void UHoverPad::killTimer()
{
    if (!m_timer)
        return;
    UTimer* timer = m_timer;
    m_timer = nullptr;
    if (UController* controller = UController::instance())
        controller->removeTimer(timer);
}

bool UHoverPad::updateCursor(platform::Point point)
{
    (void)point;
    if ((m_options & kModifierOnly) && !uhoverpad_detail::modifierHeld())
        return true;
    if (m_options & kDelayed) {
        UController* controller = UController::instance();
        if (!m_timer && controller)
            m_timer = controller->addTimer(this, 1, kDelayMs);
    } else {
        setHoveredPad(this);
    }
    return true;
}

int32_t UHoverPad::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 0;
    if (message.hasName("Timer")) {
        if (!m_timer || message.getObjectArg("Timer") != m_timer)
            return 0;
        if (UViewHost* host = UView::host()) {
            Orvantide::Point mouse = host->mousePosition();
            screenToLocal(mouse);
            if (getSizeRect().pointInside(mouse))
                setHoveredPad(this);
        }
        killTimer();
        return 1;
    }
    return UControl::notify(message);
}

bool UHoverPad::onMouseMove(platform::Point point)
{
    (void)point;
    if ((m_options & kModifierOnly) && !uhoverpad_detail::viewBeingEdited())
        setHoveredPad(uhoverpad_detail::modifierHeld() ? this : nullptr);
    return true;
}

bool UHoverPad::onMouseDown(platform::Point point)
{
    if (m_options & kModifierOnly)
        setHoveredPad(uhoverpad_detail::modifierHeld() ? this : nullptr);
    return UView::onMouseDown(point);
}

bool UHoverPad::onMouseLeave(platform::Point point)
{
    (void)point;
    UView* edited = uhoverpad_detail::viewBeingEdited();
    if (edited && edited->isA("UTextEdit")) {
        if (uhoverpad_detail::s_watchedField != edited) {
            uhoverpad_detail::forgetWatchedField();
            edited->addReference();
            edited->addDependent(this);
            uhoverpad_detail::s_watchedField = edited;
            uhoverpad_detail::s_watcher = this;
        }
        return true;
    }
    setHoveredPad(nullptr);
    killTimer();
    return true;
}

void UHoverPad::update(CmObject* sender, int32_t message)
{
    if (sender && sender == uhoverpad_detail::s_watchedField) {
        uhoverpad_detail::forgetWatchedField();
        setHoveredPad(nullptr);
        return;
    }
    UControl::update(sender, message);
}

bool UHoverPad::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    if (drawsDeferred())
        return invalidRect(rect);
    return UView::updateRect(rect);
}
