#include "ui/lists/ucolumnlist.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmbitset.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UColumn, 1)
CM_REGISTER_CLASS(UColumnList, 1)
CM_REGISTER_PERSISTENT(UColumn)
CM_REGISTER_PERSISTENT(UColumnList)

namespace ucolumnlist_detail {

// The longest stored text the archive form admits.
constexpr int32_t kMaxStoredText = 50000;
// A stored arrangement's width beyond this is not one a user dragged: it is left alone, so that
// the sums of widths stay far from overflowing.
constexpr int64_t kMaxStoredWidth = 0xffff;

bool writeText(FStream& stream, const std::string& text)
{
    if (text.empty())
        return stream.writeInt32(0);
    return stream.writeStringWithLength(text.c_str());
}

bool readText(FObjectArchiveBase& archive, FStream& stream, std::string& text)
{
    int32_t length = 0;
    if (!stream.readInt32(length) || length < 0 || length > kMaxStoredText || length > archive.getBytesLeft())
        return false;
    text.clear();
    if (length == 0)
        return true;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (stream.read(bytes.data(), length) != length)
        return false;
    // Up to the terminator the form carries; a missing one ends the text at the length.
    text.assign(bytes.c_str());
    return true;
}

} // namespace ucolumnlist_detail

// --- UColumn

UColumn::UColumn(int32_t width_, const char* name_, int32_t minWidth_, bool translate, const char* tip_)
    : width(width_), minWidth(minWidth_ == -1 ? width_ : minWidth_), name(name_ ? name_ : ""),
      tip(tip_ ? tip_ : ""), flags(translate ? 0x3u : 0x13u)
{
    deriveTitle();
}

void UColumn::deriveTitle()
{
    title = name;
    if ((flags & kUntranslated) || name.empty())
        return;
    const char* translated = FTranslationTable::instance().translate(name.c_str());
    if (translated && *translated)
        title = translated;
}

bool UColumn::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeInt32(width) && stream->writeInt32(minWidth) &&
           ucolumnlist_detail::writeText(*stream, name) && stream->writeInt32(number) && stream->writeUInt32(flags);
}

