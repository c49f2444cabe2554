#pragma once

#include <cstdint>

#include "foundation/object/cmidlink.h"
#include "foundation/object/cmidlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class CmContainer;
class GTree;
class GTreeInformer;

// A node of a GTree: either shows a data object of another model (titles, children and edits come
// from the tree's informer) or is a plain named node. Children are held by an owning list made on
// the first child and dropped when it empties. The root's parent is the tree itself.
// User-interface thread only.
class GTreeEntry : public CmIDLink {
    CM_DECLARE_CLASS(GTreeEntry, CmIDLink)
public:
    enum Flags : uint16_t {
        kOwnsObject = 0x1,
        kSorted = 0x2,
        kCurrentFolder = 0x8,
        kExpanded = 0x10,
        kMovable = 0x20,
        kAcceptsChildren = 0x40,
        kBuilt = 0x100,
        kFolder = 0x200,
        kObserves = 0x400,
        kStoreBuilt = 0x800,
        kMoved = 0x1000,
        kRebuilding = 0x2000,
    };
    static constexpr uint16_t kDefaultFlags = kMovable | kAcceptsChildren | kFolder;

    // What the class registry makes before an archive fills it in.
    GTreeEntry() = default;
    // The tree's flags decide sorting, observing and who owns the object; null parent: the root.
    GTreeEntry(GTree* tree, const char* name, GTreeEntry* parent, CmObject* object);
    // Shares the child list and the data object; starts outside any list with ID 0.
    GTreeEntry(const GTreeEntry& other);
    GTreeEntry& operator=(const GTreeEntry&) = delete;
    ~GTreeEntry() override;

    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    CmObject* getDataObject() const { return m_dataObject; }
    uint16_t getFlags() const { return m_flags; }
    bool hasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    void setFlag(uint16_t flag, bool on) { m_flags = on ? uint16_t(m_flags | flag) : uint16_t(m_flags & ~flag); }
    int16_t getSortKey() const { return m_sortKey; }
    void setSortKey(int16_t key) { m_sortKey = key; }
    int32_t getSortColumn() const { return (m_sortKey < 0 ? -m_sortKey : m_sortKey) - 1; }
    // Visible rows of the expanded subtree as the views counted them; -1 not counted.
    int32_t getRowCount() const { return m_rowCount; }
    void setRowCount(int32_t count) { m_rowCount = count; }
    // This entry and its ancestors are counted again.
    void invalidateRowCounts();

    GTree* getTree() const;
    GTreeEntry* getParentEntry() const { return m_parentEntry; }
    // Null with a data object; otherwise the name (empty when none).
    const Orvantide::String* getName() const;
    bool setName(const char* name);
    int32_t getDepth() const;

    CmIDLinkedList* getSubEntries() const { return m_subEntries.get(); }
    bool hasChildren() const { return m_subEntries && m_subEntries->getFirst(); }
    bool hasSubEntries() const { return hasChildren() || hasFlag(kFolder); }
    GTreeEntry* getSubEntry(int32_t index) const;
    GTreeEntry* getFirstSubEntry() const;
    GTreeEntry* getLastSubEntry() const;
    GTreeEntry* getNextSibling() const { return static_cast<GTreeEntry*>(getNext()); }
    GTreeEntry* getPreviousSibling() const { return static_cast<GTreeEntry*>(getPrevious()); }
    int32_t countSubEntries(bool recursive) const;
    int32_t countDataObjects(bool recursive) const;
    int32_t countFolders(bool recursive) const;
    bool isAncestorOf(const GTreeEntry* entry, bool recursive) const;
    bool containsEqual(const CmObject* object, bool recursive) const;
    GTreeEntry* findSubEntryOf(const CmObject* object) const;

    // Null when the index lies beyond the end (the ID drawn is not given back).
    GTreeEntry* addSubEntry(GTree* tree, const char* name, CmObject* object, int32_t index);
    // Takes over the caller's reference on success; index < 0 appends or sorts.
    bool insertSubEntry(GTree* tree, GTreeEntry* entry, int32_t index);
    bool removeSubEntry(GTreeEntry* entry);
    void clearSubEntries();

    // Negative: a comes first.
    static int32_t compareEntries(GTree* tree, const GTreeEntry* a, const GTreeEntry* b);
    void insertSorted(GTree* tree, GTreeEntry* entry);
    void resortSubEntry(GTree* tree, GTreeEntry* entry);
    void sortSubEntries(GTree* tree);
    void reverseSortOrder();

    bool isEqual(const CmObject* other) const override;
    void update(CmObject* sender, int32_t message) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    friend class GTree;

    CmIDLinkedList& ownList();
    // Links without touching the entry's flags; false when the index is beyond the end.
    bool linkChild(GTree* tree, GTreeEntry* entry, int32_t index);
    void dropListIfEmpty();
    void attachToObject(CmObject* object, GTree* tree);

    int32_t m_id = 0;
    CmObject* m_dataObject = nullptr; // one reference with kOwnsObject
    Orvantide::IPtr<CmIDLinkedList> m_subEntries;
    GTreeEntry* m_parentEntry = nullptr;
    GTree* m_ownerTree = nullptr; // the root's parent
    FString m_name;
    int32_t m_rowCount = -1;
    uint16_t m_flags = kDefaultFlags;
    int16_t m_sortKey = 0;
};

