#include "project/meventdomaincommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MEventDomainCommand, 0)

void MEventDomainCommand::execute()
{
    if (!m_object || (getState() == kNeverExecuted && m_object->getContentDomain() == m_domain)) {
        setFlag(kUndoable, false);
        return;
    }
    TTimeDomain previous = m_object->getContentDomain();
    m_object->setContentDomain(m_domain);
    m_domain = std::move(previous);
}
