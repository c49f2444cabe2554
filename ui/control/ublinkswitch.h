#pragma once

#include "ui/control/uswitch.h"

// A bitmap switch that blinks (its pressed look on for 250 ms of every 500) while its value is on
// and a second value, the blink value, is off; a toggle that acts on mouse down. It observes the
// blink value without holding it and forgets it when it goes. Blinking runs on the window
// system's idle step. UI thread only.
class UBlinkSwitch : public USwitch {
    CM_DECLARE_CLASS(UBlinkSwitch, USwitch)
public:
    static constexpr int32_t kBlinkPeriodMs = 500;

    UBlinkSwitch() = default;
    UBlinkSwitch(const URect& frame, UBitmap* bitmap, UValue* value, UValue* blinkValue);
    // Observes the same blink value.
    UBlinkSwitch(const UBlinkSwitch& other);
    UBlinkSwitch& operator=(const UBlinkSwitch&) = delete;
    ~UBlinkSwitch() override;

    UValue* getBlinkValue() const { return m_blinkValue; }
    bool isBlinking() const { return m_blinking; }

    void update(CmObject* sender, int32_t message) override;
    void idle() override;

private:
    void observe(UValue* blinkValue);
    void followCondition();
    void startBlinking();
    void stopBlinking();

    UValue* m_blinkValue = nullptr; // observed, not held
    bool m_blinking = false;
};
