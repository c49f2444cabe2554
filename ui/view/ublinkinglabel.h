#pragma once

#include <cstdint>

#include "ui/view/ulabel.h"

// A label that blinks on the window system's idle step while blinking is on: hidden for the first
// half of each period (tick count modulo the period up to half of it), shown for the rest. Turning
// blinking off leaves it shown. UI thread.
class UBlinkingLabel : public ULabel {
public:
    UBlinkingLabel() = default;
    UBlinkingLabel(const URect& frame, const char* text, int32_t alignment = 0, int32_t fit = 0);
    UBlinkingLabel(const UBlinkingLabel& other);
    ~UBlinkingLabel() override;
    CmObject* clone() const override { return cmCloneOf<UBlinkingLabel>(this); }

    void setBlinking(bool blinking);
    bool isBlinking() const { return m_blinking != 0; }
    int32_t getPeriod() const { return m_period; }

    // "Idle" shows or hides the label by the tick count; answers 1 for it, 0 for other messages.
    int32_t notify(FMessage& message) override;
    // The window system's idle step for registered views.
    void idle() override;

private:
    void blinkAt(int64_t ticks);

    uint8_t m_blinking = 0;
    int32_t m_period = 500;
};
