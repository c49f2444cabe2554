#include "ui/control/ucontrol.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/geditmodifierpool.h"

CM_REGISTER_CLASS(UControl, 0)

namespace {

constexpr const char* kUControlResetGroup = "Controls";
constexpr const char* kUControlResetAction = "Reset to Default Value";
constexpr int32_t kUControlResetWord = 4; // Ctrl

bool ucontrolInitialise()
{
    UControl::registerEditModifiers();
    return true;
}

const FInitializer s_ucontrolInitializer(&ucontrolInitialise, "UControl");

} // namespace

UControl::UControl() : m_value(new UIntValue(0, 100)) {}

UControl::UControl(const URect& frame, const char* title, UValue* value) : UView(frame, title)
{
    if (value)
        value->addReference();
    bindValue(value ? value : new UIntValue(0, 100));
}

UControl::UControl(const URect& frame, const char* title, int32_t initial, int32_t minimum, int32_t maximum)
    : UView(frame, title)
{
    auto* value = new UIntValue(minimum, maximum);
    value->setValue(initial);
    bindValue(value);
}

UControl::UControl(const URect& frame, const char* title, int32_t initial, int32_t minimum, int32_t maximum,
                   int32_t defaultValue)
    : UView(frame, title)
{
    auto* value = new UIntDefValue(minimum, maximum, defaultValue);
    value->setValue(initial);
    bindValue(value);
}

UControl::UControl(const UControl& other) : UView(other)
{
    other.m_value->addReference();
    bindValue(other.m_value);
}

UControl::~UControl()
{
    unbindValue();
}

void UControl::bindValue(UValue* value)
{
    m_value = value;
    m_value->addDependent(this);
    UView::setEnabled(m_value->isEnabled());
}

void UControl::unbindValue()
{
    if (!m_value)
        return;
    UValue* old = m_value;
    m_value = nullptr;
    old->removeDependent(this);
    old->releaseReference();
}

void UControl::redrawControl()
{
    (void)updateRect(getSizeRect());
}

void UControl::setValueObject(UValue* value)
{
    if (value)
        value->addReference();
    unbindValue();
    bindValue(value ? value : new UIntValue(0, 100));
    if (isWindowOpen())
        m_value->changed(UValue::kMessageChanged);
}

void UControl::setValue(int32_t value) { m_value->setValue(value); }
int32_t UControl::getValue() const { return m_value->getValue(); }
int32_t UControl::getMin() const { return m_value->getMin(); }
void UControl::setMin(int32_t minimum) { m_value->setMin(minimum); }
int32_t UControl::getMax() const { return m_value->getMax(); }
void UControl::setMax(int32_t maximum) { m_value->setMax(maximum); }
int32_t UControl::clamp(int32_t value) const { return m_value->clamp(value); }

void UControl::setEnabled(bool enabled)
{
    m_value->setEnabled(enabled);
    UView::setEnabled(enabled);
}

bool UControl::isEnabled() const { return m_value->isEnabled(); }

void UControl::setTarget(CmObject* target, int32_t tag) { m_value->setTarget(target, tag, false); }
void UControl::setTag(int32_t tag) { m_value->setTag(tag); }
int32_t UControl::getTag() const { return m_value->getTag(); }

void UControl::registerEditModifiers()
{
    GEditModifiers& group = GEditModifierPool::live().findOrAddGroup(kUControlResetGroup);
    for (int32_t i = 0; i < group.countActions(); ++i)
        if (std::string_view(group.getActionName(i)) == kUControlResetAction)
            return;
    group.setModifiers(kUControlResetAction, kUControlResetWord);
}

uint32_t UControl::currentModifiers()
{
    UViewHost* host = UView::host();
    return host ? host->modifiers() : 0;
}

uint32_t UControl::lastMouseButtons()
{
    UViewHost* host = UView::host();
    return host ? host->lastButtons() : 0;
}

bool UControl::trackingStep()
{
    UViewHost* host = UView::host();
    return host && host->trackingStep();
}

int64_t UControl::ticks()
{
    UViewHost* host = UView::host();
    return host ? host->ticks() : 0;
}

bool UControl::checkResetToDefault()
{
    if (lastMouseButtons() != 1)
        return false;
    const int32_t word = GEditModifierPool::live().getModifiers(kUControlResetGroup, kUControlResetAction);
    if (word == 0 || static_cast<uint32_t>(word) != currentModifiers())
        return false;
    return m_value->resetToDefault();
}

bool UControl::describeControl(const Orvantide::Point& where, bool interactiveOnly, UValue*& value, std::string& name)
{
    if (interactiveOnly && !isInteractive())
        return false;
    value = m_value;
    name = getTitle();
    if (name.empty() && m_value->getTarget()) {
        CmString text;
        FMessage ask("Get Value Name");
        ask.setObjectArg("Value", m_value);
        ask.setObjectArg("String", &text);
        (void)m_value->getTarget()->notify(ask);
        name = text.getText();
    }
    if (name.empty())
        getTooltip(name, where);
    return value != nullptr;
}

void UControl::getTooltip(std::string& out, const Orvantide::Point& where)
{
    CmObject* owner = nullptr;
    if (s_tooltipOwner)
        if (UView* window = getWindow())
            owner = s_tooltipOwner(window);
    if (owner) {
        CmString result;
        UPoint at(where);
        FMessage ask("GetToolTip");
        ask.setObjectArg("control", this);
        ask.setObjectArg("result", &result);
        ask.setObjectArg("where", &at);
        if (owner->notify(ask) == 1) {
            out = result.getText();
            return;
        }
    }
    UView::getTooltip(out);
}

void UControl::update(CmObject* sender, int32_t message)
{
    if (!m_value || sender != m_value)
        return;
    if (message == UValue::kMessageChanged) {
        const bool enabled = m_value->isEnabled();
        UView::setEnabled(enabled);
        if (!enabled && hasFocus())
            UView::host()->setFocusView(nullptr);
        redrawControl();
    } else if (message == UValue::kMessageDestroyed) {
        UValue* dying = m_value;
        m_value = nullptr;
        dying->removeDependent(this);
        // A value destroyed while others still count on it (a member, not a counted object) gives
        // up our reference; at 1 or less it is already on its way out.
        if (dying->getRefCount() > 1)
            dying->releaseReference();
        bindValue(new UIntValue(0, 100));
    }
}

int32_t UControl::notify(FMessage& message)
{
    if (!message.hasName("Wheel"))
        return 0;
    if (message.getInt64Arg("Axis") == 2)
        return 1;
    UValue& value = *m_value;
    if (!value.isEnabled() || value.getMode() == UValue::kModeTwoState)
        return 0;
    value.beginEdit();
    int64_t distance = message.getInt64Arg("Distance");
    if (value.getMode() == UValue::kModeNumericParameter)
        distance = -distance;
    const int64_t range = static_cast<int64_t>(value.getMax()) - value.getMin();
    if (value.getFlagBit15() || range < 150) {
        if (distance < 0)
            value.decrement();
        else
            value.increment();
    } else {
        const double factor = (currentModifiers() & 1) ? 0.002 : 0.01;
        const double normalized =
            std::clamp(static_cast<double>(value.getNormalized()) + static_cast<double>(distance) * factor, 0.0, 1.0);
        value.setNormalized(static_cast<float>(normalized));
        value.sendChange();
    }
    value.setEditingFlag(false);
    return 1;
}
