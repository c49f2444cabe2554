#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"

class UDrawPort;
class UMatrixView;

// The data side of a table: each table subclasses it to draw its cells and answer clicks; it may
// keep the row selection itself. The view knows only a row count, a column list and this
// definition. The base draws nothing and lets every row be selected.
//
// Least form: drawing, clicks and the selection questions; keys, drag and drop, type-ahead and
// colours come with the tables' own work. UI thread.
class UMatrixDef : public CmObject {
    CM_DECLARE_CLASS(UMatrixDef, CmObject)
public:
    UMatrixDef() = default;
    UMatrixDef(const UMatrixDef& other) : CmObject(other) {}
    ~UMatrixDef() override = default;

    UMatrixView* getMatrixView() const { return m_matrixView; }
    // Told when attached to a view or detached (null).
    virtual void setMatrixView(UMatrixView* view) { m_matrixView = view; }

    // For every visible cell being drawn, after the row's background, clipped to the cell.
    virtual bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row);
    // For a selected row before its cells; true when it painted the selection itself.
    virtual bool drawRowSelection(UDrawPort& port, const URect& rowRect, int32_t row);
    // After a click on a cell; true when handled.
    virtual bool onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard);
    // Where the user went: a cell clicked, or (-1, -1, false) for a click outside the rows.
    virtual bool cellEntered(int32_t row, int32_t column, bool byMouse);
    // Every selection and deselection of a row; with the view's 0x400000 the whole act.
    virtual bool selectRow(int32_t row);
    virtual bool deselectRow(int32_t row);
    // Asked while the definition keeps the selection.
    virtual bool isRowSelected(int32_t row);
    // The text that stands for a row when rows are searched by text; null for no row.
    virtual const char* getRowItem(int32_t row);

private:
    UMatrixView* m_matrixView = nullptr; // not owned
};
