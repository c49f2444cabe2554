#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmcontainer.h"

class CmBTreeIterator;

// An ordered container of objects kept in a B-tree by the elements' own compare (negative, zero,
// positive). Equal elements are all kept; a new one goes after those already there. Search and
// insertion are logarithmic; at, indexOf, countEqual and removal through an iterator walk in order.
// One thread at a time.
class CmBTree : public CmContainer {
    CM_DECLARE_CLASS(CmBTree, CmContainer)
public:
    static constexpr int32_t kMinOrder = 3;

    // Order: the most children a node may have; below 3 gives 3.
    explicit CmBTree(int32_t order = kMinOrder);
    // Same order and mode, the other's elements copied (clones in mode 1).
    CmBTree(const CmBTree& other);
    // Order 3, the container's elements copied.
    explicit CmBTree(const CmContainer& other);
    ~CmBTree() override;
    CmBTree& operator=(const CmBTree& other) { assign(other); return *this; }
    // Unless it is this tree: empties it, takes the other's order and copies its elements.
    void assign(const CmBTree& other);

    int32_t getOrder() const { return m_order; }

    bool add(CmObject* object) override;
    bool removeAtIterator(CmIterator& iterator) override;
    // Removes one element equal to the object (the first found on the search path).
    bool remove(CmObject* object) override;
    bool removeAt(int32_t index) override;
    void removeAll() override;

    CmObject* at(int32_t index) const override;
    CmObject* findEqual(const CmObject* object) const override;
    bool containsEqual(const CmObject* object) const override;
    int32_t countEqual(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override;

    // Depth of the tree (0 when empty) and whether every node keeps the key counts, order and
    // parent links the tree promises; for tests and diagnostics.
    int32_t depth() const;
    bool isConsistent() const;

private:
    friend class CmBTreeIterator;

    struct Node {
        std::vector<CmObject*> keys;
        std::vector<std::unique_ptr<Node>> children; // empty in a leaf, else keys + 1
        Node* parent = nullptr;
        bool isLeaf() const { return children.empty(); }
        int32_t count() const { return static_cast<int32_t>(keys.size()); }
        int32_t indexInParent() const;
    };

    int32_t minKeys() const { return (m_order + 1) / 2 - 1; }
    static int32_t insertPosition(const Node& node, const CmObject* object);
    static int32_t equalPosition(const Node& node, const CmObject* object);
    Node* findEqualNode(const CmObject* object, int32_t& position) const;
    Node* findIdenticalNode(Node* node, const CmObject* object, int32_t& position) const;
    void split(Node* node);
    // Releases key i of the node and restores the tree's shape.
    void removeFromNode(Node* node, int32_t position);
    void rebalance(Node* node);
    void copyElementsOf(const CmContainer& other);
    static Node* leftmostLeaf(Node* node);
    static Node* rightmostLeaf(Node* node);
    bool checkNode(const Node* node, const Node* parent, int32_t level, int32_t& leafLevel,
                   const CmObject* low, const CmObject* high) const;

    int32_t m_order;
    std::unique_ptr<Node> m_root;
};

// Walks a CmBTree in ascending order.
class CmBTreeIterator : public CmIterator {
public:
    explicit CmBTreeIterator(const CmBTree& tree);

    bool isDone() const override { return m_node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override;
    void last() override;

private:
    friend class CmBTree;

    const CmBTree& tree() const { return *static_cast<const CmBTree*>(m_container); }
    // Stands on the element at that in-order index (done when out of range).
    void moveTo(int32_t index);
    // In-order index of the current element, -1 when done.
    int32_t rank() const;

    CmBTree::Node* m_node = nullptr;
    int32_t m_position = 0;
};
