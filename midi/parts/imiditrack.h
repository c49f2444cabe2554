#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A MIDI track as plug-ins and scripts see it. Slot order is fixed. User-interface thread.
class IMidiTrack : public FUnknown {
public:
    // The track chooses its output channel when it is next activated.
    virtual void markChooseChannel() = 0;
    // 0-15; -1 any.
    virtual int32_t getMidiChannel() = 0;
    virtual void setMidiChannel(int32_t channel) = 0;

    static const TUID iid; // 1C6A92E4 5B0F4D77 A3E1086C 9D2F41B8
};

} // namespace Orvantide
