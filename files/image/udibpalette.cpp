#include "files/image/udibpalette.h"

#include <cstddef>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UDibPalette, 0)

UDibPalette::UDibPalette(int32_t count)
{
    if (count > 0)
        m_table.assign(static_cast<size_t>(count), 0);
}

bool UDibPalette::getColor(int32_t index, UColor& color) const
{
    if (index < 0 || index >= getCount())
        return false;
    color = UColor::fromEntry(m_table[static_cast<size_t>(index)]);
    return true;
}

uint32_t UDibPalette::getEntry(uint32_t index) const
{
    return index < m_table.size() ? m_table[index] : 0;
}

int32_t UDibPalette::indexOf(uint32_t entry) const
{
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i] == entry)
            return static_cast<int32_t>(i);
    return -1;
}

void UDibPalette::setEntry(uint32_t index, uint32_t entry)
{
    if (index < m_table.size())
        m_table[index] = entry;
}
