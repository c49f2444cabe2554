#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// The older face of a track; a track answers it with its ITrack2.
class ITrack : public FUnknown {
public:
    static const TUID iid; // 2FC820EB DC93441B 9851EF4F 3212B068
};

// A track as plug-ins see it. The slot order is fixed, as plug-ins call it. Results: kResultOk,
// kResultFalse, kInvalidArgument, kResultFailed. User-interface thread.
class ITrack2 : public ITrack {
public:
    // The track's value of that name (as IValue2), or null; no reference added.
    virtual FUnknown* getValue(const char* name) = 0;
    // True when the content's time domain is not musical.
    virtual bool isLinearTime() = 0;
    // Switches the content to seconds (linear) or to the project's musical domain, undoably.
    // context is the edit context; edit, when given, gathers the commands.
    virtual tresult setTimeLinear(FUnknown* context, bool linear, FUnknown* edit) = 0;
    virtual FUnknown* getAutomation() = 0;
    virtual FUnknown* getChannel() = 0;
    // The content's range in seconds; kResultFalse without content or range.
    virtual tresult getRange(double* start, double* end) = 0;

    // Answered alike: the pair names one interface.
    static const TUID iid; // 7849F17E 121249B2 82F62425 BACC5E5A
};

} // namespace Orvantide
