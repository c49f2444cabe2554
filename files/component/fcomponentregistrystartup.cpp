#include "foundation/component/fcomponentregistry.h"
#include "foundation/startup/fpreinitializer.h"
#include "files/path/ffiletyperegistry.h"

namespace {

// The component registry lives below the files library, so its module file type enters the list of
// known file types from here.
bool enterModuleFileType()
{
    registerFileType(&FComponentRegistry::global().getModuleFileType());
    return true;
}

const FPreInitializer s_componentRegistryStep(&enterModuleFileType, "FComponentRegistry", 0);

} // namespace
