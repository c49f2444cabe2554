#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "ui/app/iscriptengine.h"

class FConsole;

// The host side of one script engine context: compiles texts and turns the engine's error reports
// into console lines. UI thread.
class FScriptContext : public CmObject, public IScriptHost {
    CM_DECLARE_CLASS(FScriptContext, CmObject)
public:
    FScriptContext() = default;
    // Takes over the caller's reference to the engine context and gives it this host.
    explicit FScriptContext(IScriptContext* engine);
    FScriptContext(const FScriptContext&) = delete;
    FScriptContext& operator=(const FScriptContext&) = delete;
    ~FScriptContext() override;

    IScriptContext* engine() const { return m_engine; }
    FConsole* console() const { return m_console; }
    // Takes a reference to the new console, gives up the old one; null for none.
    void setConsole(FConsole* console);

    // The engine's handle, or 0 for a null or empty text and on failure (the engine reports why).
    // A negative length means up to the terminating zero.
    uintptr_t compile(const char* text, int32_t length, const ScriptSourceInfo* source);

    // "<source>(<line>): Error <number>: '<text>' <description>" and a line break, to the console.
    void reportError(int32_t reserved, const ScriptError* error) override;

private:
    IScriptContext* m_engine = nullptr;
    FConsole* m_console = nullptr;
};
