#pragma once

#include <cstdint>

#include "studio/engine/zykprocessbus.h"

class ZykOpRecorder;

// A bus unit around a recorder bus ("recorder bus"): what a recording channel reads from. Its
// destinations are the process channels whose input is this bus.
class ZykProcessRecorder : public ZykProcessBus {
    CM_DECLARE_CLASS(ZykProcessRecorder, ZykProcessBus)
public:
    static constexpr int32_t kDefaultKind = 12;

    ZykProcessRecorder() : ZykProcessRecorder(nullptr, kDefaultKind) {}
    ZykProcessRecorder(const char* name, int32_t kind);

    ZykOpRecorder* getRecorder() const;
    int32_t getDestinationCount() const override;
    // Null for an index out of range or without a bus.
    ZykProcessUnit* getDestination(int32_t index) const override;
};
