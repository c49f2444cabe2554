#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The byte-stream interface through which plug-ins and components are handed data.
// Results: kResultOk, kResultFalse when nothing or not everything was done, kInvalidArgument for a
// missing out argument. Seek modes: 0 from the start, 1 from the current position, 2 from the end.
class IBStream : public FUnknown {
public:
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t position, int32_t mode, int64_t* newPosition) = 0;
    virtual tresult tell(int64_t* position) = 0;

    static const TUID iid; // C3BF6EA2 30994752 9B6BF990 1EE33E9B
};

} // namespace Orvantide
