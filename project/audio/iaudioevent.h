#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IAudioClip;

// An audio event as plug-ins and project filters see it. Slot order is fixed. Contexts are project
// contexts (an edit context for setAudioClip); edits are project edits: an open edit collects an
// undoable command, none (or one in its executing mode) changes the event at once. Results: 0, or
// kInvalidArgument with nothing changed. Pointers answered are borrowed.
class IAudioEvent : public FUnknown {
public:
    virtual IAudioClip* getAudioClip() = 0;
    virtual tresult setAudioClip(FUnknown* context, FUnknown* clip, FUnknown* edit) = 0;
    // Empty when the event has none.
    virtual const char* getDescription() = 0;
    virtual tresult setDescription(FUnknown* context, const char* text, FUnknown* edit) = 0;
    virtual double getVolume() = 0;
    virtual tresult setVolume(FUnknown* context, float volume, FUnknown* edit) = 0;
    // Seconds from the start; 0 without a context.
    virtual double getFadeInLength(FUnknown* context) = 0;
    virtual tresult setFadeInLength(FUnknown* context, double seconds, FUnknown* edit) = 0;
    // Seconds back from the end; 0 without a context.
    virtual double getFadeOutLength(FUnknown* context) = 0;
    virtual tresult setFadeOutLength(FUnknown* context, double seconds, FUnknown* edit) = 0;
    virtual IAudioEvent* getCrossfadeNext() = 0;
    virtual IAudioEvent* getCrossfadePrevious() = 0;
    // other null removes the crossfade into the next event.
    virtual tresult setCrossfade(FUnknown* context, FUnknown* other, FUnknown* edit) = 0;

    static const TUID iid; // BF4D9D91 1AA74E06 A88647C7 AD65D135
};

} // namespace Orvantide
