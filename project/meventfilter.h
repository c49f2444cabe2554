#pragma once

#include "foundation/object/cmobject.h"

class MEvent;

// A predicate on project objects: accessors that carry one yield, count and index only the events
// it accepts; tree searches collect them. Filters hold no project state of their own and are not
// owned by the accessors that use them. Called on the thread of the walk.
class MEventFilter : public CmObject {
    CM_DECLARE_CLASS(MEventFilter, CmObject)
public:
    MEventFilter() = default;
    MEventFilter(const MEventFilter& other) : CmObject(other) {}

    virtual bool accept(MEvent* event) = 0;
};
