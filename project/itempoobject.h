#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// One tempo change of a project's tempo track, as components and plug-ins see it. The setters take
// the caller's context and edit; without an edit that asks for commands they change the event at once.
// The slot order is fixed. User-interface thread.
class ITempoObject : public FUnknown {
public:
    // Quarter notes per minute.
    virtual float getTempo() = 0;
    virtual tresult setTempo(FUnknown* context, float tempo, FUnknown* edit) = 0;
    // 0 a jump to this tempo, 1 a ramp that arrives at it.
    virtual int32_t getTempoType() = 0;
    virtual tresult setTempoType(FUnknown* context, int32_t type, FUnknown* edit) = 0;

    static const TUID iid; // 744BA1A4 81F44B37 B0702929 FB512527
};

} // namespace Orvantide
