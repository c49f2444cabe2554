#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "transport/time/itempotrack.h"

namespace Orvantide {

// Beside ITempoTrack, on a tempo map whose answers can change: a serial that changes whenever what
// its conversions answer changes. Serials are unique program-wide (never 0), so a serial also tells
// one track from another. Whoever keeps conversion results keys them on it; a map without this
// interface must be asked each time. Any thread.
class ITempoMapSerial : public FUnknown {
public:
    virtual uint64_t getTempoMapSerial() = 0;

    // A serial nobody has answered yet.
    static uint64_t nextSerial();

    static const TUID iid; // 5A7C31E2 9B0447D8 A61F3C05 D2E84B97
};

// The serial of a tempo map; 0 for none or one that does not tell.
uint64_t tempoMapSerial(ITempoTrack* tempo);

} // namespace Orvantide