bool UColumn::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t newWidth = 0;
    int32_t newMinWidth = 0;
    int32_t newNumber = 0;
    std::string newName;
    if (!stream || !stream->readInt32(newWidth) || !stream->readInt32(newMinWidth) ||
        !ucolumnlist_detail::readText(archive, *stream, newName) || !stream->readInt32(newNumber)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    uint32_t newFlags = flags;
    if (archive.getClassVersion(kClassName) == 0) {
        // The old form knew only whether the column may move.
        uint16_t movable = 0;
        if (!stream->readUInt16(movable)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        newFlags = movable ? (newFlags | kMovable) : (newFlags & ~kMovable);
    } else if (!stream->readUInt32(newFlags)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    width = newWidth;
    minWidth = newMinWidth;
    name = std::move(newName);
    number = newNumber;
    flags = newFlags;
    deriveTitle();
    return true;
}

bool UColumn::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("Width", width) && attributes.setInt64("MinWidth", minWidth) &&
           attributes.setInt64("Number", number) && attributes.setInt64("Flags", flags) &&
           attributes.setText("Name", name.c_str()) && attributes.setText("Tip", tip.c_str());
}

bool UColumn::restoreAttributes(FAttributes& attributes)
{
    int32_t value = 0;
    width = attributes.getInt32("Width", value) ? value : 100;
    minWidth = attributes.getInt32("MinWidth", value) ? value : 50;
    if (attributes.getInt32("Number", value))
        number = value;
    uint32_t storedFlags = 0;
    if (attributes.getInt32("Flags", storedFlags))
        flags = storedFlags;
    const char* text = attributes.getText("Name");
    name = text ? text : "";
    text = attributes.getText("Tip");
    tip = text ? text : "";
    deriveTitle();
    return true;
}

// --- UColumnList

UColumnList::UColumnList(int32_t options) : m_flags(static_cast<uint32_t>(options) & 0xffffu) {}

UColumnList::UColumnList(const UColumnList& other)
    : CmObject(other), m_flags(other.m_flags), m_sortingColumn(other.m_sortingColumn)
{
    for (const auto& column : other.m_columns)
        m_columns.push_back(Orvantide::IPtr<UColumn>::adopt(new UColumn(*column)));
}

Orvantide::IPtr<UColumn> UColumnList::makeColumn(int32_t width, const char* title, int32_t minWidth, uint32_t flags,
                                                 const char* tip) const
{
    if (width < 0 && title && *title)
        width = measureControlText(UScheme::currentScheme().getFont(11), title) + 11;
    if (width <= 0)
        return nullptr;
    // Each bit of `flags` keeps the list's default of that bit away from the column; 0x2 fixes
    // its width.
    const auto listGives = [this, flags](uint32_t bit) { return (m_flags & bit) && !(flags & bit); };
    auto column = Orvantide::IPtr<UColumn>::adopt(new UColumn(width, title, minWidth, listGives(kTranslateTitles), tip));
    column->flags &= ~UColumn::kMovable;
    if (listGives(kMovableColumns))
        column->flags |= UColumn::kMovable;
    if (listGives(kSortable))
        column->flags |= UColumn::kSortable;
    if (listGives(kHideableColumns))
        column->flags |= UColumn::kHideable;
    if (flags & 0x2)
        column->flags |= UColumn::kFixedWidth;
    return column;
}

UColumn* UColumnList::addColumn(int32_t width, const char* title, int32_t minWidth, uint32_t flags, const char* tip)
{
    return insertColumn(getCount(), width, title, minWidth, flags, tip);
}

UColumn* UColumnList::insertColumnFirst(int32_t width, const char* title, int32_t minWidth, uint32_t flags,
                                        const char* tip)
{
    return insertColumn(0, width, title, minWidth, flags, tip);
}

UColumn* UColumnList::insertColumn(int32_t position, int32_t width, const char* title, int32_t minWidth,
                                   uint32_t flags, const char* tip)
{
    if (position < 0 || position > getCount())
        return nullptr;
    auto column = makeColumn(width, title, minWidth, flags, tip);
    if (!column)
        return nullptr;
    for (int32_t i = position; i < getCount(); ++i)
        ++m_columns[static_cast<size_t>(i)]->number;
    column->number = position;
    m_columns.insert(m_columns.begin() + position, column);
    return column.get();
}

bool UColumnList::removeVisibleColumn(int32_t visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= getCount())
        return false;
    UColumn* column = getVisibleColumn(visibleIndex);
    if (!column)
        return false;
    const int32_t removed = column->number;
    for (auto& other : m_columns)
        if (other->number > removed)
            --other->number;
    return removeColumn(column);
}

bool UColumnList::removeColumn(UColumn* column)
{
    const int32_t position = getPosition(column);
    if (position < 0)
        return false;
    m_columns.erase(m_columns.begin() + position);
    return true;
}

void UColumnList::removeAll() { m_columns.clear(); }

UColumn* UColumnList::getColumn(int32_t position) const
{
    if (position < 0 || position >= getCount())
        return nullptr;
    return m_columns[static_cast<size_t>(position)].get();
}

int32_t UColumnList::getPosition(const UColumn* column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column)
            return static_cast<int32_t>(i);
    return -1;
}

UColumn* UColumnList::findColumn(int32_t id) const
{
    for (const auto& column : m_columns)
        if (column->number == id)
            return column.get();
    return nullptr;
}

