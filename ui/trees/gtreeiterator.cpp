#include "ui/trees/gtreeiterator.h"

#include "foundation/object/cmcontainer.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"

GTreeIterator::GTreeIterator(const GTree* tree, int32_t filter)
    : m_tree(tree), m_filter(filter), m_start(tree ? tree->getRoot() : nullptr), m_belowStart(false)
{
    first();
}

GTreeIterator::GTreeIterator(const GTree* tree, GTreeEntry* start, int32_t filter)
    : m_tree(tree), m_filter(filter), m_start(start), m_belowStart(true)
{
    first();
}

bool GTreeIterator::accepts(GTreeEntry* entry) const
{
    if (!entry)
        return false;
    if (m_filter & kVisibleOnly) {
        GTreeInformer* informer = m_tree ? m_tree->getInformer() : nullptr;
        if (informer && !informer->isVisible(entry))
            return false;
    }
    if ((m_filter & kFoldersOnly) && !entry->hasFlag(GTreeEntry::kFolder))
        return false;
    if ((m_filter & kObjectsOnly) && !entry->getDataObject())
        return false;
    return true;
}

GTreeEntry* GTreeIterator::stepForward(GTreeEntry* entry)
{
    if (entry->hasChildren() && (m_filter & kDescend) && !((m_filter & kExpandedOnly) && !entry->hasFlag(GTreeEntry::kExpanded)) &&
        !((m_filter & kVisibleOnly) && !accepts(entry))) {
        m_openParents.push_back(entry);
        return entry->getFirstSubEntry();
    }
    GTreeEntry* next = entry == m_start ? nullptr : entry->getNextSibling();
    while (!next) {
        if (m_openParents.empty())
            return nullptr;
        GTreeEntry* parent = m_openParents.back();
        m_openParents.pop_back();
        next = parent == m_start ? nullptr : parent->getNextSibling();
    }
    return next;
}

GTreeEntry* GTreeIterator::next()
{
    GTreeEntry* result = m_current;
    if (!result)
        return nullptr;
    do
        m_current = stepForward(m_current);
    while (m_current && !accepts(m_current));
    return result;
}

void GTreeIterator::first()
{
    m_openParents.clear();
    GTreeEntry* candidate = m_belowStart ? (m_start ? m_start->getFirstSubEntry() : nullptr) : m_start;
    while (candidate && !accepts(candidate))
        candidate = stepForward(candidate);
    m_current = candidate;
}

GTreeEntry* GTreeIterator::deepestLast(GTreeEntry* entry)
{
    while ((!(m_filter & kExpandedOnly) || entry->hasFlag(GTreeEntry::kExpanded)) && entry->hasChildren()) {
        m_openParents.push_back(entry);
        entry = entry->getLastSubEntry();
    }
    return entry;
}

GTreeEntry* GTreeIterator::stepBackward(GTreeEntry* entry)
{
    GTreeEntry* previous = entry == m_start ? nullptr : entry->getPreviousSibling();
    if (previous) {
        if (previous->hasChildren() && (m_filter & kDescend) && previous != m_start)
            previous = deepestLast(previous);
        return previous;
    }
    if (m_openParents.empty())
        return nullptr;
    GTreeEntry* parent = m_openParents.back();
    m_openParents.pop_back();
    return parent;
}

void GTreeIterator::last()
{
    GTreeEntry* candidate = m_belowStart ? (m_start ? m_start->getLastSubEntry() : nullptr) : m_start;
    if (!candidate) {
        m_current = nullptr;
        return;
    }
    if (m_filter & kDescend)
        candidate = deepestLast(candidate);
    while (candidate && !accepts(candidate))
        candidate = stepBackward(candidate);
    m_current = candidate;
}

GTreeEntry* GTreeIterator::previous()
{
    GTreeEntry* result = m_current;
    if (!result)
        return nullptr;
    do
        m_current = stepBackward(m_current);
    while (m_current && !accepts(m_current));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Lookups of GTree

GTreeEntry* GTree::findEntryEqual(const CmObject* object) const
{
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry->getDataObject() && entry->getDataObject()->isEqual(object))
            return entry;
    }
    return nullptr;
}

