#pragma once

#include <cstdint>

#include "foundation/object/cmcontainer.h"

// A container whose elements form a tree: each element has at most one parent and an ordered list
// of children. Abstract; CmLinkedTree implements it. One thread at a time.
class CmTree : public CmContainer {
    CM_DECLARE_CLASS(CmTree, CmContainer)
public:
    CmTree() = default;

    // Adds the element as the parent's last child; without a parent (or one not in the tree) only
    // an empty tree takes it, as its root.
    virtual bool addChild(CmObject* element, CmObject* parent) = 0;
    // Null for the root and for elements not in the tree.
    virtual CmObject* getParent(const CmObject* element) const = 0;
    // Adds the children of the element, in order, to the target; false for a null element.
    virtual bool collectChildren(CmContainer& target, const CmObject* element) const = 0;
    virtual int32_t getChildCount(const CmObject* element) const = 0;
    virtual CmObject* getChildAt(const CmObject* element, int32_t index) const = 0;

protected:
    CmTree(const CmTree& other) : CmContainer(other) {}
};
