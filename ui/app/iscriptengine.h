#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

// What the host hands a script engine and gets back from it. Only the operations the host uses so
// far are declared; result 0 is success, any other value failure.

// Names the source of a compiled script in the engine's error reports.
struct ScriptSourceInfo {
    int32_t size = sizeof(ScriptSourceInfo);
    const char* name = nullptr;
    int32_t reserved = 0;
};

// An error as the engine reports it; the fields marked reserved are not read.
struct ScriptError {
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    int32_t errorNumber = 0;           // 0: none
    const char* text = nullptr;        // the offending text
    const char* source = nullptr;      // source name
    int32_t line = 0;
    int32_t reserved6 = 0;
    const char* description = nullptr;
};

// The host's callback, given to each engine context: not an FUnknown.
class IScriptHost {
public:
    virtual void reportError(int32_t reserved, const ScriptError* error) = 0;

protected:
    ~IScriptHost() = default;
};

// One context of the engine.
class IScriptContext : public Orvantide::FUnknown {
public:
    virtual void setHost(IScriptHost* host) = 0;
    // reserved is 0; source may be null. 0 and a handle on success.
    virtual int32_t compile(uintptr_t* handle, const char* text, int32_t length, int32_t reserved,
                            const ScriptSourceInfo* source) = 0;
    virtual void releaseScript(uintptr_t handle) = 0;
};
