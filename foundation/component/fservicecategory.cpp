#include "foundation/component/fservicecategory.h"

#include "foundation/component/fhostcontext.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FServiceCategory, 0)

FServiceCategory::FServiceCategory(const char* name, Orvantide::FUnknown* context)
{
    m_name.assign(name ? name : "");
    setContext(context);
}

FServiceCategory::~FServiceCategory()
{
    setContext(nullptr);
}

Orvantide::FUnknown* FServiceCategory::getContext() const
{
    return m_context ? m_context : FHostContext::get();
}

void FServiceCategory::setContext(Orvantide::FUnknown* context)
{
    if (context)
        context->addRef();
    if (m_context)
        m_context->release();
    m_context = context;
}
