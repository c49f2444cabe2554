#pragma once

#include "foundation/component/ipluginfactory.h"

// What a plug-in module exports. Modules are built with hidden visibility; only these three names
// are seen by the host: GetPluginFactory (required) answers the module's factory with one
// reference, InitDll (optional) answers false to refuse loading, ExitDll (optional) runs before the
// module is unloaded.
#define ZYK_EXPORT extern "C" __attribute__((visibility("default")))

namespace Orvantide::Zyk {
using GetPluginFactoryProc = IPluginFactory* (*)();
using InitDllProc = bool (*)();
using ExitDllProc = bool (*)();

inline constexpr const char* kGetPluginFactoryName = "GetPluginFactory";
inline constexpr const char* kInitDllName = "InitDll";
inline constexpr const char* kExitDllName = "ExitDll";
// The file type of plug-in modules.
inline constexpr const char* kModuleExtension = "zyk3";
} // namespace Orvantide::Zyk
