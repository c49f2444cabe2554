#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace OvMedia {
class IAttributes;
}

// The interfaces of codec plug-ins: classes of the category "AudioFileHandler" that read and write
// an audio file format of their own. Modules are built apart from the program, so the slot order and
// the meaning of every result are fixed. Results: 0 success, anything else failure.
namespace Orvantide {

class IBStream;

// Reads a file: open parses the header from the stream and stores format and descriptive values in
// the attributes ("AudioChannels", "AudioSampleRate", "AudioSampleSize", "MediaFrameCount", ...);
// read hands out frames in that format. The decoder may keep the stream (with a reference) until close.
class IAudioDecoder : public FUnknown {
public:
    virtual tresult open(IBStream* stream, OvMedia::IAttributes* attributes) = 0;
    // Frames read; 0 at the end, negative on error.
    virtual int32_t read(void* buffer, int32_t frames) = 0;
    // The new frame position, or -1 when the decoder cannot get there.
    virtual int64_t seek(int64_t frame) = 0;
    virtual void close() = 0;
};

// Writes a file: open writes a new header from the attributes, write takes frames in their format,
// finish brings a written file's header up to date.
class IAudioEncoder : public FUnknown {
public:
    virtual tresult open(IBStream* stream, OvMedia::IAttributes* attributes) = 0;
    virtual tresult finish(IBStream* stream, OvMedia::IAttributes* attributes) = 0;
    // Frames written; negative on error.
    virtual int32_t write(const void* buffer, int32_t frames) = 0;
    virtual void close() = 0;
};

// The codec's settings, kept by the program as an attribute set.
class IAudioCodecSettings : public FUnknown {
public:
    virtual tresult getState(OvMedia::IAttributes* attributes) = 0;
    virtual tresult setState(OvMedia::IAttributes* attributes) = 0;
};

class IAudioCodec : public FUnknown {
public:
    // Capability bits of getFlags.
    static constexpr int32_t kExportFlag = 0x2; // kept with the registration for the export dialog
    static constexpr int32_t kWritable = 0x4;
    static constexpr int32_t kRandomAccess = 0x8;
    static constexpr int32_t kCompressed = 0x10;

    // hostContext: the program's host context. Anything but 0 makes the program drop the codec.
    virtual tresult initialize(FUnknown* hostContext) = 0;
    virtual void terminate() = 0;
    // The file type: Mac type, DOS extension and description (FFileType's component record).
    virtual void getFileType(void* componentRecord) = 0;
    // New objects with one reference for the caller, or null.
    virtual IAudioEncoder* createEncoder() = 0;
    virtual IAudioDecoder* createDecoder() = 0;
    virtual IAudioCodecSettings* createSettings() = 0;
    virtual int32_t getFlags() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x64328F78u, 0xB6AB4DDEu, 0xAB7ADC88u, 0x31E65A1Bu);
};

} // namespace Orvantide
