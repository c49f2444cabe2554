#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IAudioStream;

// An audio clip as plug-ins and components see it. Slot order is fixed. Pointers answered are
// borrowed (no reference for the caller).
class IAudioClip : public FUnknown {
public:
    // The clip's audio source, or null.
    virtual IAudioStream* getAudioStream() = 0;
    // Replaces the clip's audio with the source's stream; false when no stream is obtained.
    virtual bool setAudioStream(FUnknown* source) = 0;
    // The waveform image's IAudioImage face, or null while there is none.
    virtual FUnknown* getAudioImage() = 0;
    // Quarter notes per minute: the grid definition's, else the file's, else 0.
    virtual double getTempo() = 0;
    virtual void setTempo(double tempo) = 0;
    // Without a signature 4/4 and false.
    virtual bool getSignature(int32_t* numerator, int32_t* denominator) = 0;
    // 0 stands for 4.
    virtual void setSignature(int32_t numerator, int32_t denominator) = 0;
    // Replaces frames from start with insertedFrames of stream through an open project edit;
    // kInvalidArgument for a missing or closed edit or a source that is no audio stream.
    virtual tresult replaceRange(int64_t start, int64_t frames, int64_t insertedFrames, FUnknown* stream,
                                 FUnknown* projectEdit) = 0;

    static const TUID iid; // CB1EE990 BC4F40C7 A0E01D1E E7551F55
};

} // namespace Orvantide
