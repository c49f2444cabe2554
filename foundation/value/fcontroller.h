#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/value/icontroller.h"

// The plain base of controllers that are objects: an object with the controller interface and no
// values of its own. The controller's last release is the object's. Thread of its owner.
class FController : public CmObject, public IController {
    CM_DECLARE_CLASS(FController, CmObject)
public:
    FController() = default;
    FController(const FController& other) : CmObject(other), IController(other) {}
    ~FController() override = default;

    using CmObject::destroyAndDelete;
    void destroyAndDelete() override { releaseReference(); }
    UValue* findValue(const char* name) override
    {
        (void)name;
        return nullptr;
    }
};
