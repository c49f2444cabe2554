#include "ui/lists/umatrixdef.h"

#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upoint.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/utextlayout.h"
#include "ui/lists/umatrixclient.h"
#include "ui/lists/umatrixview.h"

CM_REGISTER_CLASS(UMatrixDef, 0)

bool UMatrixDef::onAttached() { return true; }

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

bool UMatrixDef::canFocusCell(int32_t column, int32_t row)
{
    (void)column, (void)row;
    return true;
}

bool UMatrixDef::cellEntered(int32_t row, int32_t column, bool byMouse)
{
    (void)row, (void)column, (void)byMouse;
    return true;
}

int32_t UMatrixDef::measureText(const char* text, bool bold)
{
    if (!m_matrixView || !text || !*text)
        return 0;
    UFont font = m_matrixView->getScheme().getFont(UMatrixClient::kFontList);
    if (bold)
        font.setStyle(static_cast<uint16_t>(font.getStyle() | 1));
    UPoint size;
    (void)measureTextBlock(text, font, size);
    return size.x;
}

bool UMatrixDef::selectRow(int32_t row) { (void)row; return true; }
bool UMatrixDef::deselectRow(int32_t row) { (void)row; return true; }
bool UMatrixDef::isRowSelected(int32_t row) { (void)row; return true; }

int32_t UMatrixDef::dragRows(UDragPack* pack, int32_t column, int32_t row)
{
    (void)pack, (void)column, (void)row;
    return 0;
}

bool UMatrixDef::dropRows(UDragPack* pack, int32_t column, int32_t row)
{
    (void)pack, (void)column, (void)row;
    return false;
}

bool UMatrixDef::filterKey(uint32_t key)
{
    (void)key;
    return false;
}

bool UMatrixDef::mouseOverCell(int32_t column, int32_t row)
{
    (void)column, (void)row;
    return false;
}

const char* UMatrixDef::getRowItem(int32_t row)
{
    (void)row;
    return nullptr;
}

void UMatrixDef::setColor(int32_t index, const UColor& color)
{
    if (UMatrixClient* client = m_matrixView ? m_matrixView->getClient() : nullptr)
        client->setColor(index, color);
}

void UMatrixDef::setColorByName(int32_t index, const char* name)
{
    UColor color;
    if (m_matrixView && m_matrixView->getScheme().findSkinColor(name, color))
        setColor(index, color);
}

UColor UMatrixDef::getColor(int32_t index) const
{
    if (UMatrixClient* client = m_matrixView ? m_matrixView->getClient() : nullptr)
        return client->getColor(index);
    return UColor();
}
