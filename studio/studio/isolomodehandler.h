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

    static const TUID iid; // B691C368 ECDB4BA6 94AB1C78 C8C9E1EF
};

} // namespace Orvantide
