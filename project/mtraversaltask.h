#pragma once

#include <cstdint>

class MContext;
class MEvent;

// One task of a project walk: the walk calls visit for every object it meets, depth first, with the
// object's context, and the answer steers it.
// Made on the stack for one walk, on the walking thread.
class MTraversalTask {
public:
    enum Walk : int32_t {
        kDescend = 0,        // into the content, then a track's automation node
        kStop = 1,           // end the whole walk
        kSkip = 2,           // not into this object
        kAutomationOnly = 3, // past the content, but into a track's automation node
    };

    virtual ~MTraversalTask() = default;
    virtual int32_t visit(MEvent* event, MContext& context) = 0;
};
