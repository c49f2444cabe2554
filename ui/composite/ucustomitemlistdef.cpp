#include "ui/composite/ucustomitemlistdef.h"

#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/umatrixview.h"

bool UCustomItemListDef::lists(UCustomSettingsItem& item) const
{
    return !item.isFixed() && item.isHidden() == m_hidden && m_settings->isItemAvailable(item);
}

UCustomSettingsItem* UCustomItemListDef::itemAtRow(int32_t row) const
{
    if (!m_settings || row < 0)
        return nullptr;
    const CmLinkedList& items = m_settings->getItems();
    for (int32_t i = 0; i < items.count(); ++i) {
        auto* item = static_cast<UCustomSettingsItem*>(items.at(i));
        if (lists(*item) && row-- == 0)
            return item;
    }
    return nullptr;
}

int32_t UCustomItemListDef::countRows() const
{
    int32_t rows = 0;
    const int32_t count = m_settings ? m_settings->getItems().count() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (lists(*static_cast<UCustomSettingsItem*>(m_settings->getItems().at(i))))
            ++rows;
    return rows;
}

int32_t UCustomItemListDef::rowOfItem(const UCustomSettingsItem* item) const
{
    for (int32_t row = 0;; ++row) {
        const UCustomSettingsItem* listed = itemAtRow(row);
        if (!listed)
            return -1;
        if (listed == item)
            return row;
    }
}

void UCustomItemListDef::syncRows(bool redraw)
{
    UMatrixView* view = getMatrixView();
    if (!view)
        return;
    const int32_t rows = countRows();
    if (rows != view->getRowCount())
        (void)view->setRowCount(rows);
    else if (redraw)
        view->invalidate();
}

bool UCustomItemListDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    (void)column;
    UCustomSettingsItem* item = itemAtRow(row);
    if (!item)
        return false;
    const UFont kept = port.getFont();
    const bool grey = !m_settings->isItemAvailable(*item) && kept.getColor() == getColor(0);
    if (grey) {
        UFont font = kept;
        font.setColor(getColor(7));
        port.setFont(font);
    }
    port.drawStringInRect(item->getTitle(), {cell.left + 3, cell.top, cell.getWidth() - 3, cell.getHeight()},
                          UDrawDevice::kAlignLeft, 0);
    if (grey)
        port.setFont(kept);
    return true;
}
