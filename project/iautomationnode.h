#pragma once

#include <cstdint>

class CmObject;
class MDataNode;

// What a track needs of its automation node beyond the data node it is. The node itself
// (MAutomationNode) lives in the automation subsystem above the project model: it derives from
// MDataNode and from this interface and registers its creator under the class name
// "MAutomationNode", which is also the name stored tracks give it. Tracks make and read it by that
// name and reach it only through these calls. User-interface thread.
class IAutomationNode {
public:
    static constexpr const char* kClassName = "MAutomationNode";

    // The interface of a data node that is an automation node, or null.
    static IAutomationNode* of(MDataNode* node);

    // Binds the automation tracks to the channel of the track's device link (null unbinds).
    virtual void bindChannel(CmObject* channel) = 0;
    virtual bool activateAutomation() = 0;
    virtual bool deactivateAutomation() = 0;
    // Stored by tracks beside the node; negative when the node has none to store.
    virtual int32_t getDisplayFlags() const = 0;
    virtual void setDisplayFlags(int32_t flags) = 0;
    // Whether the lanes are shown under the track. A node without the switch answers false and
    // ignores the change; setExpanded answers false when nothing changed.
    virtual bool isExpanded() const { return false; }
    virtual bool setExpanded(bool on)
    {
        (void)on;
        return false;
    }

    // The automation track of parameter tag on device. A node that cannot make tracks answers
    // false to both.
    virtual bool hasAutomationTrack(int32_t tag, CmObject* device) const
    {
        (void)tag;
        (void)device;
        return false;
    }
    virtual bool createAutomationTrack(int32_t tag, CmObject* device)
    {
        (void)tag;
        (void)device;
        return false;
    }

protected:
    ~IAutomationNode() = default;
};
