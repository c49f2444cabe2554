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
    if (instance == m_instance)
        return;
    if (instance)
        instance->addReference();
    if (m_instance)
        m_instance->releaseReference();
    m_instance = instance;
}

CmObject* FXmlReference::getObject()
{
    return m_instance ? m_instance->getObject() : nullptr;
}

FAttributes* FXmlReference::getAttributes()
{
    return m_instance ? m_instance->getAttributes() : nullptr;
}
