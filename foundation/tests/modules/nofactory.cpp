#include "foundation/tests/modules/testfactory.h"

WS_MODULE_EXPORT bool InitDll()
{
    moduleLog("init");
    return true;
}

WS_MODULE_EXPORT bool ExitDll()
{
    moduleLog("exit");
    return true;
}
