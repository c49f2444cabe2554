#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/object/cmobject.h"
#include "project/gcommand.h"
#include "project/ukeycode.h"
#include "studio/studio/icommandmanager.h"

class FAttributes;
class FStream;
class GAction;
class GCommandCategory;
class GKeyCommand;
class GMacroCommand;
class GPlugCommandInterface;

// The program's table of commands (in categories), their key assignments, and the list of command
// handlers. Firing a command sends "Interpret" with the action (category, name; answering IAction;
// a key that fired it under the 64-bit attribute "KeyCommand") along the dispatch chain: a modal
// window alone when one is open; else the first windows of desktop planes 0, 2 and 4, the handlers
// in list order (the global manager itself first) and the application; the first answer that is
// not 0 wins. "CanInterpret" asks the same way. Handlers answer 0 (not mine), above 0 (handled or
// can do it) or below 0 (mine, but refused).
//
// The first manager made is the global one: it installs itself as the studio's ICommandManager and
// as the command finder of GCommandValue, so the program has one command table, and withdraws both
// when it goes. User-interface thread, but for the plug-in interface's fireCommand, which any
// thread may call: the table changes under a lock that it reads under.
class GCommandManager : public CmObject, public ICommandManager {
    CM_DECLARE_CLASS(GCommandManager, CmObject)
public:
    static constexpr uint32_t kStoreSettings = 0x1;
    static constexpr uint32_t kMacrosEnabled = 0x4;

    // One row of a default key table.
    struct DefaultKey {
        const char* category;
        const char* name;
        UKeyCode key; // empty: no default key
    };

    // What the window system lends the dispatch; each may be null (then: no such window, not
    // idle, the constructing thread is the user-interface thread, nothing to hold or run).
    struct WindowHooks {
        // The first window of a desktop plane (0, 1 the modal plane, 2, 4), or null.
        CmObject* (*firstWindowOfPlane)(int32_t plane) = nullptr;
        // The application object, asked last.
        CmObject* (*application)() = nullptr;
        // Whether the window system is running its idle handlers now.
        bool (*isRunningIdleHandlers)() = nullptr;
        bool (*isUserInterfaceThread)() = nullptr;
        // Switches the mouse-tracking hold; answers its previous state.
        bool (*holdMouseTracking)(bool on) = nullptr;
        // One throttled idle step between a macro's steps.
        void (*runIdleStep)() = nullptr;
        // The shell's toggle of the alternate key-command set; false when it failed.
        bool (*toggleAlternateKeyCommands)() = nullptr;
        // The application's usage counter.
        void (*countUsage)(const char* text, int32_t count) = nullptr;
        // Rebuilds the "Macros" menus.
        void (*updateMacrosMenus)() = nullptr;
    };
    // Copied; null clears them.
    static void setWindowHooks(const WindowHooks* hooks);
    static const WindowHooks& windowHooks();

    GCommandManager();
    GCommandManager(const GCommandManager&) = delete;
    GCommandManager& operator=(const GCommandManager&) = delete;
    ~GCommandManager() override;

    // The global manager, made on first use.
    static GCommandManager& instance();
    // The global manager, or null while none exists.
    static GCommandManager* existing();
    // The copy of the last fired command (file commands and "Key Commands" excepted).
    static GCommand& lastCommand();
    // An action of the command system (it answers IAction).
    static Orvantide::IPtr<GAction> newAction(const char* category, const char* name);
    // The dispatch chain with "Interpret" (interpret) or "CanInterpret"; -1 while the posted-message
    // queue holds its delivery.
    static int32_t dispatchAction(GAction& action, bool interpret);
    // normalise, then pack.
    static int32_t packKeyCode(const UKeyCode& key) { return key.packNormalised(); }

    // --- ICommandManager
    CmObject* addCommand(const char* category, const char* name, const char* title) override;
    // An equal handler already listed is not added again.
    void addHandler(CmObject* handler) override;
    void removeHandler(CmObject* handler) override;
    int32_t countHandlers() const { return static_cast<int32_t>(m_handlers.size()); }
    CmObject* getHandler(int32_t index) const;

    // --- categories
    // Appends a new category (no test for an existing one).
    bool addCategory(const char* name);
    void removeCategory(const char* name);
    GCommandCategory* findCategory(const char* name) const;
    GCommandCategory* getCategory(int32_t index) const;
    int32_t countCategories() const { return static_cast<int32_t>(m_categories.size()); }

