#pragma once

#include "foundation/object/fstring.h"
#include "foundation/value/ftree.h"

class PDeviceNode;

// The studio's device tree: a root node "Device Root" whose children are the devices, in the order
// they were added. A copy shares the root (with a reference of its own).
// User-interface thread only.
class PDeviceTree : public FTree {
    CM_DECLARE_CLASS(PDeviceTree, FTree)
public:
    static constexpr const char* kRootName = "Device Root";
    static constexpr const char* kTreeName = "Devices";

    PDeviceTree();
    PDeviceTree(const PDeviceTree& other);
    PDeviceTree& operator=(const PDeviceTree&) = delete;
    ~PDeviceTree() override;

    FNode* getRoot() const override;
    PDeviceNode* getRootNode() const { return m_root; }
    const FString& getName() const { return m_name; }

    // What the root answers to addChild / removeChild: the node is appended as the last child.
    bool addDevice(PDeviceNode* node);
    bool removeDevice(PDeviceNode* node);

private:
    PDeviceNode* m_root = nullptr; // one reference
    FString m_name;
};
