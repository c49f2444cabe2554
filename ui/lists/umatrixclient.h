#pragma once

#include <cstdint>

#include "foundation/graphics/ucolor.h"
#include "platform/draw.h"
#include "ui/control/ukeyselector.h"
#include "ui/view/uview.h"

class FMessage;
class UControl;
class UMatrixView;

// The content view of a table inside its scroll view: paints the rows through the definition,
// finds the cell under a point, turns mouse, keys, context menus and drags into selections,
// focus-cell moves and questions to the definition, and hosts the in-place editor and the
// type-ahead finder. focusRow, focusColumn and anchorRow are -1 while unset. UI thread.
class UMatrixClient : public UView, public IKeySelectorSource {
    CM_DECLARE_CLASS(UMatrixClient, UView)
public:
    // Scheme numbers.
    static constexpr int32_t kFontList = 9;
    // The colour table (indices for setColor).
    enum ColorIndex : int32_t {
        kColorBackground = 0,
        kColorText = 1,
        kColorSelection = 2,
        kColorSelectedText = 3,
        kColorSortText = 4,
        kColorGrid = 5,
        kColorGridHighlight = 6,
        kColorFocus = 7,
        kColorStripe = 8,
        kColorCount = 9,
    };
    // The least time one auto-scroll step of a selection drag lasts.
    static constexpr int64_t kAutoScrollStepMs = 100;

    UMatrixClient() = default;
    UMatrixClient(const URect& frame, UMatrixView* owner, bool typeAhead);
    UMatrixClient(const UMatrixClient& other);
    UMatrixClient& operator=(const UMatrixClient&) = delete;
    ~UMatrixClient() override;

    UMatrixView* getMatrixView() const { return m_owner; }
    int32_t focusRow = -1;
    int32_t focusColumn = -1;
    int32_t anchorRow = -1;

    void setColor(int32_t index, const UColor& color);
    UColor getColor(int32_t index) const;
    platform::Color color(int32_t index) const;

    // The cell under a content point: column id, row and its rectangle; false outside every cell
    // (column and row 0, rectangle empty, when right of all columns).
    virtual bool cellAt(const Orvantide::Point& point, int32_t& column, int32_t& row, URect& cell) const;
    // Paints (or invalidates) one row at once.
    virtual void drawRow(int32_t row);
    bool cellRect(int32_t visibleIndex, int32_t row, URect& rect) const;
    void scrollToCell(int32_t visibleIndex, int32_t row);
    // Removes the present editor first; null only removes. The editor's reference passes.
    void setEditView(UControl* editor, bool focus, bool processPending = true);
    UView* getEditView() const { return m_editView; }
    bool hasEditView() const { return m_editView != nullptr; }
    void editCellText(const URect& cell, const char* text, CmObject* target, int32_t tag, uint32_t options);
    UKeySelector* getTypeAhead() const { return m_typeAhead.get(); }

    // The y where a neighbouring matrix left the keyboard (screen coordinates); -1 none.
    static int32_t savedFocusHeight();
    static void setSavedFocusHeight(int32_t y);

    // --- IKeySelectorSource
    const char* currentItemText(int32_t& index) override;
    const char* nextItemText(int32_t& index) override;
    void selectItem(int32_t index) override;

    // --- overrides
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override { (void)point; return true; }
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    void focusGained() override;
    bool dragEnter(const Orvantide::Point& point, UDragPack* pack) override;
    bool dragOver(const Orvantide::Point& point, UDragPack* pack) override;
    void dragLeave(const Orvantide::Point& point, UDragPack* pack) override;
    int32_t drop(const Orvantide::Point& point, UDragPack* pack) override;
    void windowMoved() override;
    void attached(UView* to) override;

private:
    struct RowPaint;
    void initColors();
    uint32_t modifiers() const;
    bool hasKeyFocus() const;
    void clampFocusRow();
    void paintRowBody(UDrawPort& port, int32_t row, const URect& rowRect, const platform::Rect& area, bool cellGrid);
    bool visibleRowRect(int32_t row, URect& rect) const;
    void selectionDrag(int32_t row, const URect& cell, uint32_t mods, bool kept, int32_t& endRow);
    bool closeWindowWith(int32_t tag);
    bool navigateEditing(const UKey& key);
    bool navigateCells(const UKey& key, bool& handled);
    bool navigateRows(const UKey& key);
    bool leaveView();
    int32_t pageRow(bool down) const;
    int32_t visibleIndexOf(int32_t column) const;
    int32_t visibleColumnCount() const;
    int32_t columnIdAt(int32_t visibleIndex) const;

    UMatrixView* m_owner = nullptr;
    UView* m_editView = nullptr; // one reference, also a subview; this view is its dependent
    Orvantide::IPtr<UKeySelector> m_typeAhead;
    UColor m_colors[kColorCount];
    int32_t m_dragAnswer = 0;
};
