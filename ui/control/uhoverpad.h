#pragma once

#include <cstdint>

#include "ui/control/ucontrol.h"

class UTimer;

// An area whose value is 1 while the mouse rests over it and 0 otherwise; only one pad in the
// program is hovered at a time. Option 0x1 waits 75 ms of rest before hovering; option 0x2 hovers
// only while a modifier key is held. When the pad is left while a text field is being edited,
// the hover stays until that field changes. UI thread.
class UHoverPad : public UControl {
    CM_DECLARE_CLASS(UHoverPad, UControl)
public:
    static constexpr uint32_t kDelayed = 0x1;
    static constexpr uint32_t kModifierOnly = 0x2;
    static constexpr int32_t kDelayMs = 75;

    UHoverPad() = default;
    UHoverPad(const URect& frame, UValue* value, uint32_t options);
    // The copy has no timer and is not hovered.
    UHoverPad(const UHoverPad& other);
    UHoverPad& operator=(const UHoverPad&) = delete;
    ~UHoverPad() override;

    // The hovered pad gets 0 and is let go; `pad` (null: none) is retained and gets 1.
    static void setHoveredPad(UHoverPad* pad);
    static UHoverPad* hoveredPad();
    // The text field whose change ends a hover kept while it was edited; null for none.
    static UView* watchedTextField();

    uint32_t getOptions() const { return m_options; }
    bool isWaiting() const { return m_timer != nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    bool isInteractive() const override { return false; }

private:
    void killTimer();

    uint32_t m_options = 0;
    UTimer* m_timer = nullptr;
};
