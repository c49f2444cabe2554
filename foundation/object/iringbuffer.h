#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// A byte ring buffer as components see it. The host class registry makes an empty one (no storage
// until setSize) by this identifier.
class IRingBuffer : public FUnknown {
public:
    // Room for `capacity` bytes, emptied; kResultOk.
    virtual tresult setSize(int32_t capacity) = 0;
    virtual int32_t getCapacity() const = 0;
    virtual int32_t getFreeSpace() const = 0;
    virtual int32_t getUsedSpace() const = 0;
    // Bytes moved, limited by the free (used) space; 0 without data or storage.
    virtual int32_t write(const void* bytes, int32_t count) = 0;
    virtual int32_t read(void* buffer, int32_t count) = 0;
    virtual void reset() = 0;

    static const TUID iid; // EE4CA84A A1E24609 80F9A499 1415CC26
};

} // namespace Orvantide
