#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The audio engine's view of an audio port (driver inputs and outputs, bus pins), reached through
// FUnknown::queryInterface. The driver devices implement it on their ports; alias ports answer it
// so that a missing audio port keeps its role. UI thread. The slot order is fixed: plug-ins and the
// driver host call through it.
class IAudioPort : public FUnknown {
public:
    // The role code a port answers while it has none.
    static constexpr int32_t kUndefinedRole = 0x7fffffff;

    // The driver's buffer of this channel for the current block size, valid until the engine
    // prepares again; null without one. The driver buses take it when they prepare.
    virtual float* getBuffer() { return nullptr; }
    // The driver's latency in samples for the port's direction; 0 without a driver.
    virtual int32_t getLatency() { return 0; }
    // The speaker role (a speaker type) the connected bus pin routes through this port.
    virtual void setRole(int32_t role) { (void)role; }
    virtual int32_t getRole() { return kUndefinedRole; }
    // The role's name as port descriptors store it ("Role"); null or empty when undefined. Valid
    // while the port lives.
    virtual const char* getRoleName() { return ""; }

    static const TUID iid; // 23F43234 6E324B0A 818AB5AB 31907A5E
};

// The speaker type a role code stands for, 0 for an undefined role.
inline int32_t speakerTypeOfRole(int32_t role)
{
    return role == IAudioPort::kUndefinedRole ? 0 : role;
}

} // namespace Orvantide