// Decides which entries GTree::collectEntries gathers.
class GTreeFilter {
public:
    virtual ~GTreeFilter() = default;
    virtual bool accepts(GTreeEntry* entry) = 0;
};

// The model behind every tree view: a root entry, the IDs handed out, option bits and the informer
// that knows the objects the entries show. User-interface thread only.
class GTree : public CmObject {
    CM_DECLARE_CLASS(GTree, CmObject)
public:
    enum Flags : uint32_t {
        kAdoptObjects = 0x1,
        kReferenceObjects = 0x2,
        kSortNew = 0x4,
        kObserveObjects = 0x8,
        kStoreBuiltChildren = 0x10,
        kModified = 0x100,
    };
    // Nesting deeper than this is refused by the readers.
    static constexpr int32_t kMaxStoredDepth = 512;

    GTree(const char* rootName = nullptr, CmObject* rootObject = nullptr, uint32_t flags = 0);
    GTree(const GTree& other);
    GTree& operator=(const GTree&) = delete;
    ~GTree() override;

    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    int32_t getNextId() const { return m_nextId; }
    int32_t drawId() { return ++m_nextId; }
    // Null for a tree read without one: every operation then answers as on an empty tree.
    GTreeEntry* getRoot() const { return m_root.get(); }
    // Borrowed: the informer detaches itself when it goes.
    GTreeInformer* getInformer() const { return m_informer; }
    void setInformer(GTreeInformer* informer) { m_informer = informer; }

    void resetRoot(CmObject* object);
    void removeAllEntries();
    void takeContents(GTree& other);
    FString getEntryTitle(const GTreeEntry* entry) const;
    // False when the title is missing (an object entry without informer or title).
    bool findEntryTitle(const GTreeEntry* entry, Orvantide::String& title) const;
    bool canDropObject(GTreeEntry* entry, CmObject* object);
    bool collectSelectedObjects(CmContainer& list);
    bool getPath(const GTreeEntry* entry, Orvantide::String& path, char separator, const GTreeEntry* stop) const;

    GTreeEntry* addEntry(GTreeEntry* parent, CmObject* object, const char* name, int32_t index);
    GTreeEntry* addNamedEntry(GTreeEntry* parent, const char* name, int32_t index);
    bool insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32_t index);
    bool insertObjects(GTreeEntry* parent, CmContainer& objects);
    bool canRemoveEntry(GTreeEntry* entry, bool flag);
    bool removeEntry(GTreeEntry* entry);
    bool removeEntries(CmContainer& entries);
    bool canMoveEntry(GTreeEntry* entry, GTreeEntry* target);
    bool moveEntry(GTreeEntry* entry, GTreeEntry* target);
    bool moveEntries(CmContainer& entries, GTreeEntry* target);

    bool buildChildren(GTreeEntry* entry);
    virtual bool hasChildren(GTreeEntry* entry, bool foldersOnly);
    bool setExpanded(GTreeEntry* entry, bool expand);
    bool setCurrentFolder(GTreeEntry* entry, bool set);
    bool rebuildEntry(GTreeEntry* entry);
    void discardBuiltChildren();
    void buildAll();
    void setAllExpanded(bool expand);
    void invalidateRowCounts();
    void applySortKeyToAll();

    // Lookups over the whole tree (filter 9 unless one is given).
    GTreeEntry* findEntryEqual(const CmObject* object) const;
    GTreeEntry* findEntryOf(const CmObject* object) const;
    GTreeEntry* findEntryById(int32_t id) const;
    GTreeEntry* findParentEntryEqual(const CmObject* object) const;
    bool containsEqual(const CmObject* object) const;
    bool collectEntries(GTreeFilter& filter, CmContainer& container) const;
    int32_t countEntries(int32_t filter) const;
    GTreeEntry* getEntryAt(int32_t index, int32_t filter) const;
    CmObject* getObjectAt(int32_t index, int32_t filter) const;
    int32_t indexOfEntry(const GTreeEntry* entry, int32_t filter) const;
    int32_t indexOfObject(const CmObject* object, int32_t filter) const;
    bool removeEntryEqual(const CmObject* object);
    bool removeEntryOf(const CmObject* object);
    GTreeEntry* findEntryByPath(const char* path, char separator, GTreeEntry* start, bool noBuild);

    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    friend class GTreeEntry;

    void adoptRoot(Orvantide::IPtr<GTreeEntry> root);
    void recomputeNextId();
    // Takes e out of its parent and links it under target; puts it back on failure.
    bool relinkEntry(GTreeEntry* entry, GTreeEntry* parent, GTreeEntry* target);

    uint32_t m_flags = 0;
    int32_t m_nextId = 0;
    Orvantide::IPtr<GTreeEntry> m_root;
    GTreeInformer* m_informer = nullptr; // not counted
};

// A tree with an empty root, for containers that store one.
class GContainerTree : public GTree {
    CM_DECLARE_CLASS(GContainerTree, GTree)
public:
    GContainerTree() : GTree(nullptr, nullptr, 0) {}
    GContainerTree(const GContainerTree& other) = default;
};
