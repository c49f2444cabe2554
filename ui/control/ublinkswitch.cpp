#include "ui/control/ublinkswitch.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"

CM_REGISTER_CLASS(UBlinkSwitch, 0)

UBlinkSwitch::UBlinkSwitch(const URect& frame, UBitmap* bitmap, UValue* value, UValue* blinkValue)
    : USwitch(frame, value, bitmap, kToggle | kActOnMouseDown)
{
    observe(blinkValue);
}

UBlinkSwitch::UBlinkSwitch(const UBlinkSwitch& other) : USwitch(other)
{
    observe(other.m_blinkValue);
}

UBlinkSwitch::~UBlinkSwitch()
{
    if (m_blinking)
        setIdleEnabled(false);
    if (m_blinkValue)
        m_blinkValue->removeDependent(this);
}

void UBlinkSwitch::observe(UValue* blinkValue)
{
    m_blinkValue = blinkValue;
    if (m_blinkValue)
        m_blinkValue->addDependent(this);
    followCondition();
}

void UBlinkSwitch::followCondition()
{
    const UValue* value = getValueObject();
    const bool wanted = value->getValue() != value->getMin() && m_blinkValue &&
                        m_blinkValue->getValue() == m_blinkValue->getMin();
    if (wanted && !m_blinking)
        startBlinking();
    else if (!wanted && m_blinking)
        stopBlinking();
}

void UBlinkSwitch::startBlinking()
{
    m_blinking = true;
    setIdleEnabled(true);
}

void UBlinkSwitch::stopBlinking()
{
    m_blinking = false;
    setIdleEnabled(false);
    setPressed(false);
    redrawSwitch();
}

void UBlinkSwitch::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_blinkValue) {
        if (message == UValue::kMessageDestroyed) {
            m_blinkValue->removeDependent(this);
            m_blinkValue = nullptr;
            if (m_blinking)
                stopBlinking();
        } else if (message == UValue::kMessageChanged) {
            followCondition();
        }
        return;
    }
    USwitch::update(sender, message);
    if (sender == getValueObject())
        followCondition();
}

void UBlinkSwitch::idle()
{
    if (!m_blinking)
        return;
    const bool lit = ticks() % kBlinkPeriodMs > kBlinkPeriodMs / 2;
    if (lit == isPressed())
        return;
    setPressed(lit);
    redrawSwitch();
}
