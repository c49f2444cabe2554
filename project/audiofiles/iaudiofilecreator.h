#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class FFileType;

namespace Orvantide {

class IAudioStreamAccessor;

// What a plug-in asks of the program to create an audio file: the writable formats, the path, the
// sample format, and the accessor that writes the new file. Components call it, so the slot order
// is fixed. Setters answer true.
class IAudioFileCreator : public FUnknown {
public:
    virtual int32_t getFormatCount() = 0;
    // Copies the file type of the registration at the index; false when there is none.
    virtual bool getFormat(int32_t index, FFileType& fileType) = 0;
    // The object must be a path (an "FPath").
    virtual bool setPath(FUnknown* path) = 0;
    virtual bool setSampleFormat(int32_t format) = 0;
    virtual bool setSampleSize(int32_t bits) = 0;
    virtual bool setChannelCount(int32_t channels) = 0;
    virtual bool setSampleRate(float rate) = 0;
    // A new accessor (one reference for the caller) writing the created file, or null.
    virtual IAudioStreamAccessor* create() = 0;

    static const TUID iid;
};

} // namespace Orvantide
