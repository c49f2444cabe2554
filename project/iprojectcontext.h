#pragma once

#include "foundation/object/funknown.h"
#include "studio/devices/iprojectobject2.h"

namespace Orvantide {

// The face of an edit context for project filter plug-ins: the frame in which a project object's
// positions are read, its parent frame, and the project's tempo conversions. The slot order is
// fixed, as plug-ins call it. User-interface thread only.
class IProjectContext : public FUnknown {
public:
    // A context one step down, into the content of the project object behind object; the caller
    // holds its only reference. Null for null, for an object that is not a project event, and for
    // an event without content.
    virtual IProjectContext* createSubContext(FUnknown* object) = 0;
    // No reference added; null at the root.
    virtual IProjectContext* getParentContext() = 0;
    // The object whose content this context looks at; no reference added.
    virtual IProjectObject2* getObject() = 0;
    virtual double secondsToTicks(double seconds) = 0;
    virtual double ticksToSeconds(double ticks) = 0;

    static const TUID iid; // 506DDF3C 719D4A51 838C6843 002C2BEC
};

} // namespace Orvantide
