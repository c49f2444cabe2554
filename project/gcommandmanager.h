#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "project/gcommand.h"
#include "project/ukeycode.h"
#include "studio/studio/icommandmanager.h"

// The program's table of commands and their key assignments, and the list of command handlers that
// receive "CanInterpret" and "Interpret" (the command under "Action", answering IAction; a key that
// fired it under the 64-bit attribute "KeyCommand"). Handlers answer 0 (not mine), above 0 (handled
// or can do it) or below 0 (mine, but refused). The handlers are asked in list order, the global
// manager itself first; the first answer that is not 0 ends the dispatch.
//
// The first manager made is the global one: it installs itself as the studio's ICommandManager and
// as the command finder of GCommandValue, so the program has one command table, and withdraws both
// when it goes. User-interface thread only; nothing locks.
class GCommandManager : public CmObject, public ICommandManager {
    CM_DECLARE_CLASS(GCommandManager, CmObject)
public:
    // One row of a default key table.
    struct DefaultKey {
        const char* category;
        const char* name;
        UKeyCode key; // empty: no default key
    };

    GCommandManager();
    GCommandManager(const GCommandManager&) = delete;
    GCommandManager& operator=(const GCommandManager&) = delete;
    ~GCommandManager() override;

    // The global manager, made on first use.
    static GCommandManager& instance();
    // The global manager, or null while none exists.
    static GCommandManager* existing();

    // --- ICommandManager
    CmObject* addCommand(const char* category, const char* name, const char* title) override;
    void addHandler(CmObject* handler) override;
    void removeHandler(CmObject* handler) override;
    int32_t countHandlers() const { return static_cast<int32_t>(m_handlers.size()); }
    CmObject* getHandler(int32_t index) const;

    // --- commands (exact names; the manager holds one reference to each)
    // Null when either text is null or no such command exists.
    GCommand* findCommand(const char* category, const char* name) const;
    // Appends the command (the manager takes the caller's reference) and assigns its pending keys.
    GCommand* registerCommand(GCommand* command);
    GCommand* newCommand(const char* category, const char* name, const UKeyCode* key, const char* title);
    GCommand* findOrCreateCommand(const char* category, const char* name, const char* title);
    // An existing command gains a non-empty key as a further default; otherwise a new command with
    // that default key is registered. A non-empty key is assigned.
    GCommand* addCommandWithKey(const char* category, const char* name, const UKeyCode& key);
    // addCommandWithKey for each row, in order.
    void registerDefaultKeys(const DefaultKey* table, int32_t count);
    int32_t countCommands() const { return static_cast<int32_t>(m_commands.size()); }
    GCommand* getCommand(int32_t index) const;

    // --- key assignments
    // False for an empty key or a null text. A key already assigned to another command moves to
    // this one; a command not registered yet keeps the key pending until it is.
    bool assignKey(const char* category, const char* name, const UKeyCode& key);
    // The command the key is assigned to, or null.
    GCommand* findCommandOfKey(const UKeyCode& key) const;
    // The keys assigned to the command, in assignment order.
    std::vector<UKeyCode> findKeysOfCommand(const char* category, const char* name) const;
    // A key stroke: fires the command assigned to it. False for an unassigned key and for the
    // modifier keys alone; true for a key whose command is gone (the stroke is swallowed); else
    // whether a handler acted, or the stroke carried Alt.
    bool handleKey(const UKeyCode& key);

    // --- dispatch
    // Sends "Interpret" (or "CanInterpret") with the action (category, name; packedKey under
    // "KeyCommand" when not 0) through the handlers; the first answer that is not 0, else 0.
    int32_t dispatch(const char* category, const char* name, bool interpret, int32_t packedKey = 0);

private:
    struct Assignment {
        std::string category;
        std::string name;
        UKeyCode key;
    };
    // Letters in lower case, so that Shift+P and Shift+p are one key.
    static int32_t packKey(const UKeyCode& key);
    // Installs this manager as the studio's command manager and as the command finder.
    void becomeGlobal();

    std::vector<CmObject*> m_handlers; // not owned
    std::vector<GCommand*> m_commands; // one reference each
    std::vector<Assignment> m_keys;
    std::vector<Assignment> m_pendingKeys;
};
