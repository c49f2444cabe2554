#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

class MDataNode;
class MEditContext;
class MEvent;

// The objects an edit applies to: (event, edit context) pairs in the order they were added, one per
// candidate. The mode says which of the two the list holds a reference to; every reference taken is
// given back exactly once, by removal, clear or destruction.
// Reference counted; lives for one edit. User-interface thread only.
class MEditCandidateList : public CmObject {
    CM_DECLARE_CLASS(MEditCandidateList, CmObject)
public:
    // Mode bits.
    static constexpr uint16_t kHoldsContexts = 0x1;
    static constexpr uint16_t kHoldsEvents = 0x2;

    // A positive capacity reserves room for that many pairs; otherwise nothing is reserved and the
    // list grows by 50 at a time instead of 10.
    explicit MEditCandidateList(uint16_t mode = 0, int32_t capacity = 0);
    // The same pairs and mode, with the copy's own references.
    MEditCandidateList(const MEditCandidateList& other);
    MEditCandidateList& operator=(const MEditCandidateList&) = delete;
    ~MEditCandidateList() override;

    // False, and no reference taken, when the list cannot grow.
    bool add(MEvent* event, MEditContext* context);
    // Index 0..count.
    bool insertAt(int32_t index, MEvent* event, MEditContext* context);
    void removeAt(int32_t index);
    // The first pair of that very event.
    bool remove(MEvent* event);
    void clear();
    // Appends the other's pairs in order, then clears the other.
    void takeAll(MEditCandidateList& other);

    int32_t count() const { return static_cast<int32_t>(m_candidates.size()); }
    // Null outside 0..count - 1.
    MEvent* eventAt(int32_t index) const;
    MEditContext* contextAt(int32_t index) const;
    // Whether some pair's event has node as its content.
    bool hasEventWithContent(const MDataNode* node) const;
    uint16_t getMode() const { return m_mode; }
    int32_t getGrowStep() const { return m_growStep; }

private:
    struct Candidate {
        MEvent* event;
        MEditContext* context;
    };

    bool makeRoom();
    void hold(const Candidate& candidate) const;
    // Gives back what hold took: the context, then the event.
    void giveBack(const Candidate& candidate) const;

    std::vector<Candidate> m_candidates;
    int32_t m_growStep = 10;
    uint16_t m_mode = 0;
};
