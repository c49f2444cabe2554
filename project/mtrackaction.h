#pragma once

#include <cstdint>

#include "project/mtraversaltask.h"

class CmObject;
class MCommandPreparer;
class MContext;
class MDataNode;
class MEventFilter;

// Carries one time edit (insert time, delete time, delete a range, split at a range) down the
// project tree: every track it applies to does its share through its own edit methods, in a context
// descended into the track. Folders, groups and the root are descended into; a locked track keeps
// its content but its automation tracks are still visited.
//
// Carried out (not test only), the walk stops at the first track that fails and the result is
// false; tested, it stops at the first track that could do the edit and the result is true. When no
// track was applied the result is false. Made on the stack for one run; user-interface thread.
class MTrackAction : public MTraversalTask {
public:
    MTrackAction(MCommandPreparer* preparer, double start, double length, bool testOnly, int32_t option = 0,
                 CmObject* extra = nullptr, MEventFilter* filter = nullptr)
        : m_preparer(preparer),
          m_start(start),
          m_length(length),
          m_testOnly(testOnly),
          m_filter(filter),
          m_option(option),
          m_extra(extra)
    {
    }

    int32_t visit(MEvent* event, MContext& context) override;

    // Walks the node's events with the context as their parent's; answers the result.
    bool run(MDataNode* node, const MContext& context);

    bool getResult() const { return m_result; }
    bool isTestOnly() const { return m_testOnly; }

protected:
    // The kind's edit of one track.
    virtual bool apply(MContext& trackContext) = 0;

    MCommandPreparer* m_preparer;
    double m_start;
    double m_length;
    bool m_testOnly;
    bool m_result = false;
    MEventFilter* m_filter;
    int32_t m_option;
    CmObject* m_extra;
};

// The option is "shift in context".
class MInsertTimeAction : public MTrackAction {
public:
    using MTrackAction::MTrackAction;

protected:
    bool apply(MContext& trackContext) override;
};

// The option is "shift in context".
class MDeleteTimeAction : public MTrackAction {
public:
    using MTrackAction::MTrackAction;

protected:
    bool apply(MContext& trackContext) override;
};

// The option is "editable by flag".
class MDeleteRangeAction : public MTrackAction {
public:
    using MTrackAction::MTrackAction;

protected:
    bool apply(MContext& trackContext) override;
};

// The option is "selected only".
class MSplitRangeAction : public MTrackAction {
public:
    using MTrackAction::MTrackAction;

protected:
    bool apply(MContext& trackContext) override;
};
