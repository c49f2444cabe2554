#pragma once

class CmObject;

// What the studio layer asks of the program's key-command table, which a higher library owns: enter
// commands and command handlers. Handlers then receive the messages "CanInterpret" and "Interpret"
// whose object argument "Action" answers `IAction`.
// The command library installs its manager at start-up; without one, nothing takes part in key
// commands. User-interface thread.
class ICommandManager {
public:
    // The command of that category and name, made and registered unless the manager is locked; null
    // when it is. A null title stands for the translated name.
    virtual CmObject* addCommand(const char* category, const char* name, const char* title) = 0;
    // A handler already listed is not added again.
    virtual void addHandler(CmObject* handler) = 0;
    virtual void removeHandler(CmObject* handler) = 0;

protected:
    ~ICommandManager() = default;
};

// The installed command manager, or null. Not owned.
void setCommandManager(ICommandManager* manager);
ICommandManager* commandManager();
