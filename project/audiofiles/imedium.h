#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace OvMedia {

class IAttributes;

// A medium of the media database: its attribute set and what may be written back to it.
class IMedium : public Orvantide::FUnknown {
public:
    // The set, valid as long as the medium; no reference for the caller.
    virtual IAttributes* getAttributes() = 0;
    virtual void resetFormatAttributes() = 0;
    // "bext" and "IXML" (as four characters, first in the high byte) mark the chunk to be written.
    virtual void setChunkPresent(uint32_t chunkId, bool present) = 0;
    virtual bool canWrite() = 0;

    static const Orvantide::TUID iid;
};

} // namespace OvMedia
