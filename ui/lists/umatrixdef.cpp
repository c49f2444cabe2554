#include "ui/lists/umatrixdef.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UMatrixDef, 0)

bool UMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    (void)port, (void)cell, (void)column, (void)row;
    return true;
}

bool UMatrixDef::drawRowSelection(UDrawPort& port, const URect& rowRect, int32_t row)
{
    (void)port, (void)rowRect, (void)row;
    return false;
}

bool UMatrixDef::onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard)
{
    (void)cell, (void)column, (void)row, (void)byKeyboard;
    return false;
}

bool UMatrixDef::cellEntered(int32_t row, int32_t column, bool byMouse)
{
    (void)row, (void)column, (void)byMouse;
    return true;
}

bool UMatrixDef::selectRow(int32_t row) { (void)row; return true; }
bool UMatrixDef::deselectRow(int32_t row) { (void)row; return true; }
bool UMatrixDef::isRowSelected(int32_t row) { (void)row; return true; }

const char* UMatrixDef::getRowItem(int32_t row)
{
    (void)row;
    return nullptr;
}
