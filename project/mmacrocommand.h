#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/mcommand.h"

// A command made of commands: executed in order, undone in reverse order. When a child fails, the
// children already run are undone so that the macro leaves the project as it found it.
class MMacroCommand : public MCommand {
    CM_DECLARE_CLASS(MMacroCommand, MCommand)
public:
    MMacroCommand() = default;
    MMacroCommand(const MMacroCommand&) = delete;
    MMacroCommand& operator=(const MMacroCommand&) = delete;
    ~MMacroCommand() override;

    // Adopts the caller's reference; null is refused.
    bool add(MCommand* command);
    int32_t count() const { return static_cast<int32_t>(m_commands.size()); }
    // No reference added; null outside 0..count - 1.
    MCommand* at(int32_t index) const;

    bool execute() override;
    bool undo() override;
    bool redo() override;
    void collectTargets(int32_t mode, CmContainer& list) const override;

private:
    std::vector<MCommand*> m_commands; // one reference each
};
