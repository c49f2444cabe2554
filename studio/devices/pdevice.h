#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "studio/devices/iconnector.h"
#include "studio/devices/pdevicenode.h"

class CmContainer;
class FNode;
class PPort;

// A device node at the top of its own tree: one entry of the studio's device list (a MIDI interface,
// an audio driver, a mixer, the transport, a remote device). Adds what only a whole device has: its
// input and output ports (owned, registered with the port registry), a "Channels" folder node for its
// channels, the registry category it was made from, the operations the studio drives, and the
// IConnector view through which components connect its first port.
//
// Ownership: the device owns its ports (one reference each) and its channels node (as a child).
// Destroying a device disconnects and unregisters all its ports first. UI thread only.
class PDevice : public PDeviceNode, public Orvantide::IConnector {
    CM_DECLARE_CLASS(PDevice, PDeviceNode)
public:
    PDevice() : PDevice(nullptr, nullptr) {}
    PDevice(const char* name, const char* displayName);
    // The node copied (its children cloned) and clones of the ports, owned by the copy,
    // unconnected and unregistered. The copy's channels are those of its own clone of the "Channels"
    // folder: sharing the original's would let the copy change the original's channels and keep a
    // pointer that dangles once the original goes.
    PDevice(const PDevice& other);
    PDevice& operator=(const PDevice&) = delete;
    ~PDevice() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return PDeviceNode::addRef(); }
    uint32_t release() override { return PDeviceNode::release(); }

    // Forgets the channels node when it is the child removed.
    bool removeChild(FNode* node) override;
    PDevice* getDevice() override { return this; }
    // Then hands "SetFreezeLock" ("State", "Device") to every MIDI input.
    void setActive(bool on) override;

    // --- operations the studio drives
    virtual bool activate();     // opens outputs, then inputs
    virtual bool deactivate();   // closes outputs, then inputs
    virtual bool restart();
    virtual void applyEnable() {}
    virtual void applyEnableLater() {}

    // --- channels, in the "Channels" child node (made on first use)
    virtual int32_t getChannelCount() const;
    virtual PDeviceNode* getChannel(int32_t index) const;
    virtual int32_t findChannel(const PDeviceNode* channel) const;
    // The device node takes over the caller's reference.
    virtual bool addChannel(PDeviceNode* channel);
    virtual bool insertChannel(PDeviceNode* channel, int32_t index);
    // The channels folder releases its reference; a caller that keeps the channel holds its own.
    virtual bool removeChannel(PDeviceNode* channel);
    virtual bool removeChannelAt(int32_t index);
    // A channel for a track's device link, made from the link's channel number and second number
    // (the kind of channel and its argument); the device keeps it. Null when impossible.
    virtual PDeviceNode* createChannel(int32_t type, int32_t arg)
    {
        (void)type;
        (void)arg;
        return nullptr;
    }
    // Removes and releases a channel made by createChannel.
    virtual bool deleteChannel(PDeviceNode* channel)
    {
        (void)channel;
        return true;
    }
    virtual void channelsChanged() {}
    virtual void channelsUpdated() {}

    // --- ports
    // Null when a device name is given and differs from the node name.
    virtual PPort* findPort(const char* deviceName, const char* portName, bool input) const;
    virtual bool disconnectAllPorts();
    virtual CmObject* getIcon() { return nullptr; }
    virtual void applyDriverSettings() {}
    virtual const char* getSetupText() { return nullptr; }
    // The device takes over the caller's reference; with registerPort the registry registers it.
    virtual bool addInput(PPort* port, bool registerPort);
    // Disconnects, unregisters (when registered) and releases the port.
    virtual bool removeInput(PPort* port);
    virtual bool addOutput(PPort* port, bool registerPort);
    virtual bool removeOutput(PPort* port);

    // Without a type name all inputs; with one only those of that media type (case ignored).
    int32_t getInputCount(const char* typeName = nullptr) const;
    PPort* getInputPort(int32_t index, const char* typeName = nullptr) const;
    PPort* findInputByName(const char* name) const;
    int32_t getOutputCount(const char* typeName = nullptr) const;
    PPort* getOutputPort(int32_t index, const char* typeName = nullptr) const;
    PPort* findOutputByName(const char* name) const;
    // Appends every port connected to the output at index; false when there is no such output.
    bool collectOutputConnections(int32_t index, CmContainer& list) const;

    // --- category: "Device Class" stands for the default (empty) one
    void setCategory(const char* text);
    const char* getCategory() const;

    // --- IConnector
    Orvantide::tresult connect(Orvantide::FUnknown* other) override;
    bool isConnected(Orvantide::FUnknown* other) override;

    static constexpr const char* kDefaultCategory = "Device Class";
    static constexpr const char* kChannelsName = "Channels";

private:
    PDeviceNode* channelsNode(); // made and added on first use
    PPort* connectorPortFor(const PPort* other) const;
    void adoptCopiedPort(PPort* port);

    PDeviceNode* m_channels = nullptr; // a child of this device
    FString m_category;
    CmArray m_inputs{0, 5};  // owned
    CmArray m_outputs{0, 5}; // owned
};
