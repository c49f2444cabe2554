#include "foundation/object/cmtbtree.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"

namespace {

using Node = CmTBTree::Node;

int compareNames(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "");
}

const char* nameOf(CmTBTree::Key key)
{
    return key ? key->getName() : nullptr;
}

// Where a key with this name goes: after every key not greater than it.
int32_t upperPosition(const Node* node, const char* name)
{
    int32_t position = 0;
    while (position < node->keyCount && compareNames(nameOf(node->keys[position]), name) <= 0)
        ++position;
    return position;
}

int32_t childIndex(const Node* parent, const Node* child)
{
    for (int32_t i = 0; i <= parent->keyCount; ++i) {
        if (parent->children[i] == child)
            return i;
    }
    return -1;
}

Node* leftmostLeaf(Node* node)
{
    while (!node->isLeaf())
        node = node->children[0];
    return node;
}

Node* rightmostLeaf(Node* node)
{
    while (!node->isLeaf())
        node = node->children[node->keyCount];
    return node;
}

void adopt(Node* parent, Node* child)
{
    if (child)
        child->parent = parent;
}

// The in-order successor of (node, index); node becomes null past the last key.
void stepForward(Node*& node, int32_t& index)
{
    if (!node->isLeaf()) {
        node = leftmostLeaf(node->children[index + 1]);
        index = 0;
        return;
    }
    if (index + 1 < node->keyCount) {
        ++index;
        return;
    }
    while (Node* parent = node->parent) {
        const int32_t position = childIndex(parent, node);
        if (position < parent->keyCount) {
            node = parent;
            index = position;
            return;
        }
        node = parent;
    }
    node = nullptr;
    index = 0;
}

void stepBackward(Node*& node, int32_t& index)
{
    if (!node->isLeaf()) {
        node = rightmostLeaf(node->children[index]);
        index = node->keyCount - 1;
        return;
    }
    if (index > 0) {
        --index;
        return;
    }
    while (Node* parent = node->parent) {
        const int32_t position = childIndex(parent, node);
        if (position > 0) {
            node = parent;
            index = position - 1;
            return;
        }
        node = parent;
    }
    node = nullptr;
    index = 0;
}

} // namespace

CmTBTree::~CmTBTree()
{
    freeSubtree(m_root);
}

std::unique_ptr<CmTContainer<CmTBTree::Key>> CmTBTree::newEmpty() const
{
    return std::make_unique<CmTBTree>();
}

void CmTBTree::freeSubtree(Node* node)
{
    if (!node)
        return;
    for (int32_t i = 0; i <= node->keyCount; ++i)
        freeSubtree(node->children[i]);
    delete node;
}

void CmTBTree::removeAll()
{
    freeSubtree(m_root);
    m_root = nullptr;
    m_count = 0;
}

bool CmTBTree::add(const Key& key)
{
    if (!key)
        return false;
    if (!m_root) {
        m_root = new Node;
        m_root->keys[0] = key;
        m_root->keyCount = 1;
    } else {
        const char* name = nameOf(key);
        Node* node = m_root;
        while (!node->isLeaf())
            node = node->children[upperPosition(node, name)];
        insertInto(node, key, nullptr);
    }
    ++m_count;
    return true;
}

void CmTBTree::insertInto(Node* node, Key key, Node* rightChild)
{
    int32_t position;
    if (rightChild) {
        // A split's middle key goes right beside the node that split. Placing it by name instead
        // would, among equal names, put the new node on the wrong side of its keys.
        position = childIndex(node, rightChild->parent);
    } else {
        position = upperPosition(node, nameOf(key));
    }
    for (int32_t i = node->keyCount; i > position; --i) {
        node->keys[i] = node->keys[i - 1];
        node->children[i + 1] = node->children[i];
    }
    node->keys[position] = key;
    node->children[position + 1] = rightChild;
    adopt(node, rightChild);
    ++node->keyCount;

    if (node->keyCount < m_order)
        return;

    // Split: the first key stays, the middle key goes up, the last key moves to a new right node.
    Node* right = new Node;
    right->keys[0] = node->keys[2];
    right->children[0] = node->children[2];
    right->children[1] = node->children[3];
    right->keyCount = 1;
    adopt(right, right->children[0]);
    adopt(right, right->children[1]);
    const Key middle = node->keys[1];
    node->keys[1] = nullptr;
    node->keys[2] = nullptr;
    node->children[2] = nullptr;
    node->children[3] = nullptr;
    node->keyCount = 1;

    if (node == m_root) {
        Node* root = new Node;
        root->keys[0] = middle;
        root->keyCount = 1;
        root->children[0] = node;
        root->children[1] = right;
        node->parent = root;
        right->parent = root;
        m_root = root;
        return;
    }
    // Parked on the new node so that the parent can tell where the node that split stands.
    right->parent = node;
    insertInto(node->parent, middle, right);
}

