#include "ui/trees/gtree.h"

#include <algorithm>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

CM_REGISTER_CLASS(GTreeEntry, 3)
CM_REGISTER_CLASS(GTree, 2)
CM_REGISTER_CLASS(GContainerTree, 0)

using Orvantide::IPtr;

namespace gtree_detail {

// Above this many children a sort runs as one stable merge sort instead of insertions.
constexpr size_t kInsertionSortLimit = 40;

bool isFolderLike(const GTreeEntry* entry)
{
    return entry->hasChildren() || entry->hasFlag(GTreeEntry::kFolder);
}

} // namespace gtree_detail

// ---------------------------------------------------------------------------------------------
// GTreeEntry

GTreeEntry::GTreeEntry(GTree* tree, const char* name, GTreeEntry* parent, CmObject* object)
    : m_parentEntry(parent), m_ownerTree(parent ? nullptr : tree), m_name(name ? name : "")
{
    attachToObject(object, tree);
}

GTreeEntry::GTreeEntry(const GTreeEntry& other)
    : CmIDLink(other), m_dataObject(other.m_dataObject), m_subEntries(other.m_subEntries),
      m_parentEntry(other.m_parentEntry), m_ownerTree(other.m_ownerTree), m_name(other.m_name),
      m_rowCount(other.m_rowCount), m_flags(other.m_flags), m_sortKey(other.m_sortKey)
{
    if (m_dataObject && hasFlag(kOwnsObject))
        m_dataObject->addReference();
    if (m_dataObject && hasFlag(kObserves))
        m_dataObject->addDependent(this);
}

GTreeEntry::~GTreeEntry()
{
    if (m_dataObject && hasFlag(kObserves))
        m_dataObject->removeDependent(this);
    m_subEntries = {};
    if (m_dataObject && hasFlag(kOwnsObject))
        m_dataObject->releaseReference();
}

void GTreeEntry::attachToObject(CmObject* object, GTree* tree)
{
    const uint32_t treeFlags = tree ? tree->getFlags() : 0;
    if (treeFlags & GTree::kSortNew)
        m_flags |= kSorted;
    if (treeFlags & GTree::kObserveObjects)
        m_flags |= kObserves;
    if (treeFlags & GTree::kStoreBuiltChildren)
        m_flags |= kStoreBuilt;
    m_dataObject = object;
    if (!object)
        return;
    if (treeFlags & GTree::kReferenceObjects) {
        object->addReference();
        m_flags |= kOwnsObject;
    } else if (treeFlags & GTree::kAdoptObjects) {
        m_flags |= kOwnsObject;
    }
    if (hasFlag(kObserves))
        object->addDependent(this);
}

void GTreeEntry::invalidateRowCounts()
{
    for (GTreeEntry* e = this; e; e = e->m_parentEntry)
        e->m_rowCount = -1;
}

GTree* GTreeEntry::getTree() const
{
    const GTreeEntry* e = this;
    while (e->m_parentEntry)
        e = e->m_parentEntry;
    return e->m_ownerTree;
}

const Orvantide::String* GTreeEntry::getName() const
{
    return m_dataObject ? nullptr : &m_name;
}

bool GTreeEntry::setName(const char* name)
{
    if (m_dataObject)
        return false;
    m_name = name ? name : "";
    return true;
}

int32_t GTreeEntry::getDepth() const
{
    int32_t depth = 0;
    for (const GTreeEntry* e = m_parentEntry; e; e = e->m_parentEntry)
        ++depth;
    return depth;
}

GTreeEntry* GTreeEntry::getSubEntry(int32_t index) const
{
    return m_subEntries ? static_cast<GTreeEntry*>(m_subEntries->linkAt(index)) : nullptr;
}

GTreeEntry* GTreeEntry::getFirstSubEntry() const
{
    return m_subEntries ? static_cast<GTreeEntry*>(m_subEntries->getFirst()) : nullptr;
}

GTreeEntry* GTreeEntry::getLastSubEntry() const
{
    return m_subEntries ? static_cast<GTreeEntry*>(m_subEntries->getLast()) : nullptr;
}

int32_t GTreeEntry::countSubEntries(bool recursive) const
{
    int32_t count = 0;
    for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling())
        count += 1 + (recursive ? c->countSubEntries(true) : 0);
    return count;
}

