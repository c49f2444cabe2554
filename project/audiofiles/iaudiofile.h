#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// The format as plug-ins pass it, by address.
struct AudioFileFormatRecord {
    double sampleRate = 0;
    int32_t channels = 0;
    int32_t frameSize = 0;  // bytes
    int32_t sampleSize = 0; // bits
};

// The component model's answer to a call made before anything was bound.
constexpr tresult kUnexpected = static_cast<tresult>(0x8000FFFFu);

// Frames of an audio file for a plug-in. Components call it, so the slot order is fixed. Answers 0
// for success and 1 for a plain failure. Frame counts are 64-bit; reads and writes use the low 32
// bits of the count.
class IAudioAccessor : public FUnknown {
public:
    virtual tresult getFormat(AudioFileFormatRecord* format) = 0;
    virtual tresult setFormat(const AudioFileFormatRecord* format) = 0;
    virtual tresult read(int64_t frames, void* buffer, int64_t* framesRead) = 0;
    virtual tresult write(int64_t frames, const void* buffer, int64_t* framesWritten) = 0;
    virtual tresult seek(int64_t frame, int64_t* position) = 0;
    virtual tresult tell(int64_t* position) = 0;

    static const TUID iid;
};

// An audio file for a plug-in: bound to a stream, a clip or a path; format, creation, access and
// conversion. Slot order fixed; 0 success, 1 plain failure.
class IAudioFile : public FUnknown {
public:
    virtual tresult setStream(FUnknown* stream) = 0;
    virtual tresult setClip(FUnknown* clip) = 0;
    virtual tresult createClip(FUnknown** clip) = 0;
    // format: -1 keeps the path as it is; 0 the WAVE type, 1 the AIFF type.
    virtual tresult setPath(FUnknown* path, int32_t format) = 0;
    virtual tresult getPath(FUnknown** path, int32_t* format) = 0;
    virtual tresult getFormat(AudioFileFormatRecord* format) = 0;
    virtual tresult setFormat(const AudioFileFormatRecord* format) = 0;
    virtual tresult getFrameCount(int64_t* frames) = 0;
    virtual tresult setFrameCount(int64_t frames) = 0;
    virtual tresult isOtherByteOrder(bool* other) = 0;
    virtual tresult createFile(IAudioAccessor** accessor) = 0;
    virtual tresult openAccessor(bool forWriting, IAudioAccessor** accessor) = 0;
    virtual tresult convertTo(FUnknown* path, const AudioFileFormatRecord* format) = 0;

    static const TUID iid;
};

} // namespace Orvantide
