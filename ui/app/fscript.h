#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class FScriptContext;

// One compiled script; the engine frees it when this goes. Holds its context alive. UI thread.
class FScript : public CmObject {
    CM_DECLARE_CLASS(FScript, CmObject)
public:
    FScript() = default;
    // Keeps the handle (0: none) and takes a reference to the context.
    FScript(uintptr_t handle, FScriptContext* context);
    FScript(const FScript&) = delete;
    FScript& operator=(const FScript&) = delete;
    ~FScript() override;

    uintptr_t handle() const { return m_handle; }
    FScriptContext* context() const { return m_context; }

private:
    uintptr_t m_handle = 0;
    FScriptContext* m_context = nullptr;
};
