#include "foundation/component/fpluginwrapper.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FPluginWrapper, 0)

FPluginWrapper::FPluginWrapper(const char* name_, const FUID* interfaceId_, FPluginWrapFunction function_)
    : name(name_ ? name_ : ""), function(function_)
{
    if (interfaceId_)
        interfaceId = *interfaceId_;
}
