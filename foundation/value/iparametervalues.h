#pragma once

#include <cstdint>

class CmObject;
class UValue;

// The values of a device node's parameters, as the foundation sees them. The studio's device nodes
// implement it; the foundation only says how a value made from a parameter-table entry is set up
// (applyParameterEntry), so every node does it alike. User-interface thread.
class IParameterValues {
public:
    virtual int32_t countParameterValues() = 0;
    // The value of the parameter with this number, made from its table entry on first request;
    // borrowed (the node keeps it); null when the node has no such parameter.
    virtual UValue* getParameterValue(int32_t parameterNumber) = 0;

protected:
    ~IParameterValues() = default;
};

// What a parameter-table entry says about the value made from it.
struct FParameterEntryFlags {
    int32_t parameterNumber = 0;
    uint8_t bracketEdits = 0; // non-zero: controls bracket their gestures with beginEdit/endEdit
    uint8_t option2 = 0;      // non-zero: the value's option 2, read by components
};

// Sets the value's edit-bracketing bit and option 2 when the entry asks for them (never clears them),
// then binds the value to the device node with the parameter number as tag unless it has a target.
void applyParameterEntry(UValue& value, const FParameterEntryFlags& entry, CmObject* deviceNode);
