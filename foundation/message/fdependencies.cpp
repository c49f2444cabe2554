#include "foundation/message/fdependencies.h"

#include "foundation/object/cmobject.h"

// No manager is made until its pair tables and notice queue exist; until then nothing reaches the
// member operations below, and they answer as a manager without dependents would.
FDependencies* FDependencies::instance()
{
    return nullptr;
}

bool FDependencies::addDependent(CmObject* object, CmObject* dependent)
{
    (void)object;
    (void)dependent;
    return false;
}

bool FDependencies::removeDependent(CmObject* object, CmObject* dependent)
{
    (void)object;
    (void)dependent;
    return false;
}

bool FDependencies::notifyChanged(CmObject* object, int32_t message)
{
    (void)object;
    (void)message;
    return false;
}

void FDependencies::deferChanged(CmObject* object, int32_t message)
{
    (void)message;
    if (object)
        object->onChanged();
}

void FDependencies::dropDeferredChanges(CmObject* object)
{
    (void)object;
}
