#pragma once

#include "project/mtraversaltask.h"

class MCommandPreparer;

// Scales the positions of a project's events by a factor after a sample-rate change, so that audio
// keeps its sample positions: elements in samples move (start × factor), other elements are scaled in
// start, length and offset. Tracks and video are left alone. The commands go to the preparer; the
// walk always goes on. Made on the stack for one walk; user-interface thread.
class MProjectShifter : public MTraversalTask {
public:
    MProjectShifter(MCommandPreparer& preparer, double factor) : m_preparer(preparer), m_factor(factor) {}

    int32_t visit(MEvent* event, MContext& context) override;

private:
    MCommandPreparer& m_preparer;
    double m_factor;
};
