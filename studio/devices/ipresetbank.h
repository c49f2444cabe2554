#pragma once

#include <cstdint>

class PDeviceNode;
class UValue;

// A bank of presets as a device node uses it. The presets layer implements it; a node that has
// presets answers its banks through PDeviceNode::getPresetBank and keeps them alive as long as
// itself. User-interface thread.
class IPresetBank {
public:
    virtual int32_t countPresets() = 0;
    // The index of the preset the node currently shows; -1 when none.
    virtual int32_t getCurrentIndex(PDeviceNode& node) = 0;
    // Recalls the preset at the index into the node (the node's before-recall hook, its snapshot
    // read, its after-recall hook); true only when all three agreed.
    [[nodiscard]] virtual bool applyPreset(int32_t index, PDeviceNode& node) = 0;
    // The value whose integer state selects a preset of this bank for the node, at the index; the
    // caller receives one reference. Null when the bank makes none.
    virtual UValue* createChoiceValue(PDeviceNode& node, int32_t index) = 0;

protected:
    ~IPresetBank() = default;
};
