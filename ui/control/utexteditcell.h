#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "ui/view/ukey.h"

class FMessage;
class UDrawPort;
class UTextEditField;
class UTimer;
class UValue;
class UView;

// Edits a view's text in place. The cell is idle until its owner gains the keyboard focus; then it
// opens its field (UTextEditField) over the owner's text rectangle, drawn by the owner in the
// owner's font and colours with a blinking caret and the selection in scheme colours 25 and 27,
// and takes the owner's keys and the window system's typed text. When editing ends (focus lost,
// Return, the owner moving or leaving its window, the cell going) a changed text is written into
// the value; Escape ends it without writing.
//
// The owner's keyDown hands its keys to keyDown here, so that the owner sees them first; while the
// field is open every key ends here and none reaches the key commands. Only one cell edits at a
// time (the focus is one); the window system's typed text goes to it.
//
// The cell holds a reference to its value; the owner is borrowed (it embeds the cell). UI thread.
class UTextEditCell : public CmObject {
    CM_DECLARE_CLASS(UTextEditCell, CmObject)
public:
    enum CellFlags : uint32_t {
        kKeepFocus = 0x1,      // the focus stays after Return or Escape
        kPassword = 0x2,
        kClosing = 0x4,        // set only while editing ends
        kLiveUpdate = 0x8,     // typing, pasting and Delete write the value at once
        kSendUnchanged = 0x10, // Return with an unchanged text still sends the value's change
        kCloseWindow = 0x20,   // Return or Escape close the window that holds the field
    };
    // The caret's blink period, and how many periods the sign of refused characters shows.
    static constexpr int32_t kBlinkMs = 500;
    static constexpr int32_t kRefusalPeriods = 2;

    UTextEditCell();
    ~UTextEditCell() override;
    UTextEditCell(const UTextEditCell&) = delete;
    UTextEditCell& operator=(const UTextEditCell&) = delete;

    // The cell text becomes the value's text.
    void attach(UView* owner, UValue* value);
    // A new text value holding the text.
    void attach(UView* owner, const char* text);
    // Null leaves the cell without value (nothing is written then).
    void setValue(UValue* value);
    UValue* getValue() const { return m_value; }
    // The value is going: editing ends without writing and the cell lets go of it.
    void valueDestroyed();
    UView* getOwner() const { return m_owner; }

    void beginEditing(const UFont& font, const UBrush& brush, int32_t alignment);
    void endEditing();
    bool isEditing() const { return m_field != nullptr; }
    // The cell's own copy of the text (what the value held when editing began or ended).
    const std::string& getCellText() const { return m_text; }
    // While editing the field's text, at most 254 characters; else the cell text.
    void getText(std::string& text) const;
    // While editing only the field changes; else the value is written (see the .cpp).
    void setText(const char* text);
    void select(int32_t first, int32_t last);
    bool isFull() const;
    void truncate();
    // With cell flag 0x8: the field's text into the value when it differs from what was written.
    void liveUpdate();
    // While editing: the field drawn into the owner's port; true. Else false.
    bool draw(UDrawPort& port, const platform::Rect& update);
    // The value's text into the cell and, while editing, into the field; true while editing.
    bool refresh();
    bool clickToEdit();

    // The key procedure as the owner runs it: Tab and the page keys move the focus, Return commits,
    // Escape cancels, Up and Down step numeric and list values. False for keys the field takes.
    bool handleKey(const UKeyCode& key);
    // handleKey first, then the field; true for every key while the field is open.
    bool keyDown(const UKeyCode& key);
    // A press in the owner while editing: the caret moves there (Shift extends the selection) and
    // follows the mouse while the button is held. False when not editing.
    bool mouseDown(platform::Point point, bool extend);
    // Typed text (UTF-8) into the field; characters outside the code page show the refusal sign.
    bool typeText(const char* utf8);
    // The window system's typed text, for the cell that is editing now.
    static bool deliverTextInput(const char* utf8);
    static UTextEditCell* editingCell() { return s_editing; }

    // "Idle" 1; while editing "MenuCanSelect" for tags 8 to 15 and every "MenuSelect" 1, the blink
    // timer's "Timer" 1; everything else 0.
    int32_t notify(FMessage& message) override;
    void focusAfterEdit();

    uint32_t getCellFlags() const { return m_cellFlags; }
    void setCellFlags(uint32_t flags);
    void setCellFlag(uint32_t flag, bool on) { setCellFlags(on ? (m_cellFlags | flag) : (m_cellFlags & ~flag)); }
    int32_t getMaxLength() const { return m_maxLength; }
    void setMaxLength(int32_t maximum);
    const UBrush& getBrush() const { return m_brush; }

    // --- what tests and the owner read of the open field
    const UTextEditField* field() const { return m_field.get(); }
    // The field's rectangle in the owner's coordinates.
    const URect& fieldRect() const { return m_fieldRect; }
    bool isCaretShown() const { return m_caretShown; }
    bool isRefusalShown() const { return m_refusalPeriods > 0; }
    int32_t refusedCount() const { return m_refused; }

private:
    // Redraws and tells the value after the field changed.
    void fieldChanged(uint64_t textBefore, uint64_t viewBefore, bool live);
    void invalidateField();
    void updateTextInputArea();
    void stopBlinking();

    static inline UTextEditCell* s_editing = nullptr;
    UView* m_owner = nullptr;
    UValue* m_value = nullptr;   // one reference
    UBrush m_brush;
    std::unique_ptr<UTextEditField> m_field;
    uint32_t m_cellFlags = 0;
    std::string m_text;
    int32_t m_maxLength = -1;

    // While editing.
    UFont m_font;
    platform::FontDescription m_fontSpec;
    int32_t m_ascent = 0;
    URect m_fieldRect;
    UTimer* m_blink = nullptr;
    bool m_caretShown = true;
    int32_t m_refusalPeriods = 0;
    int32_t m_refused = 0;
    bool m_endingByReturn = false;
    uint8_t m_returnModifiers = 0;
    std::string m_liveText;
};
