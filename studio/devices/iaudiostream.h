#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IAudioStreamAccessor;

// The format questions that accessors, converters and file writers ask a stream, and its accessor
// factory. Components call it, so the slot order is fixed. Codes: frame format 0 interleaved, 1 one
// block per channel; byte order 0 little-endian, 1 big-endian; sample format 0 unsigned integer
// (8-bit data), 1 signed integer, 2 floating point; sample size in bits, frame size in bytes.
class IAudioStream : public FUnknown {
public:
    // The source object seen through its interface, without a reference for the caller; or null.
    virtual FUnknown* getSourceInterface() = 0;
    virtual int32_t getFrameFormat() = 0;
    virtual int32_t getFrameSize() = 0;
    virtual int32_t getByteOrder() = 0;
    virtual int32_t getChannelCount() = 0;
    virtual double getSampleRate() = 0;
    virtual int64_t getFrameCount() = 0;
    virtual int32_t getSampleFormat() = 0;
    virtual int32_t getSampleSize() = 0;
    virtual float getBitRate() = 0;
    // A new accessor (one reference for the caller) reading this stream in its own format, or null.
    virtual IAudioStreamAccessor* createAccessor() = 0;

    static const TUID iid;
};

} // namespace Orvantide
