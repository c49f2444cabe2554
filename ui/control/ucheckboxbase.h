#pragma once

#include <cstdint>

#include "foundation/graphics/ufont.h"
#include "ui/control/ucontrol.h"

class UDrawDevice;

// The base of check boxes and radio buttons: a mark at the left, vertically centred, and the title
// 5 pixels to its right. The value's minimum means off, anything else on. A click is tracked like a
// switch (pressed while the mouse holds it down inside) and acts only when let go inside: it toggles
// between minimum and maximum (sent to the target); a radio box that is on stays on; a push box
// sends the maximum and then the minimum. Space toggles the same way inside modal dialogs.
// Kinds draw their mark (drawMark) and say its size (getMarkSize). UI thread.
class UCheckBoxBase : public UControl {
    CM_DECLARE_CLASS(UCheckBoxBase, UControl)
public:
    // Bits of the options word.
    static constexpr int32_t kRadio = 0x1;
    static constexpr int32_t kOwnFont = 0x2;
    static constexpr int32_t kPush = 0x4;
    // The gap between the mark and the title.
    static constexpr int32_t kTitleGap = 5;
    static constexpr int32_t kDefaultMarkSize = 13;

    UCheckBoxBase();
    // Takes the keyboard focus when clicked and sizes itself to mark and title.
    UCheckBoxBase(const URect& frame, UValue* value, const char* title);
    UCheckBoxBase(const UCheckBoxBase& other);

    int32_t getOptions() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }
    // The title's font from now on (option 0x2).
    void setFont(const UFont& font);
    const UFont& getFont() const { return m_font; }
    bool isOn() const;
    // Pressed with the mouse inside: kinds draw the pressed look.
    bool isPressed() const { return m_pressed; }
    // Disabled or pressed.
    bool isHighlighted() const;

    // The mark at x = 0, vertically centred; nothing in the base.
    virtual void drawMark(UDrawDevice& port);
    virtual int32_t getMarkSize() const { return kDefaultMarkSize; }

    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawFocus(UDrawPort& port, bool hasFocus) override;
    // The mark's size + 1 without a title; with one, its width in scheme font 1 + mark + 26. Only the
    // right edge moves.
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    bool onMouseDown(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    void focusGained() override;
    void focusLost() override;

protected:
    // The mark's square: x = 0, vertically centred.
    platform::Rect markBox() const;
    // The click's or the key's action on the value.
    void act();
    // The pressed look on or off (redrawn on a change).
    void setPressed(bool pressed);

private:
    platform::Rect titleRect() const;

    UFont m_font;
    int32_t m_options = 0;
    bool m_pressed = false;
};