UColumn* UColumnList::findColumnByName(const char* text) const
{
    if (!text)
        return nullptr;
    for (const auto& column : m_columns)
        if (Orvantide::String(column->name.c_str()).compare(text, Orvantide::kCompareByDefault) == 0)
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

bool UColumnList::getColumnExtent(int32_t position, int32_t& left, int32_t& right) const
{
    if (position < 0 || position >= getCount())
        return false;
    int32_t x = 0;
    for (int32_t i = 0; i < position; ++i)
        if (m_columns[static_cast<size_t>(i)]->isVisible())
            x += m_columns[static_cast<size_t>(i)]->width;
    left = x;
    right = x + m_columns[static_cast<size_t>(position)]->width;
    return true;
}

bool UColumnList::getColumnExtentById(int32_t id, int32_t& left, int32_t& right) const
{
    return getColumnExtent(getPosition(findColumn(id)), left, right);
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

bool UColumnList::setMinimumWidth(int32_t id, int32_t minWidth)
{
    UColumn* column = findColumn(id);
    if (!column)
        return false;
    column->minWidth = minWidth;
    if (column->width < minWidth) {
        column->width = minWidth;
        changed(1);
    }
    return true;
}

bool UColumnList::setColumnVisible(int32_t id, bool visible)
{
    UColumn* column = findColumn(id);
    if (!column)
        return false;
    if (!column->isHideable())
        visible = true;
    if (column->isVisible() == visible)
        return false;
    uint32_t markers = kVisibilityChanging;
    if (visible) {
        column->flags |= UColumn::kVisible;
    } else {
        column->flags &= ~UColumn::kVisible;
        if (column->number == m_sortingColumn) {
            m_sortingColumn = 0;
            markers |= kSortingChanged;
        }
    }
    announce(markers);
    return true;
}

bool UColumnList::getVisibleSet(CmBitSet& set) const
{
    if (m_columns.empty())
        return false;
    set = CmBitSet(getCount());
    for (const auto& column : m_columns)
        if (column->isVisible())
            (void)set.set(column->number);
    return true;
}

bool UColumnList::setVisibleSet(const CmBitSet& set)
{
    bool anything = false;
    uint32_t markers = kVisibilityChanging;
    for (const auto& column : m_columns) {
        const bool visible = column->isHideable() ? set.test(column->number) : true;
        if (visible == column->isVisible())
            continue;
        anything = true;
        if (visible) {
            column->flags |= UColumn::kVisible;
        } else {
            column->flags &= ~UColumn::kVisible;
            if (column->number == m_sortingColumn) {
                m_sortingColumn = 0;
                markers |= kSortingChanged;
            }
        }
    }
    if (anything)
        announce(markers);
    return true;
}

bool UColumnList::moveColumn(int32_t from, int32_t to)
{
    if (from == to || getCount() <= 1 || to < 0 || to >= getCount())
        return false;
    UColumn* column = getColumn(from);
    if (!column || !column->isMovable())
        return false;
    for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i)
        if (!m_columns[static_cast<size_t>(i)]->isMovable())
            return false;
    Orvantide::IPtr<UColumn> held = m_columns[static_cast<size_t>(from)];
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, held);
    changed(1);
    return true;
}

void UColumnList::setDescending(bool descending)
{
    m_flags = descending ? (m_flags | kDescending) : (m_flags & ~kDescending);
}

void UColumnList::announce(uint32_t markers)
{
    m_flags |= markers;
    changed(1);
    m_flags &= ~markers;
}

void UColumnList::takeStateOf(const UColumnList& other)
{
    if (&other == this)
        return;
    m_columns.clear();
    for (const auto& column : other.m_columns)
        m_columns.push_back(Orvantide::IPtr<UColumn>::adopt(new UColumn(*column)));
    m_flags = other.m_flags & ~(kSortingChanged | kDirectionToggled | kVisibilityChanging);
    m_sortingColumn = other.m_sortingColumn;
    changed(1);
}

bool UColumnList::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    // The form of an owning linked list: ownership mode, count, the elements.
    if (!stream || !stream->writeUInt16(1) || !stream->writeInt32(getCount()))
        return false;
    for (const auto& column : m_columns)
        if (!archive.writeObject(column.get()))
            return false;
    return stream->writeInt16(static_cast<int16_t>(m_flags)) && stream->writeInt16(m_sortingColumn);
}

