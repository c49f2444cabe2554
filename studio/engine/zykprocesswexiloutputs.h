#pragma once

#include <cstdint>

#include "studio/engine/zykprocessbus.h"

class ZykOpWexilOutputBus;

// The unit that writes into the sound card's outputs: a bus unit around a driver output bus named
// after the unit. The kind goes to the bus as its flag byte (child buses answered by the channel).
class ZykProcessWexilOutputs : public ZykProcessBus {
    CM_DECLARE_CLASS(ZykProcessWexilOutputs, ZykProcessBus)
public:
    ZykProcessWexilOutputs() : ZykProcessWexilOutputs(nullptr, 1) {}
    ZykProcessWexilOutputs(const char* name, int32_t kind);

    ZykOpWexilOutputBus* getOutputBus() const;
};
