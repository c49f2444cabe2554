#pragma once

#include <vector>

#include "project/mreplacecommand.h"

class MContext;

// Cuts one object into pieces at one or more positions and replaces it by them in one undo step.
// The cut happens at the first execution; undo and redo are the replacement's. A member of a virtual
// group that the single cut does not cross is replaced by a copy of itself, so that it can join the
// group made for its side. Holds a copy of the caller's context (one reference).
class MSplitCommand : public MReplaceCommand {
    CM_DECLARE_CLASS(MSplitCommand, MReplaceCommand)
public:
    MSplitCommand() = default;
    // position: absolute seconds in the context.
    MSplitCommand(MEvent* object, MContext* context, double position);
    // Ready-made pieces, added with addNew; no context, no positions.
    MSplitCommand(MDataNode* container, MEvent* oldObject, MEvent* newObject);
    MSplitCommand(const MSplitCommand& other);
    MSplitCommand& operator=(const MSplitCommand&) = delete;
    ~MSplitCommand() override;

    // Kept ascending; a position already listed is not added again.
    void addPosition(double position);
    const std::vector<double>* getSplitPositions() const override { return &m_positions; }
    MContext* getContext() const { return m_context; }

    void execute() override;

private:
    // The pieces, or false (and none) when the object refuses a cut the group rule does not save.
    bool cut(MEvent& object, std::vector<Orvantide::IPtr<MEvent>>& pieces, MEvent*& selectAfter);

    MContext* m_context = nullptr; // one reference, or null
    std::vector<double> m_positions;
};
