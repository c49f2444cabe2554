#include "ui/lists/ucolumnlist.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UColumn, 0)
CM_REGISTER_CLASS(UColumnList, 0)

UColumn::UColumn(int32_t width_, const char* name_, int32_t minWidth_, bool translate, const char* tip_)
    : width(width_), minWidth(minWidth_ == -1 ? width_ : minWidth_), name(name_ ? name_ : ""),
      tip(tip_ ? tip_ : ""), flags(translate ? 0x3u : 0x13u)
{
    title = translate && !name.empty() ? FTranslationTable::instance().translate(name.c_str()) : name;
}

UColumnList::UColumnList(int32_t options) : m_flags(static_cast<uint32_t>(options) & 0xffffu) {}

UColumnList::UColumnList(const UColumnList& other)
    : CmObject(other), m_flags(other.m_flags)
{
    for (const auto& column : other.m_columns)
        m_columns.push_back(Orvantide::IPtr<UColumn>::adopt(new UColumn(*column)));
}

UColumn* UColumnList::addColumn(int32_t width, const char* title, int32_t minWidth, uint32_t flags, const char* tip)
{
    if (width < 0 && title && *title)
        width = measureControlText(UScheme::currentScheme().getFont(11), title) + 11;
    if (width <= 0)
        return nullptr;
    // Each bit of `flags` keeps the list's default of that bit away from the column; 0x2 fixes
    // its width.
    const auto listGives = [this, flags](uint32_t bit) { return (m_flags & bit) && !(flags & bit); };
    auto column = Orvantide::IPtr<UColumn>::adopt(new UColumn(width, title, minWidth, listGives(kTranslateTitles), tip));
    column->number = getCount();
    column->flags &= ~UColumn::kMovable;
    if (listGives(kMovableColumns))
        column->flags |= UColumn::kMovable;
    if (listGives(kSortable))
        column->flags |= UColumn::kSortable;
    if (listGives(kHideableColumns))
        column->flags |= UColumn::kHideable;
    if (flags & 0x2)
        column->flags |= UColumn::kFixedWidth;
    m_columns.push_back(column);
    return column.get();
}

UColumn* UColumnList::getColumn(int32_t position) const
{
    if (position < 0 || position >= getCount())
        return nullptr;
    return m_columns[static_cast<size_t>(position)].get();
}

UColumn* UColumnList::findColumn(int32_t id) const
{
    for (const auto& column : m_columns)
        if (column->number == id)
            return column.get();
    return nullptr;
}

UColumn* UColumnList::getVisibleColumn(int32_t n) const
{
    if (n < 0)
        return nullptr;
    for (const auto& column : m_columns)
        if (column->isVisible() && n-- == 0)
            return column.get();
    return nullptr;
}

int32_t UColumnList::getVisibleIndex(int32_t id) const
{
    int32_t index = 0;
    for (const auto& column : m_columns) {
        if (!column->isVisible())
            continue;
        if (column->number == id)
            return index;
        ++index;
    }
    return -1;
}

int32_t UColumnList::getVisibleColumnId(int32_t n) const
{
    const UColumn* column = getVisibleColumn(n);
    return column ? column->number : -1;
}

int32_t UColumnList::getVisibleCount() const
{
    int32_t count = 0;
    for (const auto& column : m_columns)
        count += column->isVisible() ? 1 : 0;
    return count;
}

int32_t UColumnList::getTotalWidth() const
{
    int32_t total = 0;
    for (const auto& column : m_columns)
        if (column->isVisible())
            total += column->width;
    return total;
}

int32_t UColumnList::getVisibleIndexAt(int32_t x) const
{
    if (x < 0)
        return -1;
    int32_t left = 0;
    int32_t index = 0;
    for (const auto& column : m_columns) {
        if (!column->isVisible())
            continue;
        if (x < left + column->width)
            return index;
        left += column->width;
        ++index;
    }
    return -1;
}

int32_t UColumnList::getColumnIdAt(int32_t x) const { return getVisibleColumnId(getVisibleIndexAt(x)); }

bool UColumnList::getVisibleExtent(int32_t n, int32_t& left, int32_t& right) const
{
    if (n < 0)
        return false;
    int32_t x = 0;
    for (const auto& column : m_columns) {
        if (!column->isVisible())
            continue;
        if (n-- == 0) {
            left = x;
            right = x + column->width;
            return true;
        }
        x += column->width;
    }
    return false;
}

bool UColumnList::setColumnWidth(int32_t id, int32_t width)
{
    UColumn* column = findColumn(id);
    if (!column || width < column->minWidth)
        return false;
    column->width = width;
    changed(1);
    return true;
}
