#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "project/gactionprocessorbase.h"

namespace platform {
class Clock;
}

// The undo history: an undo and a redo stack of performed actions. A recording within 800 ms of the
// previous one may merge into the action on top ("UniteActions" to its target); every recording,
// merges included, forgets what could be redone, since a redo would replay onto a state it never
// saw. The global limit trims the oldest actions. User-interface thread.
class GActionProcessor : public GActionProcessorBase {
    CM_DECLARE_CLASS(GActionProcessor, GActionProcessorBase)
public:
    static constexpr int64_t kMergeWindowNanoseconds = 800'000'000;

    GActionProcessor();
    ~GActionProcessor() override;

    // The merge window is measured on this clock (the system's by default); the caller keeps it alive.
    void setClock(const platform::Clock* clock);

    void record(GAction* action) override;
    void undo() override;
    void redo() override;
    void clearHistory() override;
    bool removeActionsOf(CmObject* target) override;
    bool removeAction(GAction* action) override;
    GAction* findAction(GActionIdentifier& identifier) const override;
    GAction* findTopLevelAction(GActionIdentifier& identifier) const override;
    GAction* topUndo() const override { return m_undo.empty() ? nullptr : m_undo.back(); }
    GAction* topRedo() const override { return m_redo.empty() ? nullptr : m_redo.back(); }

    int32_t countUndo() const { return static_cast<int32_t>(m_undo.size()); }
    int32_t countRedo() const { return static_cast<int32_t>(m_redo.size()); }
    // Bottom (oldest) first; no reference added.
    GAction* undoAt(int32_t index) const;
    GAction* redoAt(int32_t index) const;
    // For views that undo an action beneath the top (GFilteredActionProcessor): takes the action
    // off the undo or redo stack, handing the stack's reference to the caller, or pushes one on,
    // adopting the caller's reference. Neither tells the dependents.
    bool takeFromStack(GAction* action, bool undoStack);
    void pushOnStack(GAction* action, bool undoStack);
    // Names the state the history has brought its target to: equal stamps mean the same state, so
    // undoing back to a saved state answers the stamp taken at the save. Every recording (a merge
    // too) makes a stamp never seen before; clearing the history keeps the stamp.
    int32_t getStamp() const;

private:
    using Stack = std::vector<GAction*>; // bottom first, one reference each

    static void releaseAll(Stack& stack);
    static bool removeFrom(Stack& stack, GAction* action);

    Stack m_undo;
    Stack m_redo;
    std::unordered_map<const GAction*, int32_t> m_stamps; // the state each undoable action leads to
    int32_t m_baseStamp = 0; // the state below the oldest undoable action
    int32_t m_lastStamp = 0;
    const platform::Clock* m_clock;
    int64_t m_lastRecordTime = 0;
};
