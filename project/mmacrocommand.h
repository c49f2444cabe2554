#pragma once

#include <cstdint>
#include <vector>

#include "project/mcommand.h"

// Commands run as one undo step: executed in order, undone in reverse order. A child that fails
// (kFailed) makes the macro undo the children before it, drop them all and fail itself; a child
// that changed nothing is dropped at once. Above 9,999 children the wait cursor shows while they
// run. Owns its children. User-interface thread.
class MMacroCommand : public MCommand {
    CM_DECLARE_CLASS(MMacroCommand, MCommand)
public:
    static constexpr int32_t kWaitCursorAbove = 9999;

    MMacroCommand() = default;
    // Wraps the done command stored in the action under "Command" and takes its place there (the
    // attribute then holds the macro's first reference); a command not done leaves the macro empty
    // and the action alone, and the caller keeps that reference.
    explicit MMacroCommand(GAction& action);
    MMacroCommand(const MMacroCommand&) = delete;
    MMacroCommand& operator=(const MMacroCommand&) = delete;
    ~MMacroCommand() override;

    // Adopts the caller's reference; null is refused.
    bool addCommand(MCommand* command);
    // Only while the macro is done: executes the command and keeps it when undoable; adopts the reference.
    void executeAndAdd(MCommand* command);
    // These search child macros of this class too.
    bool removeCommand(MCommand* command);
    bool containsCommand(const MCommand* command) const;
    // Takes out every command that reports the container or the object as a target (child macros
    // emptied by it go too); each one removed joins outList with a reference of its own.
    bool extractCommandsTouching(const CmObject* container, const CmObject* object, CmContainer* outList);
    int32_t count() const { return static_cast<int32_t>(m_commands.size()); }
    // No reference added; null outside 0..count - 1.
    MCommand* at(int32_t index) const;

    // True at once, recording nothing, when the macro has no children.
    bool performUnlessEmpty(const char* description = nullptr, MRoot* root = nullptr);
    bool performActionUnlessEmpty(GAction& action, const char* description = nullptr, MRoot* root = nullptr);

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    bool containsCommandOf(const char* className) const override;
    bool getDescription(Orvantide::String& text) const override;
    bool collectCommandsOf(const char* className, CmContainer& list) override;
    void execute() override;
    void undo() override;
    void redo() override;
    bool uniteWith(MCommand* later) override;
    void setState(int16_t state) override;

private:
    bool isMacro(const MCommand* command) const { return command->isA(getClassName()); }
    void releaseAll();
    // Non-macro targets of the whole tree, without duplicates, and the child macros' own texts.
    bool describeInto(CmContainer& containers, CmContainer& objects, Orvantide::String& macroTexts) const;

    std::vector<MCommand*> m_commands; // one reference each
};

// Takes out of an executed macro (and its nested macros) every insertion and removal of an object
// that a later removal or insertion of the same object in the same container cancels, with every
// other command acting on that object there; nested macros left empty go. When nothing is left of a
// done macro, its undo step goes too when it is the project's last. Every command keeps its own
// reference to its object, so an object back in the project outlives the commands taken out.
void compactMacro(MMacroCommand* macro);
