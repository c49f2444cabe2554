#pragma once

#include "foundation/object/funknown.h"

// The program-wide host context: the object the plug-in host hands to plug-ins as their host
// application and the default context of service categories. A built-in object that answers only
// Orvantide::FUnknown serves until the plug-in host installs its own.
class FHostContext {
public:
    // Never null; no reference added.
    static Orvantide::FUnknown* get();
    // Replaces the context (null restores the built-in one) and answers the previous one. The caller
    // keeps the object alive while it is installed. User-interface thread only.
    static Orvantide::FUnknown* set(Orvantide::FUnknown* context);
};
