#pragma once

#include <cstdint>
#include <vector>

#include "project/maccessor.h"
#include "project/mdatanode.h"

// The content of a virtual group: a named set of events that live elsewhere in the project and are
// edited together. It lists its members without becoming their parent node, and holds a reference
// to each, so a member removed from the project is never left dangling here.
// Thread rules as MDataNode; it has no root of its own and takes no lock.
class MVirtualGroup : public MDataNode {
    CM_DECLARE_CLASS(MVirtualGroup, MDataNode)
public:
    explicit MVirtualGroup(const char* name = nullptr);
    // The same members, each referenced again.
    MVirtualGroup(const MVirtualGroup& other);
    MVirtualGroup& operator=(const MVirtualGroup&) = delete;
    ~MVirtualGroup() override;

    int32_t getCount() const override { return static_cast<int32_t>(m_members.size()); }
    MEvent* getAt(int32_t index) const override;
    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    // Appends a member (a reference of its own) and marks it; false when it is marked as a member
    // of any group already. Removing clears the mark.
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;
    bool contains(const MEvent* event) const;
    // The members stay in the project: binding the group binds nothing below it.
    void setRoot(MRoot* root) override { (void)root; }

    // The node, then a 32-bit count and each member as a shared object reference.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    void adoptMember(MEvent* event);
    std::vector<MEvent*> m_members; // one reference each
};

// Walks a virtual group's members in order. Holds a reference to the group; no lock.
class MVirtualGroupAccessor : public MAccessor {
    CM_DECLARE_CLASS(MVirtualGroupAccessor, MAccessor)
public:
    MVirtualGroupAccessor(MVirtualGroup* group, MLockMode mode);
    MVirtualGroupAccessor(const MVirtualGroupAccessor& other);
    ~MVirtualGroupAccessor() override;

    MEvent* next() override;
    bool isDone() override { return m_index < 0 || m_index >= m_group->getCount(); }
    void first() override;
    void last() override;
    int32_t count() override;
    MEvent* getAt(int32_t index) override;
    MEvent* previous() override;
    MEvent* current() override { return isDone() ? nullptr : m_group->getAt(m_index); }
    void seek(MEvent* event) override;
    bool contains(MEvent* event) override { return m_group->contains(event); }
    // Edits go to the group: members in order of addition, no lock.
    bool insert(MEvent* event) override { return m_group->insert(event); }
    bool remove(MEvent* event) override { return m_group->remove(event); }
    // Removes the member here after moving past it.
    bool removeCurrent() override;
    // Among the members the filter accepts; -1 when not one of them.
    int32_t indexOf(MEvent* event) override;
    // Every member the filter accepts.
    bool removeAll() override;

private:
    MVirtualGroup* m_group; // one reference
    int32_t m_index = 0;
};