bool CmTBTree::findNode(const char* name, Node*& node, int32_t& index) const
{
    // Keys in a node are sorted, so one comparison per key finds both a match and the way down.
    for (Node* current = m_root; current;) {
        int32_t position = 0;
        for (; position < current->keyCount; ++position) {
            const int order = compareNames(nameOf(current->keys[position]), name);
            if (order == 0) {
                node = current;
                index = position;
                return true;
            }
            if (order > 0)
                break;
        }
        current = current->children[position];
    }
    return false;
}

const CmTBTree::Key& CmTBTree::findName(const char* name) const
{
    Node* node = nullptr;
    int32_t index = 0;
    if (name && findNode(name, node, index))
        return node->keys[index];
    return nullElement();
}

const CmTBTree::Key& CmTBTree::find(const Key& key) const
{
    return key ? findName(nameOf(key)) : nullElement();
}

int32_t CmTBTree::countEqual(const Key& key) const
{
    if (!key || !m_root)
        return 0;
    const char* name = nameOf(key);
    int32_t equal = 0;
    Node* node = leftmostLeaf(m_root);
    int32_t index = 0;
    while (node) {
        const int order = compareNames(nameOf(node->keys[index]), name);
        if (order > 0)
            break;
        if (order == 0)
            ++equal;
        stepForward(node, index);
    }
    return equal;
}

const CmTBTree::Key& CmTBTree::at(int32_t index) const
{
    if (index < 0 || index >= m_count)
        return nullElement();
    Node* node = leftmostLeaf(m_root);
    int32_t position = 0;
    for (int32_t step = 0; step < index; ++step)
        stepForward(node, position);
    return node->keys[position];
}

bool CmTBTree::remove(const Key& key)
{
    if (!key)
        return false;
    Node* node = nullptr;
    int32_t index = 0;
    if (!findNode(nameOf(key), node, index))
        return false;
    removeFrom(node, index);
    return true;
}

bool CmTBTree::removeAt(int32_t index)
{
    if (index < 0 || index >= m_count)
        return false;
    Node* node = leftmostLeaf(m_root);
    int32_t position = 0;
    for (int32_t step = 0; step < index; ++step)
        stepForward(node, position);
    removeFrom(node, position);
    return true;
}

bool CmTBTree::removeAtIterator(CmTIterator<Key>& iterator)
{
    if (iterator.container() != this || iterator.isDone())
        return false;
    auto& walker = static_cast<CmTBTreeIterator&>(iterator);
    // Merges and rotations move keys between nodes, so the iterator finds its place again by rank.
    int32_t rank = 0;
    Node* node = leftmostLeaf(m_root);
    int32_t index = 0;
    while (node != walker.m_node || index != walker.m_index) {
        stepForward(node, index);
        ++rank;
    }
    removeFrom(walker.m_node, walker.m_index);
    walker.m_node = nullptr;
    walker.m_index = 0;
    if (rank < m_count) {
        walker.m_node = leftmostLeaf(m_root);
        for (int32_t step = 0; step < rank; ++step)
            stepForward(walker.m_node, walker.m_index);
    }
    return true;
}

void CmTBTree::removeFrom(Node* node, int32_t index)
{
    --m_count;
    if (!node->isLeaf()) {
        Node* leaf = leftmostLeaf(node->children[index + 1]);
        node->keys[index] = leaf->keys[0];
        node = leaf;
        index = 0;
    }
    for (int32_t i = index; i + 1 < node->keyCount; ++i)
        node->keys[i] = node->keys[i + 1];
    --node->keyCount;
    node->keys[node->keyCount] = nullptr;
    rebalance(node);
}

