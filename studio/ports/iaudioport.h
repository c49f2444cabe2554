#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// The audio engine's view of an audio port (driver inputs and outputs, bus pins), reached through
// FUnknown::queryInterface. The engine implements it on its ports; alias ports answer it so that a
// missing audio port keeps its role. UI thread.
class IAudioPort : public FUnknown {
public:
    // The port's role on its device (for example the channel it carries); never null, may be empty.
    // Valid while the port lives.
    virtual const char* getRole() = 0;

    static const TUID iid; // 0AB146C4 C95D432E 9052F1FD 64C2D566
};

} // namespace Orvantide
