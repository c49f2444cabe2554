#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Plays or scrubs an audio file, clip or playlist outside the project (the media browser, the pool,
// the file dialogs). Slot order is fixed: components call it. User-interface thread.
class IAudioPreviewer : public FUnknown {
public:
    virtual bool open(FUnknown* object, int64_t start, int64_t length, bool atProjectRate) = 0;
    virtual bool close() = 0;
    virtual bool setPlaying(bool play) = 0;
    virtual void setLoop(bool loop) = 0;
    // Bit 0 loaded, bit 1 looping, bit 2 playing.
    virtual int32_t getState() = 0;
    virtual int64_t getPosition() = 0;
    virtual void setPosition(int64_t position) = 0;
    virtual int64_t getStart() = 0;
    // -1 while scrubbing.
    virtual int64_t getLength() = 0;
    virtual float getVolume() = 0;
    virtual void setVolume(float gain) = 0;
    virtual double getSampleRate() = 0;

    static const TUID iid;
};

class IAudioPreviewer2 : public IAudioPreviewer {
public:
    virtual bool startScrub(FUnknown* object, int64_t position) = 0;
    virtual void setUserValue(int32_t value) = 0;
    virtual int32_t getUserValue() = 0;
    virtual bool setSyncToProject(bool sync) = 0;

    static const TUID iid;
};

} // namespace Orvantide
