#pragma once

#include <cstdint>

#include "foundation/graphics/ufont.h"
#include "foundation/object/funknown.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/lists/umatrixdef.h"
#include "ui/view/uframe.h"

class UCheckBox;
class UColorCell;
class UFontTable;
class UIntValue;
class UMatrixView;
class UTextButton;
class UValue;

// The frame of four check boxes Bold, Italic, Underline, Strikeout: bits 0x1, 0x2, 0x4, 0x8 of a
// font's style word. Answers the class name "UFrame".
class UFontStyleFrame : public UFrame {
public:
    static constexpr int32_t kStyles = 4;

    explicit UFontStyleFrame(const URect& frame);
    ~UFontStyleFrame() override;

    void setStyleBits(uint16_t style);
    uint16_t getStyleBits() const;
    UCheckBox* getCheckBox(int32_t index) const { return m_boxes[index]; }

private:
    UValue* m_values[kStyles] = {};  // one reference each
    UCheckBox* m_boxes[kStyles] = {}; // subviews
};

// The rows of the font list: each face's name drawn in that face.
class UFontListDef : public UMatrixDef {
public:
    explicit UFontListDef(const UFontTable& table) : m_table(table) {}
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;

private:
    const UFontTable& m_table;
};

// The program's own font dialog: the faces of the font table, style check boxes, a size box
// (1 to 200), a colour cell and, with an apply target, an Apply button that sends the current
// choice (update with a temporary font and message 1) and keeps the dialog open. OK (tag 1) takes
// the choice into the kept font; Cancel (-1) leaves it. UI thread, one modal run on the stack.
class UFontDialog : public UModalDialog {
    CM_DECLARE_CLASS(UFontDialog, UModalDialog)
public:
    enum Tag : int32_t { kOk = 1, kCancel = -1, kApply = 2 };

    // The apply target is borrowed (null: no Apply button); a null table is the program's.
    explicit UFontDialog(CmObject* applyTarget, const UFontTable* table = nullptr);
    ~UFontDialog() override;

    // Shows the font: its face's row selected (none when the table lacks it), style, size, colour.
    void setFont(const UFont& font);
    const UFont& getFont() const { return m_font; }
    bool isCancelled() const { return m_cancelled; }

    UMatrixView* getFontList() const { return m_list; }
    UFontStyleFrame* getStyleFrame() const { return m_styleFrame; }
    UIntValue* getSizeValue() const { return m_size; }
    UColorCell* getColorCell() const { return m_colorCell; }
    UTextButton* getApplyButton() const { return m_apply; }

    // Button values by tag: OK, Cancel, Apply.
    void update(CmObject* sender, int32_t message) override;
    // "ColorCell Selected" opens the colour selector on the cell's colour (handled even when
    // cancelled); other messages go to the dialog.
    int32_t notify(FMessage& message) override;

private:
    // The selected face with the style, size and colour of the controls; false without a row.
    bool currentChoice(UFont& font) const;

    bool m_cancelled = true;
    UFont m_font;
    const UFontTable& m_table;
    UMatrixView* m_list = nullptr;
    UFontStyleFrame* m_styleFrame = nullptr;
    UIntValue* m_size = nullptr; // one reference
    UColorCell* m_colorCell = nullptr;
    UTextButton* m_apply = nullptr;
    CmObject* m_applyTarget = nullptr;
};

// Picks a font for a UI element. Linux has no system font dialog: choose always runs UFontDialog,
// whatever the stored flag says.
class UFontSelector : public CmObject {
    CM_DECLARE_CLASS(UFontSelector, CmObject)
public:
    explicit UFontSelector(int32_t useSystemDialog = 0) : m_useSystemDialog(useSystemDialog) {}
    UFontSelector(const UFont& font, int32_t useSystemDialog) : m_font(font), m_useSystemDialog(useSystemDialog) {}
    UFontSelector(const UFontSelector& other) = default;

    // True when the user confirmed; the font then holds the choice.
    bool choose(CmObject* applyTarget);
    const UFont& getFont() const { return m_font; }
    int32_t getUseSystemDialog() const { return m_useSystemDialog; }

private:
    UFont m_font;
    int32_t m_useSystemDialog = 0;
};