int32_t GTreeEntry::countDataObjects(bool recursive) const
{
    int32_t count = 0;
    for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling()) {
        if (c->m_dataObject)
            ++count;
        if (recursive && c->hasChildren())
            count += c->countDataObjects(true);
    }
    return count;
}

int32_t GTreeEntry::countFolders(bool recursive) const
{
    int32_t count = 0;
    for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling()) {
        if (c->hasFlag(kFolder))
            ++count;
        if (recursive && c->hasChildren())
            count += c->countFolders(true);
    }
    return count;
}

bool GTreeEntry::isAncestorOf(const GTreeEntry* entry, bool recursive) const
{
    if (!entry)
        return false;
    if (!recursive)
        return entry->m_parentEntry == this;
    for (const GTreeEntry* e = entry->m_parentEntry; e; e = e->m_parentEntry)
        if (e == this)
            return true;
    return false;
}

bool GTreeEntry::containsEqual(const CmObject* object, bool recursive) const
{
    for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling()) {
        if (c->m_dataObject && c->m_dataObject->isEqual(object))
            return true;
        if (recursive && c->containsEqual(object, true))
            return true;
    }
    return false;
}

GTreeEntry* GTreeEntry::findSubEntryOf(const CmObject* object) const
{
    for (GTreeEntry* c = getFirstSubEntry(); c; c = c->getNextSibling())
        if (c->m_dataObject == object)
            return c;
    return nullptr;
}

CmIDLinkedList& GTreeEntry::ownList()
{
    if (!m_subEntries) {
        m_subEntries = IPtr<CmIDLinkedList>::adopt(new CmIDLinkedList);
        m_subEntries->setOwnership(CmContainer::kOwned);
    }
    return *m_subEntries;
}

void GTreeEntry::dropListIfEmpty()
{
    if (m_subEntries && !m_subEntries->getFirst())
        m_subEntries = {};
}

bool GTreeEntry::linkChild(GTree* tree, GTreeEntry* entry, int32_t index)
{
    CmIDLinkedList& list = ownList();
    bool linked = false;
    if (index >= 0) {
        linked = list.insertAt(index, entry);
    } else if (hasFlag(kSorted)) {
        if (entry->getList())
            linked = false;
        else {
            insertSorted(tree, entry);
            linked = true;
        }
    } else {
        linked = list.appendLink(entry);
    }
    if (!linked)
        dropListIfEmpty();
    return linked;
}

GTreeEntry* GTreeEntry::addSubEntry(GTree* tree, const char* name, CmObject* object, int32_t index)
{
    auto entry = IPtr<GTreeEntry>::adopt(new GTreeEntry(tree, name, this, object));
    if (tree)
        entry->m_id = tree->drawId();
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (informer && object && !informer->canHaveChildren(object, this))
        entry->m_flags &= ~kFolder;
    if (index < 0 && hasFlag(kSorted))
        entry->m_flags |= kSorted;
    if (!linkChild(tree, entry.get(), index))
        return nullptr;
    if (tree)
        tree->setFlag(GTree::kModified, true);
    invalidateRowCounts();
    return entry.take();
}

bool GTreeEntry::insertSubEntry(GTree* tree, GTreeEntry* entry, int32_t index)
{
    if (!entry || entry == this || entry->getList() || entry->isAncestorOf(this, true))
        return false;
    if (!linkChild(tree, entry, index))
        return false;
    entry->m_parentEntry = this;
    entry->m_ownerTree = nullptr;
    invalidateRowCounts();
    return true;
}

bool GTreeEntry::removeSubEntry(GTreeEntry* entry)
{
    if (!m_subEntries || !entry)
        return false;
    if (!m_subEntries->isMember(entry)) {
        // With observed objects the entry may already be gone through the model's own notice.
        GTree* tree = getTree();
        return tree && tree->hasFlag(GTree::kObserveObjects);
    }
    IPtr<CmIDLinkedList> keepList = m_subEntries;
    entry->m_parentEntry = nullptr;
    (void)m_subEntries->removeLink(entry);
    dropListIfEmpty();
    invalidateRowCounts();
    return true;
}

void GTreeEntry::clearSubEntries()
{
    m_flags &= ~kBuilt;
    invalidateRowCounts();
    m_subEntries = {};
}

