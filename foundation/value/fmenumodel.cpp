#include "foundation/value/fmenumodel.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FMenuEntry, 0)

FMenuEntry* FMenuModel::at(int32_t index) const
{
    return index < 0 || index >= count() ? nullptr : m_entries[static_cast<size_t>(index)];
}

int32_t FMenuModel::indexOf(const FMenuEntry* entry) const
{
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    return it == m_entries.end() ? -1 : static_cast<int32_t>(it - m_entries.begin());
}

int32_t FMenuModel::insert(FMenuEntry* entry, int32_t index)
{
    if (!entry)
        return -1;
    if (index < 0 || index > count())
        index = count();
    // Grows by five, as the menus always have.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.size() + 5);
    m_entries.insert(m_entries.begin() + index, entry);
    return index;
}

bool FMenuModel::remove(FMenuEntry* entry)
{
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    entry->releaseReference();
    return true;
}

void FMenuModel::clear()
{
    std::vector<FMenuEntry*> entries;
    entries.swap(m_entries);
    for (FMenuEntry* entry : entries)
        entry->releaseReference();
}

namespace {

// Walks the leaves depth first; `visit` answers true to stop.
template <class Visit>
bool fmenuWalkLeaves(const FMenuModel& model, Visit&& visit)
{
    for (FMenuEntry* entry : model.entries()) {
        if (const FMenuModel* sub = entry->getSubmodel()) {
            if (fmenuWalkLeaves(*sub, visit))
                return true;
        } else if (visit(entry)) {
            return true;
        }
    }
    return false;
}

} // namespace

int32_t FMenuModel::leafCount() const
{
    int32_t n = 0;
    (void)fmenuWalkLeaves(*this, [&](FMenuEntry*) {
        ++n;
        return false;
    });
    return n;
}

FMenuEntry* FMenuModel::leafAt(int32_t index) const
{
    if (index < 0)
        return nullptr;
    FMenuEntry* found = nullptr;
    int32_t n = 0;
    (void)fmenuWalkLeaves(*this, [&](FMenuEntry* entry) {
        if (n++ != index)
            return false;
        found = entry;
        return true;
    });
    return found;
}

int32_t FMenuModel::leafIndex(const FMenuEntry* entry) const
{
    int32_t n = 0;
    int32_t found = -1;
    (void)fmenuWalkLeaves(*this, [&](FMenuEntry* leaf) {
        if (leaf == entry) {
            found = n;
            return true;
        }
        ++n;
        return false;
    });
    return found;
}

FMenuEntry* FMenuModel::findByTag(int32_t tag) const
{
    for (FMenuEntry* entry : m_entries) {
        if (entry->isSeparatorEntry())
            continue;
        const int32_t own = entry->getSubmodel() ? 0 : entry->getTag();
        if (own == tag)
            return entry;
    }
    for (FMenuEntry* entry : m_entries)
        if (const FMenuModel* sub = entry->getSubmodel())
            if (FMenuEntry* found = sub->findByTag(tag))
                return found;
    return nullptr;
}
