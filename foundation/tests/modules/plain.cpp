#include "foundation/tests/modules/testfactory.h"

WS_MODULE_EXPORT Orvantide::FUnknown* GetPluginFactory()
{
    moduleLog("factory");
    return new TestFactory;
}
