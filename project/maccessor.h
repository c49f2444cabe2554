#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "project/iprojectiterator.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

class MAccessor;
class MEventFilter;

// What plug-ins see of an accessor: a member of it, handing out the events' own faces. Queries and
// references go to the accessor.
class MAccessorIteratorFace final : public Orvantide::IProjectIterator {
public:
    explicit MAccessorIteratorFace(MAccessor& accessor) : m_accessor(accessor) {}
    MAccessorIteratorFace(const MAccessorIteratorFace&) = delete;
    MAccessorIteratorFace& operator=(const MAccessorIteratorFace&) = delete;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    Orvantide::IProjectObject2* next() override;
    bool isDone() override;
    void first() override;
    void last() override;
    int32_t count() override;
    Orvantide::IProjectObject2* getAt(int32_t index) override;

private:
    MAccessor& m_accessor;
};

// A cursor over the events of one data node (or, in subclasses, over several contexts merged by
// time). Made by the node with a lock mode, it holds the project root's lock in that mode for its
// whole life, so a walk sees a consistent content; a write accessor's release announces the node's
// accumulated changes once. With a filter it yields, counts and indexes only the accepted events.
// Offered to plug-ins as Orvantide::IProjectIterator.
//
// Reference counted; used on one thread, the one that made it. The base walks nothing: it answers
// done, null and 0, and implements the generic time search by walking.
class MAccessor : public CmObject {
    CM_DECLARE_CLASS(MAccessor, CmObject)
public:
    explicit MAccessor(MLockMode mode = MLockMode::kNone) : m_mode(mode) {}
    // The copy has the same mode and filter; subclasses take their own lock.
    MAccessor(const MAccessor& other) : CmObject(other), m_mode(other.m_mode), m_filter(other.m_filter) {}
    ~MAccessor() override = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // ---- what plug-ins iterate with (the events are handed out without a reference)
    virtual MEvent* next() { return nullptr; }
    virtual bool isDone() { return true; }
    virtual void first() {}
    virtual void last() {}
    virtual int32_t count() { return 0; }
    virtual MEvent* getAt(int32_t index) { (void)index; return nullptr; }
    // No reference added.
    Orvantide::IProjectIterator* projectIterator() { return &m_iteratorFace; }

    // ---- virtual operations of accessors
    virtual MEvent* previous() { return nullptr; }
    virtual MEvent* current() { return nullptr; }
    virtual void seek(MEvent* event) { (void)event; }
    // To the last event that starts at or before the time (the first when none does); local time.
    virtual void seekTime(double time);
    // The event whose start lies nearest; ties go to the earlier one.
    virtual MEvent* nearest(double time);
    virtual bool removeCurrent() { return true; }
    virtual bool remove(MEvent* event) { (void)event; return true; }
    virtual bool insert(MEvent* event) { (void)event; return true; }
    virtual bool contains(MEvent* event) { (void)event; return false; }
    virtual int32_t indexOf(MEvent* event) { (void)event; return -1; }
    virtual bool removeAll() { return false; }
    // Not owned. Moves to the first accepted event.
    virtual void setFilter(MEventFilter* filter);
    virtual MEventFilter* getFilter() const { return m_filter; }

    MLockMode getLockMode() const { return m_mode; }

protected:
    bool accepts(MEvent* event) const;

    MLockMode m_mode;
    MEventFilter* m_filter = nullptr;

private:
    MAccessorIteratorFace m_iteratorFace{*this}; // a copy gets a face of its own
};
