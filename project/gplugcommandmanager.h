#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class GCommandManager;
class GPlugCommandHandler;

namespace Orvantide {

// A component's receiver of commands: "Interpret" (checkOnly false) and "CanInterpret" (true).
// Answers 0 for yes, 1 for no or not mine, kResultFailed for mine but refused.
class ICommandHandler : public FUnknown {
public:
    virtual tresult interpret(const char* category, const char* name, bool checkOnly) = 0;
};

// Optional beside ICommandHandler: whether the command may run inside an editor (0: yes).
class IEditorCommandHandler : public FUnknown {
public:
    virtual tresult canInterpretInEditor(const char* category, const char* name) = 0;

    static const TUID iid; // 6B9BCBD8 B24F4DFA A50E2FB9 EC5D18F7
};

// The command manager as components see it. Texts handed out belong to the manager and live as
// long as their command or category; a missing one is given as "". Every call but fireCommand
// belongs to the user-interface thread.
class ICommandManager : public FUnknown {
public:
    // 0, or 1 when no command could be made; the command is marked as not ordinary.
    virtual tresult registerCommand(const char* category, const char* name) = 0;
    virtual tresult unregisterCommand(const char* category, const char* name) = 0;
    virtual tresult addHandler(ICommandHandler* handler) = 0;
    // 1 when the handler was never added.
    virtual tresult removeHandler(ICommandHandler* handler) = 0;
    // Any thread: on the user-interface thread the command runs now (0 done, kResultFailed refused,
    // 1 otherwise); from another thread it is posted to the main loop (0).
    virtual tresult fireCommand(const char* category, const char* name) = 0;
    // 0 when it can, 1 when not.
    virtual tresult canFireCommand(const char* category, const char* name) = 0;
    virtual int32_t countCategories() = 0;
    virtual tresult getCategoryName(int32_t index, const char** name) = 0;
    // -1 when there is none.
    virtual int32_t getCategoryIndex(const char* name) = 0;
    virtual tresult getCategoryTitle(int32_t index, const char** title) = 0;
    // -1 for a bad category index.
    virtual int32_t countCommands(int32_t categoryIndex) = 0;
    virtual tresult getCommandName(int32_t categoryIndex, int32_t commandIndex, const char** name) = 0;
    virtual tresult getCommandTitle(int32_t categoryIndex, int32_t commandIndex, const char** title) = 0;
    // -1 when there is none; kInvalidArgument for a bad category index or a null name.
    virtual int32_t getCommandIndex(int32_t categoryIndex, const char* name) = 0;
    // 1 before any command was fired.
    virtual tresult getLastCommand(const char** category, const char** name) = 0;

    static const TUID iid; // 762F3F61 11D14115 92F97AC6 F239460F
};

} // namespace Orvantide

// The manager's second interface part; counting on it does nothing (the manager lives on).
class GPlugCommandInterface final : public Orvantide::ICommandManager {
public:
    explicit GPlugCommandInterface(GCommandManager& manager) : m_manager(manager) {}
    GPlugCommandInterface(const GPlugCommandInterface&) = delete;
    GPlugCommandInterface& operator=(const GPlugCommandInterface&) = delete;
    // Releases the wrappers that components left in the manager.
    ~GPlugCommandInterface();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    Orvantide::tresult registerCommand(const char* category, const char* name) override;
    Orvantide::tresult unregisterCommand(const char* category, const char* name) override;
    Orvantide::tresult addHandler(Orvantide::ICommandHandler* handler) override;
    Orvantide::tresult removeHandler(Orvantide::ICommandHandler* handler) override;
    Orvantide::tresult fireCommand(const char* category, const char* name) override;
    Orvantide::tresult canFireCommand(const char* category, const char* name) override;
    int32_t countCategories() override;
    Orvantide::tresult getCategoryName(int32_t index, const char** name) override;
    int32_t getCategoryIndex(const char* name) override;
    Orvantide::tresult getCategoryTitle(int32_t index, const char** title) override;
    int32_t countCommands(int32_t categoryIndex) override;
    Orvantide::tresult getCommandName(int32_t categoryIndex, int32_t commandIndex, const char** name) override;
    Orvantide::tresult getCommandTitle(int32_t categoryIndex, int32_t commandIndex, const char** title) override;
    int32_t getCommandIndex(int32_t categoryIndex, const char* name) override;
    Orvantide::tresult getLastCommand(const char** category, const char** name) override;

private:
    GCommandManager& m_manager;
    std::vector<GPlugCommandHandler*> m_wrappers; // one reference each, also in the handler list
};

// A component's handler in the manager's handler list; holds one reference to it.
class GPlugCommandHandler : public CmObject {
    CM_DECLARE_CLASS(GPlugCommandHandler, CmObject)
public:
    explicit GPlugCommandHandler(Orvantide::ICommandHandler* handler = nullptr);
    GPlugCommandHandler(const GPlugCommandHandler& other);
    GPlugCommandHandler& operator=(const GPlugCommandHandler&) = delete;
    ~GPlugCommandHandler() override;

    Orvantide::ICommandHandler* getHandler() const { return m_handler; }
    // "Interpret", "CanInterpret": 1 for 0, -1 for kResultFailed, else 0. "EditorCanInterpret":
    // 1 when the handler's editor interface answers 0.
    int32_t notify(FMessage& message) override;

private:
    Orvantide::ICommandHandler* m_handler = nullptr; // one reference
};
