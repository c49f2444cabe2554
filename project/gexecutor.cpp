#include "project/gexecutor.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mcommand.h"

CM_REGISTER_ABSTRACT_CLASS(GExecutor, 0)

GExecutor::~GExecutor()
{
    for (MCommand* command : m_history)
        command->releaseReference();
}

void GExecutor::forgetRedo()
{
    while (static_cast<int32_t>(m_history.size()) > m_done) {
        m_history.back()->releaseReference();
        m_history.pop_back();
    }
}

bool GExecutor::perform(MCommand* command, const char* description)
{
    if (!command)
        return false;
    if (description)
        command->setDescription(description);
    if (!command->execute())
        return false;
    forgetRedo();
    command->addReference();
    m_history.push_back(command);
    m_done = static_cast<int32_t>(m_history.size());
    return true;
}

bool GExecutor::undo()
{
    if (!canUndo() || !m_history[static_cast<size_t>(m_done - 1)]->undo())
        return false;
    --m_done;
    return true;
}

bool GExecutor::redo()
{
    if (!canRedo() || !m_history[static_cast<size_t>(m_done)]->redo())
        return false;
    ++m_done;
    return true;
}
