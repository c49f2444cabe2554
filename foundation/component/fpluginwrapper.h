#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"

class CmDelegatingUnknown;
class FComponentDescription;

// Turns an object a module made (inside its delegating holder) into a program object; entry is null
// when the object did not come from the registry. Answers a new object with one reference, or null.
using FPluginWrapFunction = CmObject* (*)(CmDelegatingUnknown* holder, FComponentDescription* entry);

// A plug-in wrapper of the component registry: applies to module classes of a category (name), or
// to objects that answer an interface (interfaceId). Owned by the registry.
class FPluginWrapper : public CmObject {
    CM_DECLARE_CLASS(FPluginWrapper, CmObject)
public:
    FPluginWrapper() = default;
    FPluginWrapper(const char* name, const FUID* interfaceId, FPluginWrapFunction function);
    FPluginWrapper(const FPluginWrapper& other) = default;

    Orvantide::String name;
    FUID interfaceId;
    FPluginWrapFunction function = nullptr;
};
