#pragma once

#include "foundation/object/funknown.h"
#include "foundation/object/itextsink.h"

namespace Orvantide {

// The caller's receiver of a text a port hands back (its ID); the text is copied.
using ITextReceiver = ITextSink;

// A port as plug-ins, components and the remote-object layer see it.
//
// Direction here speaks from the program's side: isInput is true for a port that brings data into
// the program (a port that gives data out of its own device). Texts stay valid while the port lives;
// a missing text is answered as the empty one unless said otherwise. UI thread only.
class IPort : public FUnknown {
public:
    // The port ID handed to out; false for a null out or when no ID can be built.
    virtual bool getID(ITextReceiver* out) = 0;
    // Equality ignoring case; false when either text is null.
    virtual bool isMediaType(const char* type) = 0;
    virtual bool isSubType(const char* type) = 0;
    virtual bool isInput() = 0;
    virtual const char* getDisplayName() = 0;
    // Null when the port has no named owner.
    virtual const char* getDeviceName() = 0;
    // The user name when not empty, else the display name.
    virtual const char* getVisibleName() = 0;
    virtual bool setUserName(const char* name) = 0;
    virtual bool isShown() = 0;
    virtual void setShown(bool shown) = 0;
    virtual bool isConnected() = 0;

    static const TUID iid; // C7241571 2D484403 865285D9 E162758D
};

} // namespace Orvantide
