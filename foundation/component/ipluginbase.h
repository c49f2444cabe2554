#pragma once

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

// The base interface of component objects that a host initialises and terminates: services, among
// others.
class IPluginBase : public FUnknown {
public:
    // context: what the host offers the object; kResultOk when the object is ready.
    virtual tresult initialize(FUnknown* context) = 0;
    // kResultOk when the object agrees to stop.
    virtual tresult terminate() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x22888DDBu, 0x156E45AEu, 0x8358B348u, 0x08190625u);
};

} // namespace Orvantide