int32_t GTreeEntry::compareEntries(GTree* tree, const GTreeEntry* a, const GTreeEntry* b)
{
    const GTreeEntry* parent = a->m_parentEntry;
    const bool descending = parent && parent->m_sortKey < 0;
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (a->m_dataObject && b->m_dataObject && informer) {
        const int32_t r = informer->compareEntries(const_cast<GTreeEntry*>(a), const_cast<GTreeEntry*>(b));
        return descending ? -r : r;
    }
    const bool folderA = gtree_detail::isFolderLike(a);
    const bool folderB = gtree_detail::isFolderLike(b);
    if (folderA != folderB)
        return folderA ? 1 : -1;
    const bool movableA = a->hasFlag(kMovable);
    if (movableA != b->hasFlag(kMovable))
        return movableA ? 1 : -1;
    const int32_t r = a->m_name.compareString(b->m_name, Orvantide::kCompareByDefault);
    const int32_t sign = r < 0 ? -1 : (r > 0 ? 1 : 0);
    return descending ? -sign : sign;
}

void GTreeEntry::insertSorted(GTree* tree, GTreeEntry* entry)
{
    CmIDLinkedList& list = ownList();
    // The entry's parent must be known to the comparison (its sort direction).
    entry->m_parentEntry = this;
    const bool noInformer = !tree || !tree->getInformer();
    GTreeEntry* first = getFirstSubEntry();
    GTreeEntry* last = getLastSubEntry();
    if ((noInformer && entry->m_dataObject && entry->m_name.isEmpty()) || !last ||
        compareEntries(tree, last, entry) < 1) {
        (void)list.appendLink(entry);
        return;
    }
    // Strictly before the first: equal entries keep their insertion order.
    if (compareEntries(tree, entry, first) < 0) {
        (void)list.prependLink(entry);
        return;
    }
    for (GTreeEntry* c = last->getPreviousSibling(); c; c = c->getPreviousSibling()) {
        if (compareEntries(tree, c, entry) < 1) {
            (void)list.insertAfter(c, entry);
            return;
        }
    }
    (void)list.prependLink(entry);
}

void GTreeEntry::resortSubEntry(GTree* tree, GTreeEntry* entry)
{
    if (!hasFlag(kSorted) || !m_subEntries || !m_subEntries->isMember(entry))
        return;
    // Keep it alive while it is out of the list, which releases it on removal.
    entry->addReference();
    (void)m_subEntries->removeLink(entry);
    insertSorted(tree, entry);
    invalidateRowCounts();
}

void GTreeEntry::sortSubEntries(GTree* tree)
{
    if (!hasFlag(kSorted) || !m_subEntries || m_subEntries->getFirst() == m_subEntries->getLast())
        return;
    CmIDLinkedList& list = *m_subEntries;
    std::vector<GTreeEntry*> children;
    children.reserve(static_cast<size_t>(list.count()));
    // Taken out without a release: the references pass back to the list when relinked.
    while (CmIDLink* link = list.removeFirst())
        children.push_back(static_cast<GTreeEntry*>(link));
    if (children.size() <= gtree_detail::kInsertionSortLimit) {
        for (GTreeEntry* child : children)
            insertSorted(tree, child);
    } else {
        std::stable_sort(children.begin(), children.end(), [tree](const GTreeEntry* a, const GTreeEntry* b) {
            return compareEntries(tree, a, b) < 0;
        });
        for (GTreeEntry* child : children)
            (void)list.appendLink(child);
    }
    invalidateRowCounts();
}

void GTreeEntry::reverseSortOrder()
{
    if (!hasFlag(kSorted) || !m_subEntries)
        return;
    m_sortKey = static_cast<int16_t>(-m_sortKey);
    CmIDLinkedList& list = *m_subEntries;
    std::vector<CmIDLink*> children;
    while (CmIDLink* link = list.removeFirst())
        children.push_back(link);
    for (CmIDLink* child : children)
        (void)list.prependLink(child);
    invalidateRowCounts();
}

bool GTreeEntry::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    const auto* entry = other && other->isA(kClassName) ? static_cast<const GTreeEntry*>(other) : nullptr;
    if (!entry)
        return m_dataObject && m_dataObject->isEqual(other);
    if ((m_dataObject == nullptr) != (entry->m_dataObject == nullptr))
        return false;
    if (hasChildren() && countSubEntries(false) != entry->countSubEntries(false))
        return false;
    return m_dataObject && m_dataObject->isEqual(entry->m_dataObject);
}

