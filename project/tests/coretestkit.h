#pragma once

// Small fixtures for the tests of project objects, data nodes, accessors and the root's lock: a
// plain event that counts its instances, a part with an array node, archives in memory.

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/stream/fmemorystream.h"
#include "project/maccessor.h"
#include "project/marraynode.h"
#include "project/mevent.h"
#include "project/mpartevent.h"
#include "project/mroot.h"

// A leaf event with start, length, offset, priority and vertical position. Counts the instances
// alive, so that a test sees whether an operation left anything behind. One may refuse to split.
class CoreEvent : public MEvent {
    CM_DECLARE_CLASS(CoreEvent, MEvent)
public:
    CoreEvent() { s_alive.fetch_add(1); }
    CoreEvent(double start, double length, double offset = 0.0)
        : m_start(start), m_length(length), m_offset(offset)
    {
        s_alive.fetch_add(1);
    }
    CoreEvent(const CoreEvent& other)
        : MEvent(other),
          m_start(other.m_start),
          m_length(other.m_length),
          m_offset(other.m_offset),
          m_priority(other.m_priority),
          m_vertical(other.m_vertical),
          m_refuseSplit(other.m_refuseSplit)
    {
        s_alive.fetch_add(1);
    }
    ~CoreEvent() override { s_alive.fetch_sub(1); }

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    void setOffset(double offset) override { m_offset = offset; }
    double getOffset() const override { return m_offset; }
    void setPriority(int32_t value) override { m_priority = value; }
    int32_t getPriority() const override { return m_priority; }
    void setVerticalPosition(int32_t value) override { m_vertical = value; }
    int32_t getVerticalPosition() const override { return m_vertical; }
    MDataNode* getParentNode() const override { return m_parent; }
    void setParentNode(MDataNode* node) override { m_parent = node; }
    bool split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
               Orvantide::IPtr<MEvent>& right) override
    {
        return !m_refuseSplit && MEvent::split(context, position, left, right);
    }

    void refuseSplit() { m_refuseSplit = true; }
    static int32_t alive() { return s_alive.load(); }

private:
    double m_start = 0.0;
    double m_length = 0.0;
    double m_offset = 0.0;
    int32_t m_priority = 0;
    int32_t m_vertical = 0;
    bool m_refuseSplit = false;
    MDataNode* m_parent = nullptr;

    static std::atomic<int32_t> s_alive;
};

using EventPtr = Orvantide::IPtr<MEvent>;
using NodePtr = Orvantide::IPtr<MArrayNode>;
using CoreRootPtr = Orvantide::IPtr<MRoot>;

inline NodePtr makeArrayNode(const char* name = nullptr)
{
    return NodePtr::adopt(new MArrayNode(name));
}

// Inserts a new event into the node (which adopts it) and answers it.
inline CoreEvent* addCoreEvent(MDataNode& node, double start, double length = 1.0)
{
    auto* event = new CoreEvent(start, length);
    if (!node.insert(event)) {
        event->releaseReference();
        return nullptr;
    }
    return event;
}

// A part that owns a new array node, inserted into the node given (which adopts the part).
MPartEvent* addCorePart(MDataNode& into, double start, double length, double offset = 0.0);

// The starts of a node's events in order.
std::vector<double> startsOf(const MDataNode& node);

// The bytes of one object written to a binary object archive.
std::vector<uint8_t> archiveBytes(CmObject* object);
// An object read back from such bytes (null when refused).
Orvantide::IPtr<CmObject> readArchived(const std::vector<uint8_t>& bytes, const char* className);
