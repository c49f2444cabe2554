#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The decimals of a floating-point value as components see them. Slot order is fixed: modules built
// apart from the program call it by slot.
class IFloatValue : public FUnknown {
public:
    virtual void setDecimals(int32_t decimals) = 0;
    virtual int32_t getDecimals() = 0;

    static const TUID iid; // 86F79E00 9B904F30 AA215FA9 FE4724BE
};

} // namespace Orvantide
