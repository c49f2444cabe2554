#pragma once

#include <cstdint>

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upoint.h"
#include "ui/control/uswitch.h"

// A framework-drawn switch that shows a text, over its bitmap when it has one, else over the
// scheme's button face (or a rollover face with style 0x400, or nothing with 0x800). Its title lives
// in a text value so that it can be edited in place: with style 0x2000 a double click opens an edit
// field over the switch, bound to that value; the field's first change ends the editing, deferred
// through the posted message "Remove EditControl" so that the field is not destroyed inside its own
// notice, and the value's text becomes the title.
//
// The edit field is the text-editing control's: it is made through a hook that control installs;
// without it a double click acts as a single click. UI thread.
class UTextSwitch : public USwitch {
    CM_DECLARE_CLASS(UTextSwitch, USwitch)
public:
    // Makes the in-place editor over `rect` (the switch's coordinates), bound to the text value, in
    // the switch's font; the caller receives the reference. Null: no editor.
    using EditFieldMaker = UView* (*)(const URect& rect, UValue* textValue, const UFont& font);
    static void setEditFieldMaker(EditFieldMaker maker) { s_editFieldMaker = maker; }

    // What sizeToFit adds to the title's width.
    static constexpr int32_t kTitlePadding = 25;

    UTextSwitch();
    // The title in a new text value. Kinds 1 to 3 draw the text in scheme colour 20.
    UTextSwitch(const URect& frame, UBitmap* bitmap, const char* text, uint32_t style);
    UTextSwitch(const URect& frame, UBitmap* bitmap, const char* text, uint32_t style, UValue* value);
    // The title is the text value's text form; the text value is shared (a reference added).
    UTextSwitch(const URect& frame, UBitmap* bitmap, uint32_t style, UValue* value, UValue* textValue);
    // Shares the text value; no editor.
    UTextSwitch(const UTextSwitch& other);
    ~UTextSwitch() override;

    UValue* getTextValue() const { return m_textValue; }
    UView* getEditField() const { return m_editField; }
    const UFont& getFont() const { return m_font; }
    void setFont(const UFont& font) { m_font = font; }
    void setTextOffset(const UPoint& offset) { m_textOffset = offset; }
    void setTextAlignment(int32_t alignment) { m_textAlignment = alignment; }
    int32_t getTextAlignment() const { return m_textAlignment; }

    // Redraws at once when the text differs.
    void setTitle(const char* title) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    // Without a bitmap: widened to the title's width + 25, by the attachment bits.
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void update(CmObject* sender, int32_t message) override;
    // "Remove EditControl" ends the editing; "Wheel" is refused.
    int32_t notify(FMessage& message) override;

private:
    void initText(const char* text, bool titleColor);
    void endEditing();
    bool isOnForDrawing() const;

    static inline EditFieldMaker s_editFieldMaker = nullptr;
    UFont m_font;
    UPoint m_textOffset;
    UValue* m_textValue = nullptr; // one reference
    UView* m_editField = nullptr;  // a subview while editing; observed
    int32_t m_textAlignment = 0;
};
