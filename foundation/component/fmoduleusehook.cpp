// Lets the foundation's delegating wrappers keep the modules that made their objects loaded.

#include "foundation/component/fmodulebase.h"
#include "foundation/object/cmdelegatingunknown.h"

namespace {

void changeModuleUse(CmObject* module, int32_t delta)
{
    auto* owner = castTo<FModuleBase>(module);
    if (!owner)
        return;
    if (delta > 0)
        owner->addUse();
    else
        owner->removeUse();
}

const bool s_registered = (CmDelegatingUnknown::setModuleUseCounter(&changeModuleUse), true);

} // namespace
