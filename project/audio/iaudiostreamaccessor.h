#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Reads and writes a stream in the format its user wants (rate, sample size and format, frame
// layout, channel count, byte order, gain), converting on the way. Components call it, so the slot
// order is fixed. Reads and writes answer frames or a negative error value. One thread at a time.
class IAudioStreamAccessor : public FUnknown {
public:
    virtual bool isOpen() = 0;
    virtual void resetFormat() = 0;
    virtual void copySettings(FUnknown* other) = 0;
    virtual void setFormatFromStream(FUnknown* stream, bool withByteOrder) = 0;
    virtual int64_t getFrameCount() = 0;
    virtual float getSampleRate() = 0;
    virtual bool setSampleRate(float rate) = 0;
    virtual int32_t getFrameFormat() = 0;
    virtual bool setFrameFormat(int32_t format) = 0;
    virtual int16_t getFrameSize() = 0;
    virtual bool setFrameSize(int16_t size) = 0;
    virtual int16_t getSampleSize() = 0;
    virtual bool setSampleSize(int16_t bits) = 0;
    virtual int32_t getSampleFormat() = 0;
    virtual bool setSampleFormat(int32_t format) = 0;
    virtual int16_t getChannelCount() = 0;
    virtual bool setChannelCount(int16_t channels) = 0;
    virtual int16_t getByteOrder() = 0;
    virtual void setByteOrder(int16_t order) = 0;
    virtual float getScaleFactor() = 0;
    virtual void setScaleFactor(float gain) = 0;
    virtual int32_t read(int32_t frames, void* buffer) = 0;
    virtual int32_t write(int32_t frames, const void* data, bool flush) = 0;
    virtual int64_t setPosition(int64_t frame) = 0;
    virtual int64_t getPosition() = 0;
    virtual bool needsConversion() = 0;

    static const TUID iid;
};

} // namespace Orvantide
