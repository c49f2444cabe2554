#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "ui/control/ucontrol.h"

class UDataPackage;
class UDrawDevice;

// Shows its value as one line of text inside a data field, with the view's title as a label beside
// the field. The view's bounds are always the field's inner rectangle; the label and the border are
// drawn in the rest of the frame. The base of every text-like control (edit fields, value boxes,
// time and preset fields), which read the display flags above 0x4000 themselves.
//
// Look: the own font and brush start from the scheme; set explicitly (setFont, setBrush) they win
// over the scheme at drawing time. Texts that come from outside (dropped text) only ever go through
// the value's own text operation. UI thread.
class UTextDisplay : public UControl {
    CM_DECLARE_CLASS(UTextDisplay, UControl)
public:
    enum DisplayFlags : uint32_t {
        kBordered = 0x1,
        kNoComputedWidth = 0x2,
        kFieldRight = 0x4,
        kNoTextWhenDisabled = 0x8,
        kWidthFollowsFrame = 0x10,
        kLedLook = 0x20,
        kKeepDataColor = 0x40,
        kShorten = 0x80,
        kTransparentLook = 0x200,
        kMarkDefault = 0x400,
        kTextTooltip = 0x1000,
        kNoContent = 0x2000,
        kAcceptsText = 0x4000,
    };
    // Bits of the own-look byte.
    static constexpr uint8_t kOwnBrush = 0x1;
    static constexpr uint8_t kOwnFont = 0x2;
    // The field width computed for a titled display without flag 0x10.
    static constexpr int32_t kDefaultFieldWidth = 100;

    UTextDisplay();
    // A null value binds a new empty text value that only this display holds. A negative field
    // width lets the display compute one when it has a title.
    UTextDisplay(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
                 int32_t fieldWidth = -1);
    UTextDisplay(const UTextDisplay& other);

    // --- the display's own operations
    // Explicit from now on; opaque; flag 0x40 keeps the scheme's data colour.
    virtual void setFont(const UFont& font);
    virtual void setAlignment(int32_t alignment);
    virtual void setBrush(const UBrush& brush);
    virtual void setDisplayFlags(uint32_t flags);
    virtual uint32_t getDisplayFlags() const { return m_displayFlags; }
    // At most the frame's width; the bounds follow.
    virtual void setFieldWidth(int32_t width);
    // The value's text; empty while the value is disabled and flag 0x8 is set.
    virtual void getText(std::string& text) const;
    // Through the value's text operation; a disabled value is left alone.
    virtual void setText(const char* text);
    virtual void setSuffix(const char* suffix);
    virtual UFont getDrawFont() const;
    virtual void drawText(UDrawDevice& port, const URect& rect);

    int32_t getAlignment() const { return m_alignment; }
    int32_t getFieldWidth() const { return m_fieldWidth; }
    const std::string& getSuffix() const { return m_suffix; }
    uint8_t getOwnLook() const { return m_ownLook; }
    const UFont& getOwnFont() const { return m_font; }
    // The own brush when explicit, else the scheme's LED or data-field background.
    UBrush getBackgroundBrush() const;
    // 0 in the transparent look without border; 3 for left alignment, else 1.
    int32_t getTextMargin() const;
    // The label's width in its font ("smalllabel" in the LED look, else "label"); 0 without title.
    int32_t getLabelWidth() const;
    // The label, beside the field rectangle (frame-relative).
    void drawLabel(UDrawDevice& port, const URect& field);

    // --- dropped text (flag 0x4000); the package's first "CmString" is taken
    bool dragEnter(UDataPackage* package);
    void dragLeave();
    int32_t dragOver(UDataPackage* package);
    // 2 (copied) when a text was taken, else 0 (refused).
    int32_t drop(UDataPackage* package);
    // The same as a drag's target.
    bool dragEnter(const Orvantide::Point& point, UDragPack* pack) override;
    bool dragOver(const Orvantide::Point& point, UDragPack* pack) override;
    void dragLeave(const Orvantide::Point& point, UDragPack* pack) override;
    int32_t drop(const Orvantide::Point& point, UDragPack* pack) override;

    // --- view and control operations
    // "Wheel" is never handled here; the rest as the control.
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    // Subviews first; otherwise "TD Mouse Down" to the value's target, handled when it answers.
    bool onMouseDown(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    void setEnabled(bool enabled) override;
    // As the control; a change of the enabled state also redraws the label outside the field.
    void update(CmObject* sender, int32_t message) override;
    void focusGained() override;
    void focusLost() override;
    void setTitle(const char* title) override;
    using UControl::setFrame;
    bool setFrame(const URect& frame, bool redraw) override;
    void resizeSubviews(const URect& oldBounds) override;
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void updateBounds() override;
    bool isInteractive() const override { return false; }

protected:
    bool isLed() const { return (m_displayFlags & kLedLook) != 0; }
    bool isBordered() const { return (m_displayFlags & kBordered) != 0; }
    // What the border adds to the field on both sides together.
    int32_t borderAllowance() const;

private:
    // Holds the made value while the base binds it.
    UTextDisplay(const URect& frame, uint32_t displayFlags, const Orvantide::IPtr<UValue>& value,
                 const char* title, int32_t fieldWidth);
    void setUpLook();
    URect labelRect(const URect& field, int32_t textWidth) const;

    UFont m_font;
    UBrush m_brush;
    uint8_t m_alignment = 0;
    uint8_t m_ownLook = 0;
    uint32_t m_displayFlags = 0;
    int32_t m_fieldWidth = -1;
    std::string m_suffix;
    bool m_dragAccepted = false;
};
