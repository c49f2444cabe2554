#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

class MCommand;

// Performs commands and keeps the action history: a performed command can be undone, an undone one
// redone; performing a new command forgets what could be redone. User-interface thread.
class GExecutor : public CmObject {
    CM_DECLARE_CLASS(GExecutor, CmObject)
public:
    GExecutor() = default;
    GExecutor(const GExecutor&) = delete;
    GExecutor& operator=(const GExecutor&) = delete;
    ~GExecutor() override;

    // Executes the command under the description (action "Edit", "Command"); on success it joins the
    // history with a reference of its own. False when it fails; the history is unchanged then.
    [[nodiscard]] bool perform(MCommand* command, const char* description);
    [[nodiscard]] bool undo();
    [[nodiscard]] bool redo();
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < static_cast<int32_t>(m_history.size()); }
    int32_t countHistory() const { return static_cast<int32_t>(m_history.size()); }

private:
    void forgetRedo();

    std::vector<MCommand*> m_history; // one reference each
    int32_t m_done = 0;               // commands [0, m_done) are done
};
