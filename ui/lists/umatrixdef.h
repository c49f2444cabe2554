#pragma once

#include <cstdint>

#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"

class UDragPack;
class UDrawPort;
class UMatrixView;

// The data side of a table: each table subclasses it to draw its cells and answer clicks; it may
// keep the row selection itself. The view knows only a row count, a column list and this
// definition. The base draws nothing and lets every row be selected. UI thread.
class UMatrixDef : public CmObject {
    CM_DECLARE_CLASS(UMatrixDef, CmObject)
public:
    UMatrixDef() = default;
    UMatrixDef(const UMatrixDef& other) : CmObject(other) {}
    ~UMatrixDef() override = default;

    UMatrixView* getMatrixView() const { return m_matrixView; }

    // When the content view is attached to a shown window, before initColors.
    virtual bool onAttached();
    // For every visible cell being drawn, after the row's background, clipped to the cell.
    virtual bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row);
    // For a selected row before its cells; true when it painted the selection itself.
    virtual bool drawRowSelection(UDrawPort& port, const URect& rowRect, int32_t row);
    // After a click on a cell, Return on the focus cell, or an edit move landing on a cell; true when
    // handled (an editor was opened, for instance).
    virtual bool onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard);
    // May the cell become the focus cell?
    virtual bool canFocusCell(int32_t column, int32_t row);
    // Where the user went: a cell clicked (row, column, true), a click outside the rows (-1, -1,
    // false), a keyboard move of the focus row (row, -1, false).
    virtual bool cellEntered(int32_t row, int32_t column, bool byMouse);
    // Width of a text in the list font; 0 while detached.
    virtual int32_t measureText(const char* text, bool bold);
    // When the content view is attached: the place for setColor.
    virtual void initColors() {}
    // Every selection and deselection of a row; with the view's 0x400000 the whole act.
    virtual bool selectRow(int32_t row);
    virtual bool deselectRow(int32_t row);
    // Asked while the definition keeps the selection.
    virtual bool isRowSelected(int32_t row);
    // Before keyboard navigation selects a row not selected yet.
    virtual void previewRow(int32_t row) { (void)row; }
    // Not asked by the table; for subclasses.
    virtual bool subclassHookA() { return true; }
    virtual bool subclassHookB() { return true; }
    // While a drag passes over the rows (-1, -1 off the cells): 0 refuses.
    virtual int32_t dragRows(UDragPack* pack, int32_t column, int32_t row);
    virtual bool dropRows(UDragPack* pack, int32_t column, int32_t row);
    // First, for every key the content view receives; true when handled.
    virtual bool filterKey(uint32_t key);
    // The pointer moves over a cell; the move handler's answer.
    virtual bool mouseOverCell(int32_t column, int32_t row);
    // The text that stands for a row when rows are searched by text; null for no row.
    virtual const char* getRowItem(int32_t row);
    // Around a full redraw: nextRow after each row, also each one skipped above the update area.
    virtual void beginRows() {}
    virtual void nextRow() {}
    virtual void endRows() {}
    // Told when attached to a view or detached (null).
    virtual void setMatrixView(UMatrixView* view) { m_matrixView = view; }

    // The colour table of the attached view's content view (see UMatrixClient); nothing while
    // detached or for an index outside it.
    void setColor(int32_t index, const UColor& color);
    // The scheme colour of that name; the entry stays when the scheme has none.
    void setColorByName(int32_t index, const char* name);
    UColor getColor(int32_t index) const;

private:
    UMatrixView* m_matrixView = nullptr; // not owned
};
