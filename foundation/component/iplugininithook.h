#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"

class FDefaults;
class FModule;

// Implemented by subsystems that must see every module class: told of each class as the component
// registry registers it, from the module's cache set or from the loaded module. Not owned by the
// registry; must outlive it. User-interface thread.
class IPluginInitHook {
public:
    virtual ~IPluginInitHook() = default;
    virtual void classFromCache(FModule* module, const PClassInfo& info, int32_t index, FDefaults* cache) = 0;
    virtual void classFromModule(FModule* module, const PClassInfo& info, int32_t index,
                                 FDefaults* cache) = 0;
};