GTreeEntry* GTree::findEntryOf(const CmObject* object) const
{
    if (!object)
        return nullptr;
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry->getDataObject() == object)
            return entry;
    }
    return nullptr;
}

GTreeEntry* GTree::findEntryById(int32_t id) const
{
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry->getId() == id)
            return entry;
    }
    return nullptr;
}

GTreeEntry* GTree::findParentEntryEqual(const CmObject* object) const
{
    GTreeEntry* entry = findEntryEqual(object);
    return entry ? entry->getParentEntry() : nullptr;
}

bool GTree::containsEqual(const CmObject* object) const
{
    for (GTreeIterator it(this, GTreeIterator::kAllObjects); !it.isDone();)
        if (it.next()->getDataObject()->isEqual(object))
            return true;
    return false;
}

bool GTree::collectEntries(GTreeFilter& filter, CmContainer& container) const
{
    bool added = false;
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (filter.accepts(entry) && container.add(entry))
            added = true;
    }
    return added;
}

int32_t GTree::countEntries(int32_t filter) const
{
    int32_t count = 0;
    for (GTreeIterator it(this, filter); !it.isDone(); it.next())
        ++count;
    return count;
}

GTreeEntry* GTree::getEntryAt(int32_t index, int32_t filter) const
{
    if (index < 0)
        return nullptr;
    GTreeIterator it(this, filter);
    for (int32_t i = 0; i < index && !it.isDone(); ++i)
        (void)it.next();
    return it.current();
}

CmObject* GTree::getObjectAt(int32_t index, int32_t filter) const
{
    GTreeEntry* entry = getEntryAt(index, filter);
    return entry ? entry->getDataObject() : nullptr;
}

int32_t GTree::indexOfEntry(const GTreeEntry* entry, int32_t filter) const
{
    int32_t index = 0;
    for (GTreeIterator it(this, filter); !it.isDone(); ++index)
        if (it.next() == entry)
            return index;
    return -1;
}

int32_t GTree::indexOfObject(const CmObject* object, int32_t filter) const
{
    int32_t index = 0;
    for (GTreeIterator it(this, filter); !it.isDone(); ++index)
        if (it.next()->getDataObject() == object)
            return index;
    return -1;
}

bool GTree::removeEntryEqual(const CmObject* object)
{
    GTreeEntry* entry = findEntryEqual(object);
    return entry && removeEntry(entry);
}

bool GTree::removeEntryOf(const CmObject* object)
{
    GTreeEntry* entry = findEntryOf(object);
    return entry && removeEntry(entry);
}

GTreeEntry* GTree::findEntryByPath(const char* path, char separator, GTreeEntry* start, bool noBuild)
{
    if (!path || !*path || (!start && !m_root))
        return nullptr;
    GTreeEntry* at = start;
    const char* rest = path;
    if (!at) {
        const char* end = rest;
        while (*end && *end != separator)
            ++end;
        const Orvantide::String component(rest, static_cast<int32_t>(end - rest));
        Orvantide::String title;
        if (!findEntryTitle(m_root.get(), title) || title.compareString(component, Orvantide::kCompareByDefault) != 0)
            return nullptr;
        if (!*end)
            return m_root.get();
        at = m_root.get();
        rest = end + 1;
    }
    for (;;) {
        const char* end = rest;
        while (*end && *end != separator)
            ++end;
        const Orvantide::String component(rest, static_cast<int32_t>(end - rest));
        if (!noBuild)
            (void)buildChildren(at);
        GTreeEntry* found = nullptr;
        for (GTreeIterator it(this, at, 1); !it.isDone();) {
            GTreeEntry* child = it.next();
            Orvantide::String title;
            if (findEntryTitle(child, title) && title.compareString(component, Orvantide::kCompareByDefault) == 0) {
                found = child;
                break;
            }
        }
        if (!found || !*end)
            return found;
        at = found;
        rest = end + 1;
    }
}
