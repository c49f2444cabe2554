#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

// What a detector says of itself: the device category it looks for, its name and the kind of
// detection ("Plug and Play", ...). Texts belong to the detector and live as long as it does.
struct DetectorInfo {
    const char* category = nullptr;
    const char* name = nullptr;
    const char* subCategory = nullptr;
};

// Implemented by the components of the registry category "Device Detection": they look for devices
// of one category and add what they find to the studio. Called on the user-interface thread between
// IPluginBase::initialize and IPluginBase::terminate.
class IDetector : public FUnknown {
public:
    virtual tresult getInfo(DetectorInfo& info) = 0;
    virtual tresult detect() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xCD115F16u, 0xAD8243A5u, 0xA355A7CBu, 0xAFBD5D0Cu);
};

} // namespace Orvantide
