#pragma once

#include <cstdint>
#include <vector>

class GTree;
class GTreeEntry;

// Walks a tree's entries in display order (each entry before its children), both ways, yielding
// only the entries the filter word accepts:
//   0x2 folders only, 0x4 entries with a data object only, 0x8 descend into children,
//   0x10 descend only into expanded entries, 0x20 only entries the informer shows (a refused entry
//   is not descended into either).
// Holds no references. The current entry's own children may change between steps; removing the
// current entry or one above it during a walk is not allowed.
class GTreeIterator {
public:
    enum Filter : int32_t {
        kFoldersOnly = 0x2,
        kObjectsOnly = 0x4,
        kDescend = 0x8,
        kExpandedOnly = 0x10,
        kVisibleOnly = 0x20,
    };
    static constexpr int32_t kAll = 9;
    static constexpr int32_t kAllObjects = 12;

    // From the root; a tree without root walks nothing.
    GTreeIterator(const GTree* tree, int32_t filter);
    // Only the descendants of start.
    GTreeIterator(const GTree* tree, GTreeEntry* start, int32_t filter);

    bool isDone() const { return m_current == nullptr; }
    GTreeEntry* current() const { return m_current; }
    int32_t getDepth() const { return static_cast<int32_t>(m_openParents.size()); }
    // The current entry, then a step on; null when done.
    GTreeEntry* next();
    GTreeEntry* previous();
    void first();
    void last();
    bool accepts(GTreeEntry* entry) const;

private:
    GTreeEntry* stepForward(GTreeEntry* entry);
    GTreeEntry* stepBackward(GTreeEntry* entry);
    GTreeEntry* deepestLast(GTreeEntry* entry);

    GTreeEntry* m_current = nullptr;
    const GTree* m_tree;
    int32_t m_filter;
    std::vector<GTreeEntry*> m_openParents;
    GTreeEntry* m_start;
    bool m_belowStart;
};