void GTreeEntry::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != m_dataObject)
        return;
    // Removal would destroy this entry inside its own notice; it stays alive until the end.
    auto keep = IPtr<GTreeEntry>::share(this);
    GTree* tree = getTree();
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    const bool handled = informer && tree->hasFlag(GTree::kObserveObjects);
    if (message == 2) {
        // The object is going: whatever happens to the entry, it must not reach the object again.
        m_dataObject->removeDependent(this);
        m_dataObject = nullptr;
        m_flags &= ~(kObserves | kOwnsObject);
    }
    if (!handled)
        return;
    auto keepTree = IPtr<GTree>::share(tree);
    auto keepInformer = IPtr<GTreeInformer>::share(informer);
    if (message == 2) {
        GTreeEntry* parent = m_parentEntry;
        if (!parent)
            return;
        auto keepParent = IPtr<GTreeEntry>::share(parent);
        (void)parent->removeSubEntry(this);
        informer->updateEntry(parent, true, true);
        return;
    }
    informer->updateEntry(this, true, true);
}

// ---------------------------------------------------------------------------------------------
// GTree

GTree::GTree(const char* rootName, CmObject* rootObject, uint32_t flags) : m_flags(flags)
{
    m_root = IPtr<GTreeEntry>::adopt(new GTreeEntry(this, rootName, nullptr, rootObject));
}

GTree::GTree(const GTree& other)
    : CmObject(other), m_flags(other.m_flags), m_nextId(other.m_nextId), m_root(other.m_root),
      m_informer(other.m_informer)
{
}

// The informer was never counted here, so nothing of it is released.
GTree::~GTree()
{
    if (m_root && m_root->m_ownerTree == this)
        m_root->m_ownerTree = nullptr;
}

void GTree::adoptRoot(IPtr<GTreeEntry> root)
{
    if (m_root && m_root->m_ownerTree == this)
        m_root->m_ownerTree = nullptr;
    m_root = std::move(root);
    if (m_root) {
        m_root->m_parentEntry = nullptr;
        m_root->m_ownerTree = this;
    }
}

void GTree::resetRoot(CmObject* object)
{
    m_nextId = 0;
    adoptRoot(IPtr<GTreeEntry>::adopt(new GTreeEntry(this, nullptr, nullptr, object)));
    m_flags |= kModified;
}

void GTree::removeAllEntries()
{
    if (m_root) {
        m_root->m_flags &= ~GTreeEntry::kBuilt;
        m_root->invalidateRowCounts();
        m_root->m_subEntries = {};
    }
    m_flags |= kModified;
}

void GTree::takeContents(GTree& other)
{
    if (&other == this)
        return;
    IPtr<GTreeEntry> root = std::move(other.m_root);
    if (root)
        root->m_ownerTree = nullptr;
    m_nextId = other.m_nextId;
    m_flags = other.m_flags;
    adoptRoot(std::move(root));
    if (m_root && (m_root->hasChildren() || (buildChildren(m_root.get()) && m_root->hasChildren())) &&
        !m_root->hasFlag(GTreeEntry::kExpanded)) {
        m_root->m_flags |= GTreeEntry::kExpanded;
        m_root->invalidateRowCounts();
    }
    deferChanged(1);
}

bool GTree::findEntryTitle(const GTreeEntry* entry, Orvantide::String& title) const
{
    if (!entry)
        return false;
    if (entry->m_dataObject)
        return m_informer && m_informer->getTitle(entry->m_dataObject, title);
    title = entry->m_name;
    return true;
}

FString GTree::getEntryTitle(const GTreeEntry* entry) const
{
    FString title;
    if (!findEntryTitle(entry, title))
        title = "";
    return title;
}

bool GTree::canDropObject(GTreeEntry* entry, CmObject* object)
{
    if (!entry || !entry->hasFlag(GTreeEntry::kAcceptsChildren))
        return false;
    if (!m_informer)
        return true;
    return m_informer->canInsert(object, entry->m_dataObject ? entry->m_dataObject : entry);
}

bool GTree::collectSelectedObjects(CmContainer& list)
{
    return m_informer && m_informer->collectSelectedObjects(list, false, nullptr);
}

