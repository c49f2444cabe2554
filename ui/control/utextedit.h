#pragma once

#include <cstdint>
#include <string>

#include "ui/control/utextdisplay.h"
#include "ui/control/utexteditcell.h"

// A text display that is edited in place: it looks like any display until it gets the keyboard
// focus (a click, or a double click with flag 0x800), then its embedded cell opens the field over
// the text and the value takes the text when editing ends. Display flags above the display's own:
// 0x10 no sizeToFit at construction, 0x100 keep the focus after Return or Escape, 0x800 only a
// double click starts editing, 0x8000 live update, 0x10000 Return with an unchanged text still
// sends, 0x20000 Return or Escape close the window.
//
// The cell lives inside the edit and is bound to the edit's value. UI thread.
class UTextEdit : public UTextDisplay {
    CM_DECLARE_CLASS(UTextEdit, UTextDisplay)
public:
    enum EditFlags : uint32_t {
        kNoSizeToFit = 0x10,
        kKeepFocusAfterEdit = 0x100,
        kDoubleClickToEdit = 0x800,
        kLiveUpdate = 0x8000,
        kSendUnchanged = 0x10000,
        kCloseWindowAfterEdit = 0x20000,
    };

    UTextEdit();
    // A null value binds a new empty text value.
    UTextEdit(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
              int32_t fieldWidth = -1);
    // A new text value holding `text`.
    UTextEdit(const URect& frame, uint32_t displayFlags, const char* title, int32_t fieldWidth,
              const char* text);
    // The view and look copied; the copy's cell is idle and bound to the same value.
    UTextEdit(const UTextEdit& other);
    ~UTextEdit() override;

    // The text switch's in-place editor and the window system's typed text; the "UTextEdit"
    // start-up record calls it.
    static void installHooks();

    UTextEditCell& cell() { return m_cell; }
    const UTextEditCell& cell() const { return m_cell; }
    bool isEditing() const { return m_cell.isEditing(); }
    const std::string& getCellText() const { return m_cell.getCellText(); }
    void select(int32_t first, int32_t last) { m_cell.select(first, last); }
    void focusAfterEdit() { m_cell.focusAfterEdit(); }

    // "Wheel" as a control; "SyncValue" writes the field's text into the value without ending the
    // editing; the rest to the cell, then to the display.
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    // Letting go of Delete writes a live field's text; every release is taken.
    bool keyUp(const UKey& key) override;
    void focusGained() override;
    void focusLost() override;
    void windowMoved() override;
    void removed(UView* from) override;
    void attached(UView* to) override;
    void setValueObject(UValue* value) override;
    // As the display; a destroyed value's replacement is bound to the cell too.
    void update(CmObject* sender, int32_t message) override;
    bool isInteractive() const override { return true; }
    void setDisplayFlags(uint32_t flags) override;
    // Empty while the value is disabled and flag 0x8 is set; else the cell's text.
    void getText(std::string& text) const override;
    void setText(const char* text) override;

private:
    void setUpEditing(uint32_t displayFlags);

    UTextEditCell m_cell;
    // Editing began with the press now being handled: that press leaves the text selected.
    bool m_pressBeganEditing = false;
};

// A text edit whose field and display show one "*" per character; its value holds the clear text.
class UPasswordDisplay : public UTextEdit {
    CM_DECLARE_CLASS(UPasswordDisplay, UTextEdit)
public:
    UPasswordDisplay();
    UPasswordDisplay(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
                     int32_t fieldWidth = -1);
    UPasswordDisplay(const URect& frame, uint32_t displayFlags, const char* title, int32_t fieldWidth,
                     const char* text);
    UPasswordDisplay(const UPasswordDisplay& other);

    // The edit's text; stars while display flag 0x8000 is set.
    void getText(std::string& text) const override;
    // Always stars.
    void drawText(UDrawDevice& port, const URect& rect) override;
};
