#pragma once

#include <cstdint>

#include "project/melementcommands.h"

// Moves an object from one container into another (a part to another track): out of the source,
// the stored start and priority, into the target. Undo takes it out of the target, gives back the
// start and priority it had and returns it to the source. Holds a reference to both containers.
class MMoveCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMoveCommand, MElementCommand)
public:
    MMoveCommand() = default;
    MMoveCommand(MEvent* object, MDataNode* source, MDataNode* target, double start, int32_t priority);
    MMoveCommand(const MMoveCommand& other);
    ~MMoveCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override;

    MDataNode* getSource() const { return m_source; }

private:
    // Out of one, into the other; false (the object back where it was) when either refuses.
    bool transfer(MDataNode* from, MDataNode* to, double start, int32_t priority);

    MDataNode* m_source = nullptr; // one reference
    double m_start = 0.0;
    int32_t m_priority = 0;
    double m_oldStart = 0.0;
    int32_t m_oldPriority = 0;
    bool m_moved = false;
};

// Re-sorts the object inside its container at a new start; executing again moves it back. Unites
// with a later simple move of the same object in the same container.
class MSimpleMoveCommand : public MElementCommand {
    CM_DECLARE_CLASS(MSimpleMoveCommand, MElementCommand)
public:
    MSimpleMoveCommand() = default;
    MSimpleMoveCommand(MEvent* object, MDataNode* container, double start)
        : MElementCommand(object, container), m_start(start)
    {
    }
    MSimpleMoveCommand(const MSimpleMoveCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

private:
    double m_start = 0.0;
};
