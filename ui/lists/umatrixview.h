#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "ui/control/uscrollview.h"

class UColumnList;
class UMatrixDef;
class UMatrixView;

// The content view of a table inside its scroll view: draws the rows through the definition and
// turns clicks into selections and cell clicks.
class UMatrixClient : public UView {
    CM_DECLARE_CLASS(UMatrixClient, UView)
public:
    UMatrixClient() = default;
    UMatrixClient(const URect& frame, UMatrixView* matrix);
    UMatrixClient(const UMatrixClient& other) : UView(other) {}

    UMatrixView* getMatrixView() const { return m_matrix; }
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;

private:
    UMatrixView* m_matrix = nullptr; // the scroll view around this one
};

// The program's table: a scrolling grid of rows (only their count is known here) and the columns
// of a shared column list; a definition (`UMatrixDef`) draws the cells and answers clicks. The
// view keeps the row selection unless the definition does (flag 0x400000).
//
// Least form: rows, the selection, cell geometry, drawing and clicks; the column header, keys,
// cell focus, in-place editors, drag and drop and type-ahead come with the tables' own work.
// UI thread.
class UMatrixView : public UScrollView {
    CM_DECLARE_CLASS(UMatrixView, UScrollView)
public:
    // View flags the table reads (the low ones are the scroll view's own).
    static constexpr uint64_t kMouseSelects = 0x80000;
    static constexpr uint64_t kSingleSelection = 0x100000;
    static constexpr uint64_t kKeepSelection = 0x200000;
    static constexpr uint64_t kDefinitionSelects = 0x400000;
    static constexpr uint64_t kLastColumnFills = uint64_t(1) << 32;
    // The row background of odd rows (option 0x2).
    static constexpr uint32_t kStripedRows = 0x2;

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
    int32_t getColumnCount() const;
    UColumnList* getColumnList() const { return m_columns; }
    // Null: nothing. The view becomes the list's dependent.
    void setColumnList(UColumnList* columns);
    UMatrixDef* getMatrixDef() const { return m_definition; }
    // Null or the definition held: nothing. Otherwise the old one is detached and released and the
    // new one (the caller's reference) attached.
    void setMatrixDef(UMatrixDef* definition);

    // A negative count is ignored. With 0x200000, rows appearing with none selected select one:
    // row 0, or the last row when the selected row fell off the end.
    void setRowCount(int32_t count);
    int32_t getRowCount() const { return m_rowCount; }
    void setRowMetric(int32_t height);
    int32_t getRowHeight() const { return m_rowHeight; }

    bool isRowSelected(int32_t row) const;
    // Rows outside the table are ignored; single selection deselects the others first.
    void selectRow(int32_t row);
    void deselectRow(int32_t row);
    void selectAll();
    void deselectAll();
    int32_t getFirstSelectedRow() const;
    // Redraws one row (-1 the whole visible part) at once; other rows outside the table: nothing.
    void redrawRow(int32_t row);

    int32_t getDataWidth() const;
    bool lastColumnFills() const;
    // The content view's frame as the rows and columns want it.
    URect getDataRect() const;
    void relayout();
    // Of the visible column's cell in content coordinates; false (and an empty rectangle) when the
    // column lies outside the data width.
    bool cellRect(int32_t visibleIndex, int32_t row, URect& rect) const;
    // The column id and row at a content point; false outside every cell.
    bool cellAt(const Orvantide::Point& point, int32_t& column, int32_t& row) const;

    // The column list changed: lay out and redraw.
    void update(CmObject* sender, int32_t message) override;
    void resizeSubviews(const URect& oldBounds) override;

private:
    void build(UColumnList* columns);
    void setSelectedBit(int32_t row, bool selected);

    UMatrixClient* m_client = nullptr; // the scroll view's content
    UColumnList* m_columns = nullptr;  // one reference; this view is its dependent
    UMatrixDef* m_definition = nullptr; // owned (one reference)
    std::vector<bool> m_selection;
    uint64_t m_flags = 0;
    uint32_t m_matrixOptions = 0;
    int32_t m_rowCount = 0;
    int32_t m_rowHeight = 16;
};
