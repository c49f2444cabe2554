#pragma once

#include "foundation/object/cmobject.h"

// The base of the pull-model audio streams of the audio data model, which derives the real streams
// from it. Engine events hold a stream by reference (addReference / releaseReference).
class AudioStream : public CmObject {
    CM_DECLARE_CLASS(AudioStream, CmObject)
public:
    AudioStream() = default;
    ~AudioStream() override = default;

protected:
    AudioStream(const AudioStream& other) = default;
};