bool GTree::getPath(const GTreeEntry* entry, Orvantide::String& path, char separator, const GTreeEntry* stop) const
{
    if (!entry)
        return false;
    std::vector<const GTreeEntry*> chain;
    for (const GTreeEntry* e = entry; e && e != stop; e = e->m_parentEntry)
        chain.push_back(e);
    bool firstTitle = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Orvantide::String title;
        if (!findEntryTitle(*it, title))
            return false;
        if (firstTitle)
            path = title;
        else {
            path.appendChars(separator);
            path.appendString(title);
        }
        firstTitle = false;
    }
    return true;
}

GTreeEntry* GTree::addEntry(GTreeEntry* parent, CmObject* object, const char* name, int32_t index)
{
    return parent ? parent->addSubEntry(this, name, object, index) : nullptr;
}

GTreeEntry* GTree::addNamedEntry(GTreeEntry* parent, const char* name, int32_t index)
{
    return addEntry(parent, nullptr, name, index);
}

bool GTree::insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32_t index)
{
    if (!parent || !entry)
        return false;
    if (m_informer && entry->m_dataObject && !m_informer->canHaveChildren(entry->m_dataObject, parent))
        entry->m_flags &= ~GTreeEntry::kFolder;
    return parent->insertSubEntry(this, entry, index);
}

bool GTree::insertObjects(GTreeEntry* parent, CmContainer& objects)
{
    if (!m_informer || !parent || !parent->m_dataObject || objects.isEmpty() ||
        !m_informer->canInsertObjects(objects, parent))
        return false;
    for (auto it = objects.newIterator(); !it->isDone();)
        (void)parent->addSubEntry(this, nullptr, it->next(), -1);
    return true;
}

bool GTree::canRemoveEntry(GTreeEntry* entry, bool flag)
{
    if (!entry || entry == m_root.get() || !entry->m_parentEntry || !entry->hasFlag(GTreeEntry::kMovable))
        return false;
    if (!m_informer)
        return true;
    if (entry->m_dataObject && !m_informer->canRemove(entry->m_dataObject, flag))
        return false;
    for (GTreeEntry* c = entry->getFirstSubEntry(); c; c = c->getNextSibling())
        if (!canRemoveEntry(c, true))
            return false;
    return true;
}

bool GTree::removeEntry(GTreeEntry* entry)
{
    if (!entry || entry == m_root.get() || !entry->m_parentEntry)
        return false;
    GTreeEntry* parent = entry->m_parentEntry;
    if (m_informer && entry->m_dataObject && parent->m_dataObject) {
        CmLinkedList objects;
        (void)objects.append(entry->m_dataObject);
        if (!m_informer->removeObjects(objects, parent->m_dataObject))
            return false;
    } else {
        m_flags |= kModified;
    }
    return parent->removeSubEntry(entry);
}

bool GTree::removeEntries(CmContainer& entries)
{
    GTreeEntry* parent = nullptr;
    std::vector<GTreeEntry*> list;
    CmLinkedList objects;
    for (auto it = entries.newIterator(); !it->isDone();) {
        auto* entry = castTo<GTreeEntry>(it->next());
        if (!entry || entry == m_root.get() || !entry->m_parentEntry)
            return false;
        if (parent && entry->m_parentEntry != parent)
            return false;
        parent = entry->m_parentEntry;
        list.push_back(entry);
        if (entry->m_dataObject)
            (void)objects.append(entry->m_dataObject);
    }
    if (!parent)
        return false;
    if (m_informer && parent->m_dataObject) {
        if (!m_informer->removeObjects(objects, parent->m_dataObject))
            return false;
    } else {
        m_flags |= kModified;
    }
    auto keepParent = IPtr<GTreeEntry>::share(parent);
    for (GTreeEntry* entry : list)
        (void)parent->removeSubEntry(entry);
    return true;
}

bool GTree::canMoveEntry(GTreeEntry* entry, GTreeEntry* target)
{
    if (!entry || !entry->m_parentEntry || !target || target == entry || target == entry->m_parentEntry ||
        !entry->hasFlag(GTreeEntry::kMovable) || !target->hasFlag(GTreeEntry::kAcceptsChildren))
        return false;
    if (m_informer) {
        if (m_informer->hasOption(GTreeInformer::kNoMoves))
            return false;
        CmObject* what = entry->m_dataObject ? entry->m_dataObject : entry;
        CmObject* where = target->m_dataObject ? target->m_dataObject : target;
        if (!m_informer->canInsert(what, where))
            return false;
    }
    return !entry->isAncestorOf(target, true);
}

