#pragma once

#include <cstdint>

#include "foundation/object/cmbitset.h"
#include "foundation/object/funknown.h"
#include "ui/control/uscrollview.h"
#include "ui/lists/umatrixclient.h"

class UColumnList;
class UControl;
class UDIBitmap;
class UMatrixDef;
class UScale;

// The program's table: a scrolling grid of rows (only their count is known here) and the columns
// of a shared column list; a definition (`UMatrixDef`) draws the cells and answers clicks, the
// content view (`UMatrixClient`) draws the rows and takes the mouse and the keys. The view keeps
// the row selection unless the definition does (flag 0x400000). Rows are laid out by a `UScale`
// whose step is the row height. UI thread.
class UMatrixView : public UScrollView {
    CM_DECLARE_CLASS(UMatrixView, UScrollView)
public:
    // View flags the table reads (the low ones are the scroll view's own).
    static constexpr uint64_t kRepaintThroughWindow = 0x80;
    static constexpr uint64_t kVerticalGrid = 0x20000;
    static constexpr uint64_t kHorizontalGrid = 0x40000;
    static constexpr uint64_t kMouseSelects = 0x80000;
    static constexpr uint64_t kSingleSelection = 0x100000;
    static constexpr uint64_t kKeepSelection = 0x200000;
    static constexpr uint64_t kDefinitionSelects = 0x400000;
    static constexpr uint64_t kKeepOnClick = 0x800000;
    static constexpr uint64_t kCellFocus = 0x1000000;
    static constexpr uint64_t kDragAndDrop = 0x2000000;
    static constexpr uint64_t kDialogList = 0x4000000;
    static constexpr uint64_t kTypeAhead = 0x8000000;
    static constexpr uint64_t kClickOutsideDeselects = 0x10000000;
    static constexpr uint64_t kRaisedGrid = 0x20000000;
    static constexpr uint64_t kFocusAlwaysMarked = 0x40000000;
    static constexpr uint64_t kGridToBottom = 0x80000000;
    static constexpr uint64_t kLastColumnFills = uint64_t(1) << 32;
    // Option bits.
    static constexpr uint32_t kFillFocusCell = 0x1;
    static constexpr uint32_t kStripedRows = 0x2;
    static constexpr uint32_t kHighlightSortColumn = 0x4;
    static constexpr uint32_t kBoldFirstColumn = 0x8;
    static constexpr uint32_t kToggleMode = 0x10;
    static constexpr uint32_t kToggleAlone = 0x20;
    static constexpr uint32_t kLeaveLeft = 0x40;
    static constexpr uint32_t kLeaveRight = 0x80;
    // Rows of a drag image at most.
    static constexpr int32_t kDragImageRows = 20;

    UMatrixView();
    // The view takes over the caller's reference to the definition (null: set later) and holds one
    // of its own to the columns (null: one column 100 wide). scrollBarWidth -1 is the scheme's.
    UMatrixView(const URect& frame, uint64_t flags, UMatrixDef* definition, UColumnList* columns,
                int32_t scrollBarWidth, uint32_t options);
    // A copy shares the column list; it has no definition and no rows.
    UMatrixView(const UMatrixView& other);
    UMatrixView& operator=(const UMatrixView&) = delete;
    ~UMatrixView() override;

    uint64_t getFlags() const { return m_flags; }
    uint32_t getMatrixOptions() const { return m_matrixOptions; }
    UMatrixClient* getClient() const { return m_client; }
    bool isTracking() const { return m_tracking; }
    void setTracking(bool tracking) { m_tracking = tracking; }

    virtual int32_t getColumnCount() const;
    UColumnList* getColumnList() const { return m_columns; }
    // Null: nothing. The view becomes the list's dependent.
    void setColumnList(UColumnList* columns);
    UMatrixDef* getMatrixDef() const { return m_definition; }
    // Null or the definition held: nothing. Otherwise the old one is detached and released and the
    // new one (the caller's reference) attached.
    virtual void setMatrixDef(UMatrixDef* definition);

