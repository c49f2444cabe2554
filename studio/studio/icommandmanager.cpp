#include "studio/studio/icommandmanager.h"

namespace {
ICommandManager* s_commandManager = nullptr;
}

void setCommandManager(ICommandManager* manager)
{
    s_commandManager = manager;
}

ICommandManager* commandManager()
{
    return s_commandManager;
}
