#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmtree.h"

class CmLinkedTreeIterator;

// A tree of linked nodes. Elements are found by identity, walking the tree in pre-order (node,
// then its children in order). Removing an element removes its whole subtree; elements are taken and
// released according to the ownership mode. A copy is a tree of its own: same shape, elements
// cloned (owned mode) or shared. Not stored in binary archives. One thread at a time.
class CmLinkedTree : public CmTree {
    CM_DECLARE_CLASS(CmLinkedTree, CmTree)
public:
    CmLinkedTree() = default;
    CmLinkedTree(const CmLinkedTree& other);
    CmLinkedTree& operator=(const CmLinkedTree&) = delete;
    ~CmLinkedTree() override;

    // Empty tree: the root. Otherwise the last child of the parent of the last node in pre-order
    // (a child of the root when the root is that last node).
    bool add(CmObject* element) override;
    bool addChild(CmObject* element, CmObject* parent) override;
    bool remove(CmObject* element) override;
    // Index in pre-order.
    bool removeAt(int32_t index) override;
    bool removeAtIterator(CmIterator& iterator) override;
    void removeAll() override;

    CmObject* getRoot() const;
    CmObject* getParent(const CmObject* element) const override;
    bool collectChildren(CmContainer& target, const CmObject* element) const override;
    int32_t getChildCount(const CmObject* element) const override;
    CmObject* getChildAt(const CmObject* element, int32_t index) const override;
    bool contains(const CmObject* object) const override { return findNode(object) != nullptr; }

    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The flat element list the containers store would lose the shape: refused as well.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    friend class CmLinkedTreeIterator;

    struct Node {
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        CmObject* element = nullptr;
    };

    Node* findNode(const CmObject* element) const;
    Node* nodeAt(int32_t index) const;
    void removeNode(Node* node);
    void releaseSubtree(Node& node);
    bool copySubtree(const Node& from, Node& to);
    static Node* nextInPreorder(const Node* node);     // null after the last
    static Node* previousInPreorder(const Node* node); // null before the root
    static Node* lastDescendant(Node* node);

    std::unique_ptr<Node> m_root;
};

// Walks a CmLinkedTree in pre-order from its root.
class CmLinkedTreeIterator : public CmIterator {
public:
    explicit CmLinkedTreeIterator(const CmLinkedTree& tree);

    bool isDone() const override { return m_node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return m_node ? m_node->element : nullptr; }
    void first() override;
    void last() override;

private:
    friend class CmLinkedTree;

    const CmLinkedTree& tree() const { return *static_cast<const CmLinkedTree*>(m_container); }

    CmLinkedTree::Node* m_node = nullptr;
};
