#include "ui/app/fscript.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/app/fscriptcontext.h"

CM_REGISTER_CLASS(FScript, 0)

FScript::FScript(uintptr_t handle, FScriptContext* context) : m_handle(handle), m_context(context)
{
    if (m_context)
        m_context->addReference();
}

FScript::~FScript()
{
    if (m_handle && m_context && m_context->engine())
        m_context->engine()->releaseScript(m_handle);
    if (m_context)
        m_context->releaseReference();
}
