#pragma once

#include <cstdint>
#include <vector>

#include "project/gcommand.h"

// A user-defined command of the category "Macro" that fires its steps in order as one undo step:
// while the outermost macro runs, every action that a processor records joins one group, which
// then enters the history of the processor that received the first of them. The steps are
// commands owned by their categories; removing a command from the manager removes it from every
// macro's steps. User-interface thread.
class GMacroCommand : public GCommand {
    CM_DECLARE_CLASS(GMacroCommand, GCommand)
public:
    // A null title stands for the translated name.
    explicit GMacroCommand(const char* name = nullptr, const char* title = nullptr);
    GMacroCommand(const char* name, const UKeyCode& key);
    GMacroCommand(const GMacroCommand& other) = default;

    void addStep(GCommand* command);
    // Before the 0-based position; at the count it appends. False outside 0..count or for null.
    bool insertStepAt(GCommand* command, int32_t position);
    // The first occurrence.
    bool removeStep(GCommand* command);
    void removeStepAt(int32_t position);
    // Removes every occurrence; true when there was one.
    bool removeAllOf(const GCommand* command);
    // The manager's findOrCreateCommand, appended.
    GCommand* addStepByName(const char* category, const char* name, const char* title);
    bool removeStepByName(const char* category, const char* name);
    int32_t countSteps() const { return static_cast<int32_t>(m_steps.size()); }
    GCommand* getStep(int32_t index) const;

    // 0 while a modal window is open or without steps. A step answering -1 ends the macro.
    int32_t fire(int32_t packedKey) override;
    // The first step's; false without steps.
    bool canFire(FMessage* message) override;

private:
    std::vector<GCommand*> m_steps; // not owned
};

// False only for ("Edit", "Undo") and ("Edit", "Redo"): a macro replaying the history it makes.
bool isMacroableCommand(const char* category, const char* name);