bool GTree::relinkEntry(GTreeEntry* entry, GTreeEntry* parent, GTreeEntry* target)
{
    auto keep = IPtr<GTreeEntry>::share(entry);
    if (!parent->m_subEntries || !parent->m_subEntries->isMember(entry))
        return false;
    // The list releases its reference on removal; `keep` carries the entry across.
    entry->addReference();
    entry->m_parentEntry = nullptr;
    (void)parent->m_subEntries->removeLink(entry);
    parent->dropListIfEmpty();
    parent->invalidateRowCounts();
    if (target->insertSubEntry(this, entry, -1))
        return true;
    if (!parent->insertSubEntry(this, entry, -1))
        entry->releaseReference();
    return false;
}

bool GTree::moveEntry(GTreeEntry* entry, GTreeEntry* target)
{
    if (!entry || !target || !entry->m_parentEntry || target == entry || entry->isAncestorOf(target, true))
        return false;
    GTreeEntry* parent = entry->m_parentEntry;
    if (m_informer && entry->m_dataObject && parent->m_dataObject && target->m_dataObject) {
        if (target->hasFlag(GTreeEntry::kFolder) && !target->hasFlag(GTreeEntry::kBuilt))
            (void)buildChildren(target);
        CmLinkedList objects;
        (void)objects.append(entry->m_dataObject);
        if (!m_informer->moveObjects(objects, parent->m_dataObject, target->m_dataObject))
            return false;
    }
    if (!relinkEntry(entry, parent, target))
        return false;
    m_flags |= kModified;
    return true;
}

bool GTree::moveEntries(CmContainer& entries, GTreeEntry* target)
{
    if (!target)
        return false;
    GTreeEntry* parent = nullptr;
    std::vector<GTreeEntry*> list;
    CmLinkedList objects;
    for (auto it = entries.newIterator(); !it->isDone();) {
        auto* entry = castTo<GTreeEntry>(it->next());
        if (!entry || entry == target || entry->isAncestorOf(target, true) || !entry->m_parentEntry)
            return false;
        if (parent && entry->m_parentEntry != parent)
            return false;
        parent = entry->m_parentEntry;
        list.push_back(entry);
        if (entry->m_dataObject)
            (void)objects.append(entry->m_dataObject);
    }
    if (!parent)
        return false;
    if (m_informer && parent->m_dataObject && target->m_dataObject) {
        if (target->hasFlag(GTreeEntry::kFolder) && !target->hasFlag(GTreeEntry::kBuilt))
            (void)buildChildren(target);
        if (!m_informer->moveObjects(objects, parent->m_dataObject, target->m_dataObject))
            return false;
        if (hasFlag(kObserveObjects)) {
            m_flags |= kModified;
            return true;
        }
        if (parent->hasFlag(GTreeEntry::kBuilt) && target->hasFlag(GTreeEntry::kBuilt)) {
            auto keepParent = IPtr<GTreeEntry>::share(parent);
            auto keepTarget = IPtr<GTreeEntry>::share(target);
            const bool parentAboveTarget = parent->isAncestorOf(target, true);
            const bool targetAboveParent = target->isAncestorOf(parent, true);
            if (!parentAboveTarget)
                m_informer->updateEntry(target, false, true);
            if (!targetAboveParent)
                m_informer->updateEntry(parent, false, true);
            return true;
        }
    }
    for (GTreeEntry* entry : list)
        (void)relinkEntry(entry, parent, target);
    m_flags |= kModified;
    return true;
}

