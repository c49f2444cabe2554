#pragma once

#include <cstdint>
#include <vector>

#include "project/gexecutor.h"

// Executors run as one undo step: in order, undone in reverse order. A child that fails rolls back
// the children before it; a child that changed nothing is dropped at once. Owns its children.
// User-interface thread.
class GMacroExecutor : public GExecutor {
    CM_DECLARE_CLASS(GMacroExecutor, GExecutor)
public:
    GMacroExecutor() = default;
    // Wraps the done executor stored in the action under "Executor" and takes its place there; an
    // executor not done leaves the macro empty and the action alone.
    explicit GMacroExecutor(GAction& action);
    // State and flags copied, children cloned.
    GMacroExecutor(const GMacroExecutor& other);
    ~GMacroExecutor() override;

    // Adopts the caller's reference; null is refused.
    bool addExecutor(GExecutor* executor);
    // Only while the macro is done: runs the executor and keeps it when undoable; adopts the reference.
    void executeAndAdd(GExecutor* executor);
    bool removeExecutor(GExecutor* executor);
    bool containsExecutor(const GExecutor* executor) const;
    int32_t count() const { return static_cast<int32_t>(m_children.size()); }
    GExecutor* at(int32_t index) const;

    bool getDescription(Orvantide::String& text) override;
    bool containsExecutorOf(const char* className) const override;
    void execute() override;
    void undo() override;
    void redo() override;
    bool uniteWith(GExecutor* later) override;
    void setState(int16_t state) override;

private:
    void releaseAll();

    std::vector<GExecutor*> m_children; // one reference each
};
