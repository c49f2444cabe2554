#include "foundation/startup/fterminator.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fstartuplist.h"

CM_REGISTER_CLASS(FTerminator, 0)

using TerminatorList = FStartupList<FTerminator>;

FTerminator::FTerminator(Function function, const char* name) : m_function(function), m_name(name)
{
    TerminatorList::made().push_back(this);
}

FTerminator::FTerminator(const FTerminator& other)
    : CmObject(other), m_function(other.m_function), m_name(other.m_name)
{
}

FTerminator::~FTerminator()
{
    TerminatorList::remove(this);
}

bool FTerminator::runAll()
{
    const auto list = TerminatorList::take();
    if (!list)
        return true;
    if (!FInitializer::hasStarted())
        return false;
    bool result = true;
    for (const FTerminator* record : *list)
        result = record->m_function == nullptr || record->m_function();
    return result;
}

void FTerminator::discardAll()
{
    TerminatorList::take();
}
