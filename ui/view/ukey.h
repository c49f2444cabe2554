#pragma once

#include <cstdint>

#include "platform/events.h"

// A key as the framework routes it: the character it types (0 for none), the key code and the
// modifier bits (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). A plain value.
struct UKey {
    uint32_t character = 0;
    int32_t code = 0;
    uint32_t modifiers = 0;

    bool isModifierKey() const
    {
        return character == 0 && (code == platform::key::kShift || code == platform::key::kCtrl || code == platform::key::kAlt);
    }
};