void CmTBTree::rebalance(Node* node)
{
    const int32_t minimum = m_order / 2;
    while (node != m_root && node->keyCount < minimum) {
        Node* parent = node->parent;
        const int32_t position = childIndex(parent, node);
        if (position < parent->keyCount) {
            Node* right = parent->children[position + 1];
            if (right->keyCount > minimum) {
                node->keys[node->keyCount] = parent->keys[position];
                node->children[node->keyCount + 1] = right->children[0];
                adopt(node, right->children[0]);
                ++node->keyCount;
                parent->keys[position] = right->keys[0];
                for (int32_t i = 0; i + 1 < right->keyCount; ++i)
                    right->keys[i] = right->keys[i + 1];
                for (int32_t i = 0; i < right->keyCount; ++i)
                    right->children[i] = right->children[i + 1];
                right->children[right->keyCount] = nullptr;
                --right->keyCount;
                right->keys[right->keyCount] = nullptr;
                return;
            }
            node->keys[node->keyCount++] = parent->keys[position];
            for (int32_t i = 0; i <= right->keyCount; ++i) {
                if (i < right->keyCount)
                    node->keys[node->keyCount + i] = right->keys[i];
                node->children[node->keyCount + i] = right->children[i];
                adopt(node, right->children[i]);
            }
            node->keyCount += right->keyCount;
            delete right;
            for (int32_t i = position; i + 1 < parent->keyCount; ++i) {
                parent->keys[i] = parent->keys[i + 1];
                parent->children[i + 1] = parent->children[i + 2];
            }
            --parent->keyCount;
            parent->keys[parent->keyCount] = nullptr;
            parent->children[parent->keyCount + 1] = nullptr;
        } else {
            Node* left = parent->children[position - 1];
            if (left->keyCount > minimum) {
                for (int32_t i = node->keyCount; i > 0; --i)
                    node->keys[i] = node->keys[i - 1];
                for (int32_t i = node->keyCount + 1; i > 0; --i)
                    node->children[i] = node->children[i - 1];
                node->keys[0] = parent->keys[position - 1];
                node->children[0] = left->children[left->keyCount];
                adopt(node, node->children[0]);
                ++node->keyCount;
                parent->keys[position - 1] = left->keys[left->keyCount - 1];
                left->children[left->keyCount] = nullptr;
                --left->keyCount;
                left->keys[left->keyCount] = nullptr;
                return;
            }
            left->keys[left->keyCount++] = parent->keys[position - 1];
            for (int32_t i = 0; i <= node->keyCount; ++i) {
                if (i < node->keyCount)
                    left->keys[left->keyCount + i] = node->keys[i];
                left->children[left->keyCount + i] = node->children[i];
                adopt(left, node->children[i]);
            }
            left->keyCount += node->keyCount;
            delete node;
            // The node was the parent's last child, so only the last key and child go.
            --parent->keyCount;
            parent->keys[parent->keyCount] = nullptr;
            parent->children[parent->keyCount + 1] = nullptr;
        }
        node = parent;
    }
    if (m_root && m_root->keyCount == 0) {
        Node* old = m_root;
        m_root = old->children[0];
        if (m_root)
            m_root->parent = nullptr;
        delete old;
    }
}

std::unique_ptr<CmTIterator<CmTBTree::Key>> CmTBTree::newIterator() const
{
    return std::make_unique<CmTBTreeIterator>(*this);
}

CmTBTreeIterator::CmTBTreeIterator(const CmTBTree& tree) : CmTIterator(&tree), m_tree(tree)
{
    first();
}

void CmTBTreeIterator::first()
{
    m_node = m_tree.m_root ? leftmostLeaf(m_tree.m_root) : nullptr;
    m_index = 0;
}

void CmTBTreeIterator::last()
{
    m_node = m_tree.m_root ? rightmostLeaf(m_tree.m_root) : nullptr;
    m_index = m_node ? m_node->keyCount - 1 : 0;
}

const CmTBTree::Key& CmTBTreeIterator::current() const
{
    return m_node ? m_node->keys[m_index] : m_tree.nullElement();
}

const CmTBTree::Key& CmTBTreeIterator::next()
{
    if (!m_node)
        return m_tree.nullElement();
    const CmTBTree::Key& key = m_node->keys[m_index];
    stepForward(m_node, m_index);
    return key;
}

const CmTBTree::Key& CmTBTreeIterator::previous()
{
    if (!m_node)
        return m_tree.nullElement();
    const CmTBTree::Key& key = m_node->keys[m_index];
    stepBackward(m_node, m_index);
    return key;
}
