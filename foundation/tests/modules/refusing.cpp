#include "foundation/tests/modules/testfactory.h"

WS_MODULE_EXPORT bool InitDll()
{
    moduleLog("init");
    return false;
}

WS_MODULE_EXPORT bool ExitDll()
{
    moduleLog("exit");
    return true;
}

WS_MODULE_EXPORT Orvantide::FUnknown* GetPluginFactory()
{
    moduleLog("factory");
    return new TestFactory;
}
