#include "ui/lists/ukeycommandmatrixdef.h"

#include <string>

#include "project/gkeycommand.h"
#include "project/ukeycode.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/udrawport.h"

GKeyCommand* UKeyCommandMatrixDef::entryAt(int32_t row) const
{
    if (!m_keyCommands || row < 0 || row >= static_cast<int32_t>(m_keyCommands->size()))
        return nullptr;
    return (*m_keyCommands)[size_t(row)];
}

bool UKeyCommandMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    const GKeyCommand* entry = entryAt(row);
    if (!entry)
        return false;
    URect area = cell;
    area.left += 3;
    std::string text;
    switch (column) {
    case 0: entry->getKeyCode().toText(text, true, false); break;
    case 1: text = entry->getCategory().getText() ? entry->getCategory().getText() : ""; break;
    case 2: text = entry->getName().getText() ? entry->getName().getText() : ""; break;
    default: return true;
    }
    port.drawStringInRect(text, {area.left, area.top, area.getWidth(), area.getHeight()}, UDrawDevice::kAlignLeft, 0);
    return true;
}

const char* UKeyCommandMatrixDef::getRowItem(int32_t row)
{
    const GKeyCommand* entry = entryAt(row);
    if (!entry)
        return nullptr;
    const char* name = entry->getName().getText();
    return name ? name : "";
}
