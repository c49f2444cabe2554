#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class CmArray;
class CmContainer;
class FNodeID;

// A named node with a parent and ordered children: the base of the studio's device tree, preset banks
// and other hierarchies. Sibling names are kept unique by numbering ("Bank", "Bank 2", ...); nodes are
// addressed by backslash-separated paths below an ancestor ("Bank\Preset"), the root's own name never
// being part of a path. A child name may also be given in its translated form.
//
// Ownership: the parent holds one reference to each child; the parent pointer is not a reference.
// A node belongs to one tree and one thread at a time. Name comparisons use the program's default
// case rule.
class FNode : public CmObject {
    CM_DECLARE_CLASS(FNode, CmObject)
public:
    FNode() = default;
    // Sets the parent pointer only (the parent's children do not change), then setUniqueName.
    FNode(const char* name, FNode* parent);
    // A copy of the name and of the whole subtree (children cloned), without a parent.
    FNode(const FNode& other);
    FNode& operator=(const FNode&) = delete;
    ~FNode() override;

    virtual bool hasSameName(const FNode* node) const;
    virtual const FString& getName() const { return m_name; }
    // Sets the name, numbered with " 2", " 3" ... when a sibling has it already. False when nothing
    // was assigned: an empty text on a node without parent, or no free number.
    virtual bool setUniqueName(const char* text);
    // The path below the root (or below the stop node) down to this node; answers true.
    virtual bool getPath(FString& path, const FNode* stop = nullptr) const;
    // The first child of that name; else the child named by the key the translation table maps the
    // name back to; else null.
    virtual FNode* findChild(const char* name) const;
    virtual FNode* getParent() const { return m_parent; }
    virtual int32_t countChildren() const;
    virtual FNode* getChild(int32_t index) const;
    // Appends the node, renaming it when a sibling has its name; the caller's reference passes to this
    // node. True without change for a child of this node. Refused (false, the caller keeps its
    // reference): null, this node or one of its ancestors, a child of another node.
    virtual bool addChild(FNode* node);
    // As addChild at an index (negative or past the end: appended); refuses a child of this node.
    virtual bool insertChild(FNode* node, int32_t index);
    // Clears the node's parent and gives the parent's reference back to the caller. False for null
    // and for a node that is not a child.
    virtual bool removeChild(FNode* node);
    // -1 when it is not a child.
    virtual int32_t indexOfChild(const FNode* node) const;
    // Removes and releases every child, the last first.
    virtual void removeAllChildren();
    // -1 for a root.
    virtual int32_t indexInParent() const;

    // A backslash-separated path below this node; an empty or null path answers this node when
    // selfForEmpty is set, else null.
    FNode* findByPath(const char* path, bool selfForEmpty = true) const;
    // Appends this node first (with includeSelf), then each child, each after its own descendants
    // when recursive. The container's ownership mode decides about references.
    void collectNodes(CmContainer& container, bool recursive, bool includeSelf) const;
    // 1 for a node that never had a child, 0 for one whose children were all removed, else the sum
    // over the children.
    int32_t countLeaves() const;
    // Renumbers children that repeat an earlier sibling's name; true when none did.
    bool makeChildNamesUnique();

    // "IDString" = the name; "Children" = an object list of the children, each stored by itself.
    bool storeAttributes(FAttributes& attributes) override;
    // Adds the "FNode"s of "Children" in order (copies of nodes that still belong to another tree),
    // then takes the name from "IDString".
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool acceptsChild(const FNode* node) const;
    bool siblingHasName(const FString& name, const FNode** holder) const;
    CmArray& children();

    FString m_name;
    FNode* m_parent = nullptr;
    CmArray* m_children = nullptr; // one reference; made on the first child
};

// True when the ancestor is the node's parent or, recursively, an ancestor of its parent.
bool isNodeBelow(const FNode* ancestor, const FNode* node);
// The path an FNodeID holds: the first name (the root's) only with takeFirst, then every further name
// joined by backslashes. False when the bytes do not start with a "CONT" tag in either byte order.
[[nodiscard]] bool readNodeIDPath(FNodeID& nodeID, FString& path, bool takeFirst);
