#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// Offered by the host application object to components and plug-ins: objects of the program's host
// classes, created by class identifier.
class IHostClasses : public FUnknown {
public:
    // obj receives the new object, or null; kResultOk when an object came, kResultFalse when none did,
    // kInvalidArgument without an out pointer.
    virtual tresult createInstance(const TUID classId, FUnknown** obj) = 0;

    static const TUID iid; // EEC89683 80DB4336 9177273E 138A763B
};

} // namespace Orvantide
