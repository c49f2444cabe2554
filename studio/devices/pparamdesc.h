#pragma once

#include <cstdint>

class PDeviceNode;
class UValue;

// One row of a device node class's static parameter table, read by PDeviceNode::queryParameterTable.
// The value accessor names the node's member that holds the value (a captureless lambda that casts
// the node to the class and answers the member's address); it never makes a value.
struct PParamDesc {
    using ValueAccessor = UValue* (*)(PDeviceNode& node);

    int32_t tag = 0;
    ValueAccessor value = nullptr;
    const char* key = nullptr;         // the stable name ("volume", "mute", ...)
    const char* displayName = nullptr; // translated when shown; null: the key stands in
    const char* shortName = nullptr;   // translated when shown; null: the display name stands in
    uint8_t flagA = 0;                 // automatable: hasParameter; the value brackets its edits
    uint8_t flagB = 0;                 // the value gets option bit 0x4000 (grouped parameter)
};