    // A negative count, or one whose rows would reach past the 32-bit coordinate range, is refused
    // (false, nothing changes). With 0x200000 rows appearing with none selected select one: row 0,
    // or the new last row when the selected row fell off the end.
    virtual bool setRowCount(int32_t count);
    virtual int32_t getRowCount() const { return m_rowCount; }
    // Refused like a row count when the rows would no longer fit the coordinates.
    virtual void setRowMetric(int32_t height);
    virtual int32_t getRowHeight() const;
    virtual UScale* getRowLayout() const { return m_rowScale; }
    // Null: nothing. A reference is held.
    virtual void setRowLayout(UScale* scale);
    // Top of a row in content coordinates (the bottom of the last row for row == count).
    int32_t rowTop(int32_t row) const;
    // The row at a content y; -1 outside the rows.
    int32_t rowAt(int32_t y) const;

    virtual bool isRowSelected(int32_t row) const;
    // Rows outside the table are ignored; single selection deselects the others first.
    virtual void selectRow(int32_t row);
    virtual void deselectRow(int32_t row);
    virtual void selectAll();
    virtual void deselectAll();
    int32_t getFirstSelectedRow() const;
    virtual void showCell(int32_t visibleIndex, int32_t row);
    // Redraws one row (-1 the whole visible part) at once; other rows outside the table: nothing.
    virtual void redrawRow(int32_t row);
    // The selected rows (the view's own selection), at most 20, one row high each; null when none
    // is selected. The caller owns it.
    virtual Orvantide::IPtr<UDIBitmap> createDragImage();

    int32_t getFocusRow() const;
    int32_t getFocusColumn() const;
    void setFocusAndAnchorRow(int32_t row);
    void setFocusColumn(int32_t column);
    void setSelectionColumn(int32_t column) { m_selectionColumn = column; }
    int32_t getSelectionColumn() const { return m_selectionColumn; }
    void setEditView(UControl* editor, bool focus);
    UView* getEditView() const;
    // A text field over the cell reporting to target with tag.
    void editCellText(const URect& cell, const char* text, CmObject* target, int32_t tag, uint32_t options);

    int32_t getDataWidth() const;
    bool lastColumnFills() const;
    // The content view's frame as the rows and columns want it.
    virtual URect getDataRect() const;
    void relayout();
    // Of the visible column's cell in content coordinates; false (and an empty rectangle) when the
    // column lies outside the data width.
    bool cellRect(int32_t visibleIndex, int32_t row, URect& rect) const;
    // The column id and row at a content point; false outside every cell.
    bool cellAt(const Orvantide::Point& point, int32_t& column, int32_t& row) const;
    // The same for a point in window coordinates; false outside the content view.
    bool cellAtWindowPoint(const Orvantide::Point& point, int32_t& column, int32_t& row) const;

    // The column list or the row scale changed: lay out and redraw; the rest to the definition.
    void update(CmObject* sender, int32_t message) override;
    void setTitle(const char* title) override;
    void resizeSubviews(const URect& oldBounds) override;

private:
    void build(UColumnList* columns, UMatrixDef* definition);
    bool relayoutIfChanged();
    void resizeSelection(int32_t count);

    UScale* m_rowScale = nullptr;       // one reference
    int32_t m_rowCount = 0;
    bool m_tracking = false;
    int32_t m_selectionColumn = -1;
    UMatrixDef* m_definition = nullptr; // owned (one reference)
    UColumnList* m_columns = nullptr;   // one reference; this view is its dependent
    CmBitSet m_selection;
    int32_t m_selectedCount = 0; // bits set in m_selection
    uint32_t m_matrixOptions = 0;
    uint64_t m_flags = 0;
    UMatrixClient* m_client = nullptr;  // the scroll view's content
};
