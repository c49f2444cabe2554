#pragma once

#include <vector>

#include "project/mmacrocommand.h"
#include "project/mrangelist.h"

class MEditContext;
class MEvent;

// Cuts back what the edited objects overlap in the context's container, once the edit has run: on
// its first execution it makes its children (removals and replacements by pieces) from the project as
// it then stands; afterwards it is an ordinary macro. Holds the context and the objects until then.
class MRemoveOverlapsPostCommand : public MMacroCommand {
    CM_DECLARE_CLASS(MRemoveOverlapsPostCommand, MMacroCommand)
public:
    static constexpr const char* kKeepOverlapsMessage = "Should Keep Overlaps";
    static constexpr const char* kOthersArg = "Others";

    MRemoveOverlapsPostCommand(MEditContext* context, MEvent* object);
    ~MRemoveOverlapsPostCommand() override;

    void addObject(MEvent* object);
    // Also resolve overlaps among the edited objects themselves.
    void setAmongEdited(bool on) { m_amongEdited = on; }
    bool isAmongEdited() const { return m_amongEdited; }

    void execute() override;

private:
    void cutAmongEdited();
    void cutOthers();
    void releaseInputs();

    MEditContext* m_context;       // one reference until the first execution
    std::vector<MEvent*> m_objects; // one reference each
    bool m_amongEdited = false;
};

// Removes a range of positions of the context (start, length) through its owner's edit methods, once
// the edit has run.
class MRemoveRangePostCommand : public MMacroCommand {
    CM_DECLARE_CLASS(MRemoveRangePostCommand, MMacroCommand)
public:
    MRemoveRangePostCommand(MEditContext* context, double start, double length);
    ~MRemoveRangePostCommand() override;

    void execute() override;

private:
    MEditContext* m_context; // one reference until the first execution
    double m_start;
    double m_length;
};
