#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

class CmArray;
class MEditContext;
class MEvent;

// Edit candidates grouped by context: one group per context event (two context objects of the same
// event share the group of the first), each with the events of that context in the order they came.
// The event arrays belong to the list (a copy shares them, each list holding its own reference); with
// kHoldsContexts the list holds a reference to each group's context. Events are plain pointers.
// Reference counted; lives for one edit. User-interface thread only.
class MContextCandidateList : public CmObject {
    CM_DECLARE_CLASS(MContextCandidateList, CmObject)
public:
    static constexpr uint16_t kHoldsContexts = 0x1;

    explicit MContextCandidateList(uint16_t mode = 0);
    // The same groups and mode, sharing the event arrays (and the contexts) with the source.
    MContextCandidateList(const MContextCandidateList& other);
    MContextCandidateList& operator=(const MContextCandidateList&) = delete;
    ~MContextCandidateList() override;

    // False when the list cannot grow.
    bool add(MEvent* event, MEditContext* context);
    bool contains(const MEvent* event) const;
    // Adds every event of the other under its group's context, then clears the other.
    void takeAll(MContextCandidateList& other);
    void clear();

    int32_t countGroups() const { return static_cast<int32_t>(m_groups.size()); }
    // Null outside 0..countGroups - 1.
    MEditContext* groupContext(int32_t group) const;
    int32_t groupSize(int32_t group) const;
    MEvent* eventAt(int32_t group, int32_t index) const;
    uint16_t getMode() const { return m_mode; }

private:
    struct Group {
        MEditContext* context;
        CmArray* events; // held
    };

    void giveBack(const Group& group) const;

    std::vector<Group> m_groups;
    uint16_t m_mode = 0;
};
