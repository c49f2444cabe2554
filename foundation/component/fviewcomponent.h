#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// Makes a view (editor window, inspector view, ...) for an object; context is the caller's.
using FViewCreator = CmObject* (*)(CmObject* object, CmObject* context);

// A per-class extension of the component registry: a view of a role ("Editor Window", "Inspector
// View", "ProjectWindow", "Setup") made for objects of a class. Owned by the registry.
class FViewComponent : public CmObject {
    CM_DECLARE_CLASS(FViewComponent, CmObject)
public:
    FViewComponent() = default;
    FViewComponent(const char* objectClass, const char* role, const char* displayName, FViewCreator creator);
    FViewComponent(const FViewComponent& other) = default;

    Orvantide::String displayName;
    Orvantide::String objectClass;
    Orvantide::String role;
    FViewCreator creator = nullptr;
};