bool UColumnList::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t mode = 0;
    int32_t count = 0;
    // Every stored column takes at least its four-byte object tag.
    if (!stream || !stream->readUInt16(mode) || !stream->readInt32(count) || mode > 2 || count < 0 ||
        count > archive.getBytesLeft() / 4) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<Orvantide::IPtr<UColumn>> columns;
    for (int32_t i = 0; i < count; ++i) {
        Orvantide::IPtr<CmObject> object = archive.readObject(UColumn::kClassName);
        auto column = castTo<UColumn>(std::move(object));
        if (!column || archive.getError() != FObjectArchiveBase::kNoError) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        columns.push_back(std::move(column));
    }
    uint32_t newFlags = 0;
    int16_t sorting = 0;
    if (archive.getClassVersion(kClassName) == 0) {
        int32_t old = 0;
        if (!stream->readInt32(old)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        newFlags = static_cast<uint32_t>(old) & 0xffffu;
    } else {
        int16_t stored = 0;
        if (!stream->readInt16(stored) || !stream->readInt16(sorting)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        newFlags = static_cast<uint16_t>(stored);
    }
    m_columns = std::move(columns);
    m_flags = (newFlags & ~(kSortingChanged | kDirectionToggled | kVisibilityChanging)) | kTranslateTitles;
    m_sortingColumn = sorting;
    return true;
}

bool UColumnList::storeAttributes(FAttributes& attributes)
{
    for (const auto& column : m_columns)
        if (!attributes.addListObject("Columns", Orvantide::IPtr<CmObject>::share(column.get())))
            return false;
    return attributes.setInt64("Flags", m_flags) && attributes.setInt64("SortingCol", m_sortingColumn);
}

bool UColumnList::restoreAttributes(FAttributes& attributes)
{
    m_columns.clear();
    (void)attributes.rewindList("Columns");
    const int32_t stored = attributes.getListCount("Columns");
    for (int32_t i = 0; i < stored; ++i) {
        if (auto column = castTo<UColumn>(attributes.getNextListObject("Columns", UColumn::kClassName)))
            m_columns.push_back(std::move(column));
    }
    int32_t value = 0;
    m_flags = attributes.getInt32("Flags", value) ? static_cast<uint32_t>(value) & 0xffffu : 0u;
    m_flags &= ~(kSortingChanged | kDirectionToggled | kVisibilityChanging);
    int16_t sorting = 0;
    m_sortingColumn = attributes.getInt16("SortingCol", sorting) ? sorting : int16_t(0);
    return true;
}

Orvantide::IPtr<FAttributes> UColumnList::makeSetup() const
{
    auto setup = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    for (const auto& column : m_columns) {
        auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        (void)entry->setInt64("width", column->width);
        (void)entry->setInt64("number", column->number);
        (void)entry->setInt64("visible", column->isVisible() ? 1 : 0);
        (void)setup->addToSubList("columns", std::move(entry));
    }
    return setup;
}

bool UColumnList::applySetup(CmObject* stored)
{
    auto* setup = castTo<FAttributes>(stored);
    if (!setup)
        return false;
    std::vector<Orvantide::IPtr<UColumn>> aside = std::move(m_columns);
    m_columns.clear();
    (void)setup->rewindList("columns");
    while (Orvantide::IPtr<CmObject> object = setup->getNextFromSubList("columns")) {
        auto* entry = castTo<FAttributes>(object.get());
        int32_t number = 0;
        if (!entry || !entry->getInt32("number", number))
            continue;
        // A number named twice finds its column gone from the set-aside ones and is skipped.
        auto found = std::find_if(aside.begin(), aside.end(),
                                  [number](const Orvantide::IPtr<UColumn>& c) { return c && c->number == number; });
        if (found == aside.end())
            continue;
        Orvantide::IPtr<UColumn> column = std::move(*found);
        aside.erase(found);
        int64_t width = 0;
        if (entry->getInt64("width", width) && width > 0 && width <= ucolumnlist_detail::kMaxStoredWidth)
            column->width = static_cast<int32_t>(width);
        int64_t visible = 0;
        if (entry->getInt64("visible", visible))
            column->flags = visible ? (column->flags | UColumn::kVisible) : (column->flags & ~UColumn::kVisible);
        m_columns.push_back(std::move(column));
    }
    for (auto& column : aside)
        m_columns.push_back(std::move(column));
    changed(1);
    return true;
}
