#include "studio/ports/pstudioportdata.h"

#include "studio/ports/pportregistry.h"

namespace {
IProjectPortData* s_handler = nullptr;
} // namespace

IProjectPortData* setProjectPortData(IProjectPortData* handler)
{
    IProjectPortData* previous = s_handler;
    s_handler = handler;
    return previous;
}

IProjectPortData* projectPortData()
{
    return s_handler;
}

void studioPortDataAttach(CmObject* studio)
{
    if (PPortRegistry* registry = PPortRegistry::instance())
        registry->addDependent(studio);
}

void studioPortDataDetach(CmObject* studio)
{
    if (PPortRegistry* registry = PPortRegistry::instance())
        registry->removeDependent(studio);
}

bool studioPortDataIsRegistry(const CmObject* sender)
{
    return sender && sender == PPortRegistry::instance();
}

void studioPortDataWrite(FAttributes& attributes)
{
    if (s_handler)
        s_handler->writeDescriptors(attributes);
}

void studioPortDataRead(FAttributes& attributes)
{
    if (s_handler)
        s_handler->readDescriptors(attributes);
}

void studioPortDataClear()
{
    if (s_handler)
        s_handler->clearDescriptors();
}
