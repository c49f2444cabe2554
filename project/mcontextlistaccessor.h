#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "project/maccessor.h"

class CmContainer;
class MContext;

// One context of a merged walk: the context (held), the accessor over its node (held; none when the
// context has no node) and the absolute start in seconds of that accessor's current event.
class MContextInfo : public CmObject {
    CM_DECLARE_CLASS(MContextInfo, CmObject)
public:
    MContextInfo(MContext* context, MLockMode mode);
    // Shares the context and the element accessor, each with its own reference.
    MContextInfo(const MContextInfo& other);
    MContextInfo& operator=(const MContextInfo&) = delete;
    ~MContextInfo() override;

    // Reads the element accessor's current event.
    void refresh();

    MContext* getContext() const { return m_context; }
    MAccessor* getElements() const { return m_elements; }
    double getStart() const { return m_start; }
    bool isValid() const { return m_valid; }

private:
    MContext* m_context = nullptr;   // held
    MAccessor* m_elements = nullptr; // held
    double m_start = 0.0;
    bool m_valid = false;
};

// The events of several contexts (parts or tracks shown together) as one walk in the order of
// absolute time, each context's own events in their node's order. Equal starts go to the context
// listed first. Holds every element accessor, and so the root's lock in its mode, for its life.
// Reference counted; one thread, the one that made it.
class MContextListAccessor : public MAccessor {
    CM_DECLARE_CLASS(MContextListAccessor, MAccessor)
public:
    // One entry per MContext of the container, in its order; no current entry until a first, last,
    // seek or step selects one.
    MContextListAccessor(const CmContainer& contexts, MLockMode mode);
    // Entries share the source's contexts and element accessors (the two move together).
    MContextListAccessor(const MContextListAccessor& other);
    MContextListAccessor& operator=(const MContextListAccessor&) = delete;
    ~MContextListAccessor() override;

    MEvent* next() override;
    bool isDone() override;
    void first() override;
    void last() override;
    int32_t count() override;
    MEvent* previous() override;
    MEvent* current() override;
    // Absolute seconds.
    void seekTime(double seconds) override;
    void setFilter(MEventFilter* filter) override;

    // The event, found in its context's entry, becomes current; the others move to its time.
    void seekEvent(MEvent* event, MContext* context);
    // The context of the current entry, or null.
    MContext* currentContext() const;

    int32_t countEntries() const { return static_cast<int32_t>(m_entries.size()); }
    MContextInfo* entryAt(int32_t index) const;

private:
    // The entries' starts side by side, so that choosing the next entry reads one small block.
    struct Key {
        double start;
        bool valid;
    };

    void refreshEntry(size_t index);
    void selectEarliest();
    void selectLatest();

    std::vector<MContextInfo*> m_entries; // held
    std::vector<Key> m_keys;              // m_entries[i]'s start and validity
    int32_t m_current = -1;
};
