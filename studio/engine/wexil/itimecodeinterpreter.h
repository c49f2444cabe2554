#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Turns timecode positions that a driver (or the computer link) reports into transport positions.
// interpret and requestLocate come from the audio side once per block; setActive from the
// user-interface thread; setTimecodeOffset from either.
class ITimeCodeInterpreter : public FUnknown {
public:
    virtual void setActive(bool on) = 0;
    // position and blockPosition in samples, timeStamp in nanoseconds of the transport clock.
    virtual void interpret(int64_t position, uint8_t running, int64_t timeStamp, int64_t blockPosition,
                           int32_t blockSize) = 0;
    virtual void requestLocate(int64_t position) = 0;
    virtual void setTimecodeOffset(int64_t samples) = 0;

    static const TUID iid; // 48539042 75A340B0 BF5AC0F6 2BF4F637

protected:
    ~ITimeCodeInterpreter() = default;
};

} // namespace Orvantide
