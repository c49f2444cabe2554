#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// What a plug-in asks of the program to open an existing audio file. Status: 0 ready (random
// access), 8 ready (sequential only), 1 no handler for the type, 2 header invalid, 4 open failed.
class IAudioFileReader : public FUnknown {
public:
    virtual bool setPath(FUnknown* path) = 0;
    virtual int32_t getStatus() = 0;

    static const TUID iid;
};

} // namespace Orvantide
