#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// The face of a project object (an audio event, a part) that components reach through the objects
// a player hands them. The project model implements it; the layers below only ask for it by its
// identifier, so it declares no operations of its own here.
class IProjectObject2 : public FUnknown {
public:
    static const TUID iid;
};

} // namespace Orvantide
