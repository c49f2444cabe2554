#include "project/mmacrocommand.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(MMacroCommand, 0)

MMacroCommand::~MMacroCommand()
{
    for (MCommand* command : m_commands)
        command->releaseReference();
}

bool MMacroCommand::add(MCommand* command)
{
    if (!command)
        return false;
    m_commands.push_back(command);
    return true;
}

MCommand* MMacroCommand::at(int32_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_commands[static_cast<size_t>(index)];
}

bool MMacroCommand::execute()
{
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i]->execute())
            continue;
        // Back to where the macro started.
        while (i-- > 0)
            (void)m_commands[i]->undo();
        return false;
    }
    return true;
}

bool MMacroCommand::undo()
{
    bool all = true;
    for (size_t i = m_commands.size(); i-- > 0;)
        all = m_commands[i]->undo() && all;
    return all;
}

bool MMacroCommand::redo()
{
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i]->redo())
            continue;
        while (i-- > 0)
            (void)m_commands[i]->undo();
        return false;
    }
    return true;
}

void MMacroCommand::collectTargets(int32_t mode, CmContainer& list) const
{
    for (MCommand* command : m_commands)
        command->collectTargets(mode, list);
}
