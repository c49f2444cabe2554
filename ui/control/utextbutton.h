#pragma once

#include <cstdint>

#include "ui/control/udialogcontrol.h"

// The dialog push button, drawn by the framework with the scheme: the button face (pressed while
// the mouse holds it down inside), a one-pixel frame when it is its dialog's default button, the
// focus mark and a greyed title while its value is disabled. It fires (sets the value's maximum
// and sends it to the target) only when the mouse is let go inside; with the keyboard focus,
// Return fires on the press and Space on the release, and both keys stay with the button rather
// than going on to key commands. A dialog tells its buttons apart by their values' tags.
//
// It takes the keyboard focus on clicks only while enabled. UI thread.
class UTextButton : public UDialogControl {
    CM_DECLARE_CLASS(UTextButton, UDialogControl)
public:
    // Bit of the options word: inside a modal dialog the button becomes the default button when it
    // gets the keyboard focus.
    static constexpr int32_t kDefaultOnFocus = 0x1;
    // What sizeToFit adds to the title's width.
    static constexpr int32_t kTitlePadding = 25;

    UTextButton();
    // An empty frame becomes (0, 0, scheme metric 2, scheme metric 1); a null value binds a new
    // integer value 0..100.
    UTextButton(const URect& frame, int32_t options, UValue* value, const char* title);
    // For clones: neither pressed nor holding a Space press.
    UTextButton(const UTextButton& other);

    int32_t getOptions() const { return m_options; }
    bool isPressed() const { return m_pressed; }
    bool isWindowActive() const { return m_windowActive; }

    // The default frame is drawn from now on.
    void setDefaultButton(bool isDefault) override;
    bool isDefaultButton() const override { return m_isDefault; }
    void setEnabled(bool enabled) override;
    void update(CmObject* sender, int32_t message) override;
    // The wheel is refused (answer 0).
    int32_t notify(FMessage& message) override;

    bool onMouseDown(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    void focusGained() override;
    void focusLost() override;
    bool windowActivated(int32_t state) override;
    // Widens the frame to the title's width in scheme font 1 plus 25, by the attachment bits.
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;

    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawFocus(UDrawPort& port, bool hasFocus) override;

private:
    void setPressed(bool pressed);
    void fire();

    int32_t m_options = 0;
    bool m_isDefault = false;
    bool m_windowActive = true;
    bool m_pressed = false;
    bool m_spaceHeld = false;
};
