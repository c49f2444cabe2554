#pragma once

#include "foundation/object/funknown.h"

class PEvent;

// An audio track's flat play list as its mixer channel's engine side reads it, from any thread: the
// track's lock guards every call.
class IAudioPlaylist : public Orvantide::FUnknown {
public:
    // The event after `after` when that one is in the list (null after the last); otherwise the first
    // whose end is at or after time (seconds). A reference for the caller; null when none.
    virtual PEvent* getNextPlayEvent(double time, PEvent* after) = 0;

    static const Orvantide::TUID iid; // 77B644AE 362B4A19 8C9D3164 152E968F
};
