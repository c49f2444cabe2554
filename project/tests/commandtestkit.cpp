#include "commandtestkit.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"


CM_REGISTER_CLASS(LogCommand, 0)
CM_REGISTER_CLASS(DerivedLogCommand, 0)
CM_REGISTER_CLASS(LogExecutor, 0)

void LogCommand::note(const char* step)
{
    if (m_log)
        m_log->push_back(step + std::to_string(m_id));
}

void LogCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    for (CmObject* target : containerTargets)
        addTarget(containers, target);
    for (CmObject* target : objectTargets)
        addTarget(objects, target);
}

void LogCommand::execute()
{
    note("x");
    if (fails)
        setFlag(kFailed, true);
    if (changesNothing)
        setFlag(kUndoable, false);
}

void LogCommand::undo()
{
    note("u");
}

void LogCommand::redo()
{
    note("r");
}

bool LogCommand::uniteWith(MCommand* later)
{
    (void)later;
    if (unites)
        ++united;
    return unites;
}

void LogExecutor::note(const char* step)
{
    if (m_log)
        m_log->push_back(step + std::to_string(m_id));
}

void LogExecutor::execute()
{
    note("x");
    if (fails)
        setFlag(kFailed, true);
}

void LogExecutor::undo()
{
    note("u");
}

void LogExecutor::redo()
{
    note("r");
}

bool LogExecutor::uniteWith(GExecutor* later)
{
    (void)later;
    if (unites)
        ++united;
    return unites;
}