    // --- commands (exact names)
    GCommand* findCommand(const char* category, const char* name) const;
    // Appends the command to its category (made when missing; the category takes the caller's
    // reference) and assigns its pending keys that are still free.
    GCommand* registerCommand(GCommand* command);
    GCommand* newCommand(const char* category, const char* name, const UKeyCode* key, const char* title);
    GCommand* findOrCreateCommand(const char* category, const char* name, const char* title);
    // An existing command gains a non-empty key as a further default; otherwise a new command with
    // that default key is registered. A non-empty key is assigned.
    GCommand* addCommandWithKey(const char* category, const char* name, const UKeyCode& key);
    void registerDefaultKeys(const DefaultKey* table, int32_t count);
    // Its assignments go, it leaves every macro's steps, what was posted to it is cancelled, and
    // it is released.
    void removeCommand(const char* category, const char* name);
    // The first command of that name takes the new name and title; its assignments follow.
    void renameCommand(const char* category, const char* oldName, const char* newName);
    void removeAllCommands();
    // Across all categories, in category order.
    int32_t countCommands() const;
    GCommand* getCommand(int32_t index) const;

    // --- key assignments
    // An empty key assigns nothing (true); a key assigned already is refused (false: the first
    // assignment of a key wins).
    bool assignKey(const char* category, const char* name, const UKeyCode& key);
    GKeyCommand* findKeyCommand(const UKeyCode& key) const;
    // The registered command the key is assigned to, or null.
    GCommand* findCommandOfKey(const UKeyCode& key) const;
    bool removeKeyCommand(const UKeyCode& key);
    // Appends the command's assignments in table order; true when there is one.
    bool findKeysOfCommand(const char* category, const char* name, std::vector<GKeyCommand*>& list) const;
    bool removeKeys(const char* category, const char* name);
    void clearKeyAssignments();
    void resetToDefaultKeys();
    // "(Ctrl+S, F2)" in the user's language; false without assignments.
    bool getKeyText(const char* category, const char* name, std::string& text) const;
    int32_t countKeyCommands() const { return static_cast<int32_t>(m_keyTable.size()); }
    GKeyCommand* getKeyCommand(int32_t index) const;
    int32_t countPendingKeys() const { return static_cast<int32_t>(m_pendingKeys.size()); }

    // A key stroke: false for the modifier keys alone and unassigned keys; true for a key whose
    // command is gone (swallowed); else whether the chain acted, or the stroke carried Alt.
    bool handleKey(const UKeyCode& key);
    // "EditorCanInterpret" to the handlers; the first that answers above 0 then gets the message.
    bool editorCanInterpret(FMessage& message);

    // --- macros
    void setMacrosEnabled(bool on);
    bool areMacrosEnabled() const { return (m_flags & kMacrosEnabled) != 0; }
    // An existing "Macro" command of that name when it is a macro (another kind: null), else a new one.
    GMacroCommand* newMacro(const char* name, const char* title);
    GMacroCommand* newMacroWithKey(const char* name, const UKeyCode& key);

    // --- settings
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    // At start, with kStoreSettings: the settings file "Key Commands", else the binary fallback
    // "Key Commands.bin" of the program folder, which is never deleted: an unreadable one is
    // reported and the defaults stay.
    void loadKeyCommands();
    // The same with the binary fallback at that path.
    void loadKeyCommandsFrom(const std::string& binaryPath);
    // At exit, with kStoreSettings.
    bool storeKeyCommands();
    // Now, whatever the flags say.
    bool saveKeyCommands();
    // The binary fallback from a stream; false (with the alert "Could not read keycommands") when
    // it is unreadable; what was read before stays.
    bool readKeyFile(FStream& stream);
    bool writeKeyFile(FStream& stream);

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

    // "Interpret"/"CanInterpret" of "Toggle Alternate Key Commands"; "PerformAction".
    int32_t notify(FMessage& message) override;
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // --- the plug-in interface's side
    // The registered command under the table lock, with a reference (any thread).
    Orvantide::IPtr<GCommand> findCommandShared(const char* category, const char* name) const;
    // Posts the message (its reference passes) to the registered command, which it carries under
    // "Command", under the table lock (any thread); false, and released, when there is none.
    bool postToCommand(const char* category, const char* name, FMessage* message);
    bool isUserInterfaceThread() const;

    // Kept for the transport device's callers.
    int32_t dispatch(const char* category, const char* name, bool interpret, int32_t packedKey = 0);

private:
    void becomeGlobal();
    void insertKey(GKeyCommand* key);
    void eraseKeyAt(size_t index);
    void removeKeysWhere(const char* category, const char* name);
    void restoreMacros(FAttributes& attributes);
    void restoreKeyAssignments(FAttributes& attributes);
    void storeMacros(FAttributes& attributes);
    void updateMacrosMenus();
    static std::string commandKey(const char* category, const char* name);

    std::vector<CmObject*> m_handlers;         // not owned
    std::vector<GCommandCategory*> m_categories; // one reference each
    std::vector<GKeyCommand*> m_keyTable;      // sorted by command; one reference each
    std::vector<int32_t> m_packedKeys;         // the table's packed keys, for the key-stroke scan
    std::vector<GKeyCommand*> m_pendingKeys;   // one reference each
    std::unordered_map<std::string, GCommand*> m_index; // "category\n name" to the command
    uint32_t m_flags = kStoreSettings;
    std::thread::id m_thread;
    mutable std::mutex m_tableLock;
    std::unique_ptr<GPlugCommandInterface> m_plugInterface;
};
