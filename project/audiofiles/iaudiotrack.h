#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IAudioEvent;

// An audio track as plug-ins see it. Slot order is fixed.
class IAudioTrack : public FUnknown {
public:
    // False while a channel is attached; otherwise the connection takes an arrangement of that many
    // channels without speaker assignments.
    virtual bool setChannelCount(int32_t channels) = 0;
    // The event the last recording left; with verify only while it is still on the track. Borrowed.
    virtual IAudioEvent* getRecordedEvent(bool verify) = 0;

    static const TUID iid; // 1A3A5B5E AC16424B 8AA22069 FFE3F0A9
};

} // namespace Orvantide
