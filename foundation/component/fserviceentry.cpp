#include "foundation/component/fserviceentry.h"

#include "foundation/component/ipluginbase.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(FServiceEntry, 0)

FServiceEntry::FServiceEntry(Orvantide::IPluginBase* service, CmObject* instance, const FUID& classId)
    : m_service(service), m_instance(instance), m_classId(classId)
{
}

FServiceEntry::~FServiceEntry()
{
    if (m_service) {
        (void)m_service->terminate();
        releaseService();
    }
    if (m_instance) {
        CmObject* instance = m_instance;
        m_instance = nullptr;
        instance->releaseReference();
    }
}

void FServiceEntry::releaseService()
{
    if (Orvantide::IPluginBase* service = m_service) {
        m_service = nullptr;
        service->release();
    }
}
