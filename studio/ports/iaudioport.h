#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The audio engine's view of an audio port (driver inputs and outputs, bus pins), reached through
// FUnknown::queryInterface. The engine implements it on its ports; alias ports answer it so that a
// missing audio port keeps its role. UI thread.
class IAudioPort : public FUnknown {
public:
    // --- what the engine's driver buses take from a device port; ports without a driver behind
    // them (alias ports, placeholders) keep these answers. The driver host's channels answer the
    // same interface for their latency (Wexil::IChannelLatency).
    // The driver's buffer of this channel for the current block size, valid until the engine
    // prepares again; null without one.
    virtual float* getBuffer() { return nullptr; }
    // The driver's latency in samples for the port's direction.
    virtual int32_t getLatency() { return 0; }
    // The speaker the engine routes through this port (a speaker type, 0 for none).
    virtual void setSpeakerType(int32_t type) { (void)type; }
    virtual int32_t getSpeakerType() { return 0; }

    // The port's role on its device (for example the channel it carries); never null, may be empty.
    // Valid while the port lives.
    virtual const char* getRole() { return ""; }

    static const TUID iid; // 23F43234 6E324B0A 818AB5AB 31907A5E
};

} // namespace Orvantide
