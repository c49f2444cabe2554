#pragma once

#include "foundation/object/cmobject.h"

class FNode;

// The minimal base of the objects that own a node tree.
class FTree : public CmObject {
    CM_DECLARE_CLASS(FTree, CmObject)
public:
    FTree() = default;
    FTree(const FTree& other) = default;

    // The tree's root; none here.
    virtual FNode* getRoot() const { return nullptr; }
};