bool GTree::buildChildren(GTreeEntry* entry)
{
    if (!m_informer || !entry || !entry->hasFlag(GTreeEntry::kFolder) || !entry->m_dataObject || entry->hasChildren())
        return false;
    if (entry->hasFlag(GTreeEntry::kBuilt))
        return true;
    CmLinkedList objects;
    int32_t hints = 0;
    if (!m_informer->collectEntryChildren(entry, objects, hints) &&
        !m_informer->collectChildren(entry->m_dataObject, objects, hints))
        return false;
    entry->m_flags |= GTreeEntry::kBuilt;
    bool sort = hasFlag(kSortNew);
    if (hints & 0x1)
        sort = !sort;
    if (objects.isEmpty()) {
        entry->setFlag(GTreeEntry::kSorted, sort);
        return true;
    }
    // Many children are appended and then sorted once; the order equals one insertion at a time.
    const bool sortAfterwards = !(hints & 0x2) && sort &&
                                static_cast<size_t>(objects.count()) > gtree_detail::kInsertionSortLimit;
    entry->setFlag(GTreeEntry::kSorted, (hints & 0x2) || sortAfterwards ? false : sort);
    for (auto it = objects.newIterator(); !it->isDone();)
        (void)entry->addSubEntry(this, nullptr, it->next(), -1);
    entry->setFlag(GTreeEntry::kSorted, sort);
    if (sortAfterwards)
        entry->sortSubEntries(this);
    return true;
}

bool GTree::hasChildren(GTreeEntry* entry, bool foldersOnly)
{
    if (!entry)
        return false;
    if (!entry->hasChildren()) {
        if (m_informer && entry->m_dataObject) {
            const int32_t hint = m_informer->hasChildrenHint(entry->m_dataObject, foldersOnly);
            if (hint >= 0)
                return hint != 0;
        }
        if (!buildChildren(entry))
            return false;
    }
    if (foldersOnly)
        return entry->countFolders(false) != 0;
    return entry->hasChildren();
}

bool GTree::setExpanded(GTreeEntry* entry, bool expand)
{
    if (!entry)
        return false;
    if (expand && !entry->hasChildren() && (!buildChildren(entry) || !entry->hasChildren()))
        return false;
    if (entry->hasFlag(GTreeEntry::kExpanded) != expand)
        entry->invalidateRowCounts();
    entry->setFlag(GTreeEntry::kExpanded, expand);
    return true;
}

bool GTree::setCurrentFolder(GTreeEntry* entry, bool set)
{
    if (!entry)
        return true;
    if (set)
        (void)buildChildren(entry);
    entry->setFlag(GTreeEntry::kCurrentFolder, set);
    return true;
}

bool GTree::rebuildEntry(GTreeEntry* entry)
{
    if (!entry || !entry->hasFlag(GTreeEntry::kFolder))
        return true;
    entry->m_flags &= ~GTreeEntry::kBuilt;
    entry->invalidateRowCounts();
    entry->m_subEntries = {};
    if (!entry->hasFlag(GTreeEntry::kExpanded)) {
        (void)buildChildren(entry);
        return true;
    }
    entry->m_flags &= ~GTreeEntry::kExpanded;
    if (buildChildren(entry) && entry->hasChildren()) {
        entry->m_flags |= GTreeEntry::kExpanded;
        if (entry->hasFlag(GTreeEntry::kSorted))
            entry->sortSubEntries(this);
    }
    return true;
}

void GTree::discardBuiltChildren()
{
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.current();
        if (entry->hasFlag(GTreeEntry::kBuilt)) {
            entry->m_flags &= ~(GTreeEntry::kBuilt | GTreeEntry::kExpanded);
            entry->invalidateRowCounts();
            entry->m_subEntries = {};
        }
        (void)it.next();
    }
}

void GTree::buildAll()
{
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        (void)buildChildren(it.current());
        (void)it.next();
    }
}

void GTree::setAllExpanded(bool expand)
{
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.current();
        if (expand || entry != m_root.get())
            (void)setExpanded(entry, expand);
        (void)it.next();
    }
}

void GTree::invalidateRowCounts()
{
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry->m_dataObject)
            entry->invalidateRowCounts();
    }
}

void GTree::applySortKeyToAll()
{
    if (!m_root)
        return;
    const int16_t key = m_root->m_sortKey;
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry != m_root.get())
            entry->m_sortKey = key;
    }
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();)
        it.next()->sortSubEntries(this);
}

void GTree::recomputeNextId()
{
    int32_t largest = 0;
    for (GTreeIterator it(this, GTreeIterator::kAll); !it.isDone();)
        largest = std::max(largest, it.next()->m_id);
    m_nextId = largest;
    m_flags &= ~kModified;
}
