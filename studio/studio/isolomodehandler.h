#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The solo manager's mode as components see it: 1 normal, 2 exclusive, 3 solo-defeat toggle.
class ISoloModeHandler : public FUnknown {
public:
    // kResultOk, or kInvalidArgument for a mode outside 1 to 3 (the mode stays).
    virtual tresult setSoloMode(int32_t mode) = 0;
    virtual int32_t getSoloMode() = 0;

    static const TUID iid; // 9CA540D4 F5D54822 A7CD4CEC 32EB4212
};

} // namespace Orvantide
