#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// Lets a component connect a device's first port to another port.
class IConnector : public FUnknown {
public:
    // Connects to the port behind other (0, kInvalidArgument, kResultFailed); null drops all
    // connections of the device's ports.
    virtual tresult connect(FUnknown* other) = 0;
    virtual bool isConnected(FUnknown* other) = 0;

    static const TUID iid; // 52F474D9 A7284CA5 A9CC0C30 7B17127A
};

} // namespace Orvantide
