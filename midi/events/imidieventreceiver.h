#pragma once

#include <cstdint>

class PMidiEvent;

// What MIDI input ports hand their events to. The source kind tells the receiver which of its
// inputs the event came through (the receiver's own numbering). The event stays the caller's: a
// receiver that changes or keeps it works on a copy.
class IMidiEventReceiver {
public:
    virtual ~IMidiEventReceiver() = default;
    virtual void receive(int32_t sourceKind, const PMidiEvent& event) = 0;
};
