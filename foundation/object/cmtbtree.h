#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmtcontainer.h"
#include "foundation/object/cmtiterator.h"

class CmClassInfo;
class CmTBTreeIterator;

// The B-tree of order 3 behind the class dictionary: keys are class-record pointers ordered by their
// class names as strcmp orders them; equal names are kept side by side, the first one added first.
// It allocates only its own nodes and touches no other registry, so it works during static
// initialisation. One thread at a time may change it; once filled it may be read from any thread.
class CmTBTree : public CmTContainer<const CmClassInfo*> {
public:
    using Key = const CmClassInfo*;

    // A node holds at most order - 1 keys; it briefly holds order keys and order + 1 children
    // before it splits.
    static constexpr int32_t kOrder = 3;

    struct Node {
        Node* parent = nullptr;
        int32_t keyCount = 0;
        Key keys[kOrder] = {};
        Node* children[kOrder + 1] = {};

        bool isLeaf() const { return children[0] == nullptr; }
    };

    CmTBTree() = default;
    ~CmTBTree() override;
    CmTBTree(const CmTBTree&) = delete;
    CmTBTree& operator=(const CmTBTree&) = delete;

    // A new empty tree of the same order, owned by the caller.
    [[nodiscard]] std::unique_ptr<CmTContainer<Key>> newEmpty() const override;
    int32_t capacity() const override { return m_count; }
    int32_t count() const override { return m_count; }
    bool isEmpty() const override { return m_count == 0; }

    // Always adds, also a key whose name is already present; false only for a null key.
    bool add(const Key& key) override;
    // Removes the key the iterator stands on; the iterator then stands on the key after it.
    bool removeAtIterator(CmTIterator<Key>& iterator) override;
    // Removes the first key with an equal name met on the way down.
    bool remove(const Key& key) override;
    // Removes the n-th key in name order; nothing when n is outside 0..count - 1.
    bool removeAt(int32_t index) override;
    void removeAll() override;

    // The n-th key in name order, or the null element when out of range.
    const Key& at(int32_t index) const override;
    // The stored key with an equal name, or the null element.
    const Key& find(const Key& key) const override;
    const Key& findName(const char* name) const;
    bool contains(const Key& key) const override { return find(key) != nullptr; }
    int32_t countEqual(const Key& key) const override;
    [[nodiscard]] std::unique_ptr<CmTIterator<Key>> newIterator() const override;

    const Node* root() const { return m_root; }
    int32_t order() const { return m_order; }

private:
    friend class CmTBTreeIterator;

    bool findNode(const char* name, Node*& node, int32_t& index) const;
    void insertInto(Node* node, Key key, Node* rightChild);
    void removeFrom(Node* node, int32_t index);
    void rebalance(Node* node);
    static void freeSubtree(Node* node);

    int32_t m_count = 0;
    int32_t m_order = kOrder;
    Node* m_root = nullptr;
};

// Walks the keys of a CmTBTree in name order. Adding or removing keys (other than through
// removeAtIterator) invalidates it.
class CmTBTreeIterator : public CmTIterator<const CmClassInfo*> {
public:
    explicit CmTBTreeIterator(const CmTBTree& tree);

    bool isDone() const override { return m_node == nullptr; }
    // The current key, then one step on.
    const CmTBTree::Key& next() override;
    const CmTBTree::Key& previous() override;
    const CmTBTree::Key& current() const override;
    void first() override;
    void last() override;

private:
    friend class CmTBTree;

    const CmTBTree& m_tree;
    CmTBTree::Node* m_node = nullptr;
    int32_t m_index = 0;
};
