#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Records what reaches the preview channel's input into a file, outside any project. The object is
// a path; a sample size of 32 writes float samples. recordTo answers the file's audio stream (a new
// reference), or null when the channel records already, the object is no path or the file cannot be
// made. User-interface thread.
class IOfflineRecorder : public FUnknown {
public:
    virtual FUnknown* recordTo(FUnknown* object, int32_t sampleSize) = 0;
    virtual void stopRecording() = 0;

    static const TUID iid;
};

} // namespace Orvantide
