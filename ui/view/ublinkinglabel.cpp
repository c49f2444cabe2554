#include "ui/view/ublinkinglabel.h"

#include "foundation/message/fmessage.h"

UBlinkingLabel::UBlinkingLabel(const URect& frame, const char* text, int32_t alignment, int32_t fit)
    : ULabel(frame, text, alignment, fit)
{
}

UBlinkingLabel::UBlinkingLabel(const UBlinkingLabel& other) : ULabel(other), m_period(other.m_period)
{
    // A copy starts still: the idle registration belongs to the original.
}

UBlinkingLabel::~UBlinkingLabel()
{
    if (m_blinking)
        setIdleEnabled(false);
}

void UBlinkingLabel::setBlinking(bool blinking)
{
    if (static_cast<uint8_t>(blinking) == m_blinking)
        return;
    m_blinking = blinking ? 1 : 0;
    setIdleEnabled(blinking);
    if (!blinking)
        (void)show();
}

void UBlinkingLabel::blinkAt(int64_t ticks)
{
    if (m_period <= 0)
        return;
    if (ticks % m_period > m_period / 2)
        (void)show();
    else
        (void)hide();
}

int32_t UBlinkingLabel::notify(FMessage& message)
{
    if (!message.hasName("Idle"))
        return 0;
    UViewHost* viewHost = host();
    blinkAt(viewHost ? viewHost->ticks() : 0);
    return 1;
}

void UBlinkingLabel::idle()
{
    FMessage message("Idle");
    (void)notify(message);
}
