#pragma once

#include "foundation/archive/iattributes.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

// A component object that can name its class and write and read its state as attributes, so that
// the program can store it and make it again. Each operation answers kResultOk on success.
class IPlugState : public FUnknown {
public:
    virtual tresult getClassId(TUID classId) = 0;
    virtual tresult store(IAttributes* attributes) = 0;
    virtual tresult restore(IAttributes* attributes) = 0;

    static const TUID iid; // BA1A4637 3C9F46D0 A65DBA0E B85DA829
};

} // namespace Orvantide
