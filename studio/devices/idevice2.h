#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {
class IValue2;

// A node of the studio's device tree as components and plug-ins see it: its names and its parameters.
// Texts are 8-bit and borrowed: valid until the next call of the same operation. The slot order is
// fixed, since modules built apart from the program call it by slot. User-interface thread.
class IDevice : public FUnknown {
public:
    // The class name the node was made with; never null.
    virtual const char* getName() = 0;
    // The name the user sees; never null.
    virtual const char* getDeviceName() = 0;
    virtual int32_t getParameterCount() = 0;
    // -1 beyond the last parameter.
    virtual int32_t getParameterTag(int32_t index) = 0;
    // "" for a parameter without a name.
    virtual const char* getParameterName(int32_t tag) = 0;
    // The value a user-interface description would find by that name; null when none. No reference
    // is added: the node keeps the value.
    virtual IValue2* getControllerValue(const char* name) = 0;
    // The value of the parameter; null when none. No reference is added.
    virtual IValue2* getParameterValue(int32_t tag) = 0;

    static const TUID iid; // 967572B2 3AA243EB A4ECACCC A81F8205
};

// The tree walk and the short parameter names.
class IDevice2 : public IDevice {
public:
    // Every child counts, also one that is no device node.
    virtual int32_t getChildCount() = 0;
    // Null for a child that is no device node. No reference is added.
    virtual IDevice2* getChild(int32_t index) = 0;
    // The node names from the root down to the node, joined by backslashes.
    virtual const char* getPathText() = 0;
    virtual const char* getParameterShortName(int32_t tag, int32_t maxLength) = 0;

    static const TUID iid; // 727BCA64 D0EE4253 89BB3B0C 300EAC53
};

} // namespace Orvantide
