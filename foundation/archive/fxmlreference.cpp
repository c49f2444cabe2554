#include "foundation/archive/fxmlreference.h"

#include "foundation/archive/fxmlinstance.h"
#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FXmlReference)

FXmlReference::FXmlReference(FXmlInstance* instance) : FXmlObject(instance ? instance->getId() : 0)
{
    resolve(instance);
}

FXmlReference::FXmlReference(const FXmlReference& other) : FXmlObject(other)
{
    resolve(other.m_instance);
}

FXmlReference::~FXmlReference()
{
    resolve(nullptr);
}

void FXmlReference::resolve(FXmlInstance* instance)
{
    if (instance == m_instance && !m_weak)
        return;
    if (instance)
        instance->addReference();
    FXmlInstance* old = m_instance;
    const bool wasWeak = m_weak;
    m_instance = instance;
    m_weak = false;
    if (old && wasWeak)
        old->removeWeakReference(this);
    else if (old)
        old->releaseReference();
}

void FXmlReference::weaken()
{
    if (!m_instance || m_weak)
        return;
    m_weak = true;
    m_instance->addWeakReference(this);
    m_instance->releaseReference();
}

CmObject* FXmlReference::getObject()
{
    return m_instance ? m_instance->getObject() : nullptr;
}

FAttributes* FXmlReference::getAttributes()
{
    return m_instance ? m_instance->getAttributes() : nullptr;
}
