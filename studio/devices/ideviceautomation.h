#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class PDeviceNode;
class UValue;

// Where a parameter change happens: the song position and whether the transport is recording
// automation. The automation and transport layers supply it; the device layer only asks.
class IAutomationContext {
public:
    virtual bool isRecording() const = 0;
    // The song position in samples.
    virtual double getPosition() const = 0;

protected:
    ~IAutomationContext() = default;
};

// The automation track that serves a device node and its sub-nodes. The automation layer implements
// it and attaches itself with PDeviceNode::setDeviceAutomation; the node holds one reference.
// User-interface thread.
class IDeviceAutomation : public Orvantide::FUnknown {
public:
    // Records the value when the track records; otherwise hands it back to the node's
    // applyParameterChange. Answers whether the change was taken.
    virtual bool recordValue(UValue* value, PDeviceNode* node, const IAutomationContext* context) = 0;
    // Keep the track's view of the node tree current.
    virtual void nodeAdded(PDeviceNode* node) = 0;
    virtual void nodeRemoved(PDeviceNode* node) = 0;
    virtual void writeEnabled(bool on) = 0;
    virtual void readEnabled(bool on) = 0;

    static const Orvantide::TUID iid; // 3B8D41E7 2A5C4F19 B6E07D38 C9154A2F
};
