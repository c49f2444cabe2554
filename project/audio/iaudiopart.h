#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// An audio part as plug-ins make it: a new part gets its contents here. Slot order is fixed.
class IAudioPart : public FUnknown {
public:
    // Contents named name in the domain of parent's contents: 0; kInvalidArgument when parent is no
    // project event; kUnexpected when the part has contents already.
    virtual tresult initAudioPart(const char* name, FUnknown* parent) = 0;

    static const TUID iid; // 13B61119 32394F0D 89D6CF17 5084217E
};

} // namespace Orvantide
