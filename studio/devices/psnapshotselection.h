#pragma once

#include <cstdint>

class CmLinkedList;
class PDeviceNode;

// Decides which parameters a snapshot writes (PDeviceNode::writeSnapshot); the presets and the track
// mixer supply them. User-interface thread.
class PSnapshotSelection {
public:
    // False: none of the node's own parameters are written (its children are still asked).
    virtual bool writesOwnParameters(PDeviceNode& node) = 0;
    // How many parameter states the selection holds for the node.
    virtual int32_t countStates(PDeviceNode& node) = 0;
    // Appends the node's ParameterTagState records to the empty list (mode 2: references are taken).
    virtual void collectStates(PDeviceNode& node, CmLinkedList& states) = 0;

protected:
    ~PSnapshotSelection() = default;
};
