#pragma once

#include "studio/devices/pdevice.h"

class FStream;

// The studio device of the external effects (outboard gear used as inserts). It has no state of its
// own yet; the mixer's reader of old binary records asks it to step over their external-effect part.
// User-interface thread.
class ZykExternalEffectManager : public PDevice {
    CM_DECLARE_CLASS(ZykExternalEffectManager, PDevice)
public:
    ZykExternalEffectManager() : PDevice("ZykExternalEffectManager", "External Effects") {}

    // Reads the record's effect count: true when it holds none (a record with effects cannot be
    // read, since their old form is not kept).
    [[nodiscard]] static bool readEffectCount(FStream& stream);
    // Steps over a block prefixed by its own 32-bit length; false when the length is negative or
    // runs past the stream's end (the position is then undefined: the caller gives up the record).
    [[nodiscard]] static bool skipEffectBlock(FStream& stream);
};
