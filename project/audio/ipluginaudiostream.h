#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IAudioStreamAccessor;

// The access object a plug-in's stream hands out: raw frames in the stream's own format. Plug-ins
// implement it, so the slot order is fixed.
class IPlugAudioAccess : public FUnknown {
public:
    virtual int32_t read(int32_t frames, void* buffer) = 0;
    virtual int32_t write(int32_t frames, const void* buffer) = 0;
    virtual int64_t seek(int64_t frame) = 0;
    virtual int64_t getPosition() = 0;
    // 0 on success.
    virtual tresult close() = 0;
};

// An audio stream that a plug-in offers. It may also answer IAudioStream, which then tells its format.
class IPlugAudioStream : public FUnknown {
public:
    // A new access object (one reference for the caller), or null. Mode 1 asks for writing.
    virtual IPlugAudioAccess* open(int32_t mode) = 0;

    static const TUID iid;
};

// Offered to plug-ins: turns one of their streams into an accessor that reads and writes it in any
// format.
class IPlugAudioStreamCreator : public FUnknown {
public:
    // A new accessor (one reference for the caller) over the stream, or null.
    virtual IAudioStreamAccessor* createAccessor(FUnknown* foreignStream) = 0;

    static const TUID iid;
};

} // namespace Orvantide
