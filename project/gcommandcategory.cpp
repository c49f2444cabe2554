#include "project/gcommandcategory.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "project/gcommand.h"

CM_REGISTER_CLASS(GCommandCategory, 0)

GCommandCategory::GCommandCategory(const char* name) : m_name(name ? name : "")
{
    m_title = translateText(m_name.getText());
}

GCommandCategory::~GCommandCategory()
{
    std::vector<GCommand*> commands;
    commands.swap(m_commands);
    for (GCommand* command : commands)
        command->releaseReference();
}

void GCommandCategory::addCommand(GCommand* command)
{
    if (command)
        m_commands.push_back(command);
}

bool GCommandCategory::takeCommand(GCommand* command)
{
    const auto found = std::find(m_commands.begin(), m_commands.end(), command);
    if (found == m_commands.end())
        return false;
    m_commands.erase(found);
    return true;
}

GCommand* GCommandCategory::getCommand(int32_t index) const
{
    return index >= 0 && index < countCommands() ? m_commands[static_cast<size_t>(index)] : nullptr;
}

GCommand* GCommandCategory::findCommand(const char* name) const
{
    if (!name)
        return nullptr;
    for (GCommand* command : m_commands)
        if (std::strcmp(command->getName().getText(), name) == 0)
            return command;
    return nullptr;
}
