#include "foundation/object/cmbtree.h"

#include <utility>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmBTree, 0)

int32_t CmBTree::Node::indexInParent() const
{
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return static_cast<int32_t>(i);
    return -1;
}

CmBTree::CmBTree(int32_t order) : m_order(order < kMinOrder ? kMinOrder : order) {}

CmBTree::CmBTree(const CmBTree& other) : CmContainer(other), m_order(other.m_order)
{
    (void)copyFrom(other);
}

CmBTree::CmBTree(const CmContainer& other) : m_order(kMinOrder)
{
    (void)copyFrom(other);
}

CmBTree::~CmBTree()
{
    removeAll();
}

void CmBTree::assign(const CmBTree& other)
{
    if (this == &other)
        return;
    removeAll();
    m_order = other.m_order;
    (void)copyFrom(other);
}

// Upper bound: after every key the object does not compare below, so equal keys stay first.
int32_t CmBTree::insertPosition(const Node& node, const CmObject* object)
{
    int32_t low = 0;
    int32_t high = node.count();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (object->compare(node.keys[static_cast<size_t>(middle)]) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

int32_t CmBTree::equalPosition(const Node& node, const CmObject* object)
{
    int32_t low = 0;
    int32_t high = node.count();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (object->compare(node.keys[static_cast<size_t>(middle)]) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    if (low < node.count() && object->compare(node.keys[static_cast<size_t>(low)]) == 0)
        return low;
    return -1;
}

CmBTree::Node* CmBTree::leftmostLeaf(Node* node)
{
    while (node && !node->isLeaf())
        node = node->children.front().get();
    return node;
}

CmBTree::Node* CmBTree::rightmostLeaf(Node* node)
{
    while (node && !node->isLeaf())
        node = node->children.back().get();
    return node;
}

bool CmBTree::add(CmObject* object)
{
    if (!object)
        return false;
    if (!m_root) {
        m_root = std::make_unique<Node>();
        m_root->keys.reserve(static_cast<size_t>(m_order));
        m_root->keys.push_back(object);
    } else {
        Node* node = m_root.get();
        while (!node->isLeaf())
            node = node->children[static_cast<size_t>(insertPosition(*node, object))].get();
        node->keys.insert(node->keys.begin() + insertPosition(*node, object), object);
        if (node->count() >= m_order)
            split(node);
    }
    ++m_size;
    retainElement(object);
    return true;
}

void CmBTree::split(Node* node)
{
    while (node && node->count() >= m_order) {
        const size_t middle = static_cast<size_t>(node->count() / 2);
        CmObject* median = node->keys[middle];
        auto right = std::make_unique<Node>();
        right->keys.reserve(static_cast<size_t>(m_order));
        right->keys.assign(node->keys.begin() + static_cast<std::ptrdiff_t>(middle) + 1, node->keys.end());
        node->keys.resize(middle);
        if (!node->isLeaf()) {
            right->children.reserve(static_cast<size_t>(m_order) + 1);
            for (size_t i = middle + 1; i < node->children.size(); ++i) {
                node->children[i]->parent = right.get();
                right->children.push_back(std::move(node->children[i]));
            }
            node->children.resize(middle + 1);
        }
        Node* parent = node->parent;
        if (!parent) {
            auto root = std::make_unique<Node>();
            root->keys.reserve(static_cast<size_t>(m_order));
            root->children.reserve(static_cast<size_t>(m_order) + 1);
            root->keys.push_back(median);
            m_root->parent = root.get();
            right->parent = root.get();
            root->children.push_back(std::move(m_root));
            root->children.push_back(std::move(right));
            m_root = std::move(root);
            return;
        }
        // Beside the node it came from: among equal keys an insert position could land elsewhere.
        const int32_t at = node->indexInParent();
        right->parent = parent;
        parent->keys.insert(parent->keys.begin() + at, median);
        parent->children.insert(parent->children.begin() + at + 1, std::move(right));
        node = parent;
    }
}

CmBTree::Node* CmBTree::findEqualNode(const CmObject* object, int32_t& position) const
{
    position = -1;
    Node* node = m_root.get();
    while (node) {
        position = equalPosition(*node, object);
        if (position >= 0)
            return node;
        if (node->isLeaf())
            return nullptr;
        node = node->children[static_cast<size_t>(insertPosition(*node, object))].get();
    }
    return nullptr;
}

// Equal keys may spread over several children, so every child between them is searched.
CmBTree::Node* CmBTree::findIdenticalNode(Node* node, const CmObject* object, int32_t& position) const
{
    if (!node)
        return nullptr;
    int32_t first = equalPosition(*node, object);
    const int32_t after = insertPosition(*node, object);
    if (first < 0)
        first = after;
    for (int32_t i = first; i < after; ++i) {
        if (node->keys[static_cast<size_t>(i)] == object) {
            position = i;
            return node;
        }
    }
    if (node->isLeaf())
        return nullptr;
    for (int32_t i = first; i <= after; ++i)
        if (Node* found = findIdenticalNode(node->children[static_cast<size_t>(i)].get(), object, position))
            return found;
    return nullptr;
}

void CmBTree::removeFromNode(Node* node, int32_t position)
{
    releaseElement(node->keys[static_cast<size_t>(position)]);
    --m_size;
    if (!node->isLeaf()) {
        Node* leaf = leftmostLeaf(node->children[static_cast<size_t>(position) + 1].get());
        node->keys[static_cast<size_t>(position)] = leaf->keys.front();
        node = leaf;
        position = 0;
    }
    node->keys.erase(node->keys.begin() + position);
    rebalance(node);
}

void CmBTree::rebalance(Node* node)
{
    const int32_t least = minKeys();
    while (node != m_root.get() && node->count() < least) {
        Node* parent = node->parent;
        const int32_t j = node->indexInParent();
        const size_t uj = static_cast<size_t>(j);
        if (uj + 1 < parent->children.size()) {
            Node* sibling = parent->children[uj + 1].get();
            if (sibling->count() > least) {
                node->keys.push_back(parent->keys[uj]);
                if (!sibling->isLeaf()) {
                    sibling->children.front()->parent = node;
                    node->children.push_back(std::move(sibling->children.front()));
                    sibling->children.erase(sibling->children.begin());
                }
                parent->keys[uj] = sibling->keys.front();
                sibling->keys.erase(sibling->keys.begin());
                return;
            }
            node->keys.push_back(parent->keys[uj]);
            node->keys.insert(node->keys.end(), sibling->keys.begin(), sibling->keys.end());
            for (auto& child : sibling->children) {
                child->parent = node;
                node->children.push_back(std::move(child));
            }
            parent->keys.erase(parent->keys.begin() + j);
            parent->children.erase(parent->children.begin() + j + 1);
        } else {
            Node* sibling = parent->children[uj - 1].get();
            if (sibling->count() > least) {
                node->keys.insert(node->keys.begin(), parent->keys[uj - 1]);
                if (!sibling->isLeaf()) {
                    sibling->children.back()->parent = node;
                    node->children.insert(node->children.begin(), std::move(sibling->children.back()));
                    sibling->children.pop_back();
                }
                parent->keys[uj - 1] = sibling->keys.back();
                sibling->keys.pop_back();
                return;
            }
            sibling->keys.push_back(parent->keys[uj - 1]);
            sibling->keys.insert(sibling->keys.end(), node->keys.begin(), node->keys.end());
            for (auto& child : node->children) {
                child->parent = sibling;
                sibling->children.push_back(std::move(child));
            }
            parent->keys.erase(parent->keys.begin() + j - 1);
            parent->children.erase(parent->children.begin() + j); // frees the node
        }
        node = parent;
    }
    if (m_root && m_root->count() == 0) {
        if (m_root->isLeaf()) {
            m_root.reset();
        } else {
            std::unique_ptr<Node> child = std::move(m_root->children.front());
            child->parent = nullptr;
            m_root = std::move(child);
        }
    }
}

bool CmBTree::remove(CmObject* object)
{
    if (!object)
        return false;
    int32_t position = -1;
    Node* node = findEqualNode(object, position);
    if (!node)
        return false;
    removeFromNode(node, position);
    return true;
}

bool CmBTree::removeAt(int32_t index)
{
    CmObject* element = at(index);
    if (!element)
        return false;
    int32_t position = -1;
    Node* node = findIdenticalNode(m_root.get(), element, position);
    if (!node)
        return false;
    removeFromNode(node, position);
    return true;
}

bool CmBTree::removeAtIterator(CmIterator& iterator)
{
    if (iterator.container() != this || iterator.isDone())
        return false;
    auto& walker = static_cast<CmBTreeIterator&>(iterator);
    const int32_t index = walker.rank();
    if (index < 0)
        return false;
    removeFromNode(walker.m_node, walker.m_position);
    walker.moveTo(index);
    return true;
}

void CmBTree::removeAll()
{
    if (m_root) {
        std::unique_ptr<Node> root = std::move(m_root);
        // Depth first, releasing every element once.
        std::vector<Node*> pending{root.get()};
        while (!pending.empty()) {
            Node* node = pending.back();
            pending.pop_back();
            for (CmObject* key : node->keys)
                releaseElement(key);
            for (auto& child : node->children)
                pending.push_back(child.get());
        }
    }
    m_size = 0;
}

CmObject* CmBTree::at(int32_t index) const
{
    if (index < 0 || index >= m_size)
        return nullptr;
    CmBTreeIterator walker(*this);
    walker.moveTo(index);
    return walker.current();
}

CmObject* CmBTree::findEqual(const CmObject* object) const
{
    if (!object)
        return nullptr;
    int32_t position = -1;
    Node* node = findEqualNode(object, position);
    return node ? node->keys[static_cast<size_t>(position)] : nullptr;
}

bool CmBTree::containsEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

int32_t CmBTree::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t equal = 0;
    CmBTreeIterator walker(*this);
    while (!walker.isDone())
        if (object->compare(walker.next()) == 0)
            ++equal;
    return equal;
}

bool CmBTree::contains(const CmObject* object) const
{
    int32_t position = -1;
    return object && findIdenticalNode(m_root.get(), object, position) != nullptr;
}

std::unique_ptr<CmIterator> CmBTree::newIterator() const
{
    return std::make_unique<CmBTreeIterator>(*this);
}

int32_t CmBTree::depth() const
{
    int32_t levels = 0;
    for (const Node* node = m_root.get(); node; node = node->isLeaf() ? nullptr : node->children.front().get())
        ++levels;
    return levels;
}

bool CmBTree::checkNode(const Node* node, const Node* parent, int32_t level, int32_t& leafLevel,
                        const CmObject* low, const CmObject* high) const
{
    if (node->parent != parent || node->count() > m_order - 1 || node->count() < 1)
        return false;
    if (parent && node->count() < minKeys())
        return false;
    for (int32_t i = 0; i < node->count(); ++i) {
        const CmObject* key = node->keys[static_cast<size_t>(i)];
        if (!key || (low && key->compare(low) < 0) || (high && key->compare(high) > 0))
            return false;
        if (i > 0 && node->keys[static_cast<size_t>(i) - 1]->compare(key) > 0)
            return false;
    }
    if (node->isLeaf()) {
        if (leafLevel < 0)
            leafLevel = level;
        return leafLevel == level;
    }
    if (node->children.size() != node->keys.size() + 1)
        return false;
    for (size_t i = 0; i < node->children.size(); ++i) {
        const CmObject* childLow = i == 0 ? low : node->keys[i - 1];
        const CmObject* childHigh = i == node->keys.size() ? high : node->keys[i];
        if (!node->children[i] || !checkNode(node->children[i].get(), node, level + 1, leafLevel, childLow, childHigh))
            return false;
    }
    return true;
}

bool CmBTree::isConsistent() const
{
    if (!m_root)
        return m_size == 0;
    int32_t leafLevel = -1;
    if (!checkNode(m_root.get(), nullptr, 0, leafLevel, nullptr, nullptr))
        return false;
    int32_t walked = 0;
    CmBTreeIterator walker(*this);
    while (!walker.isDone()) {
        (void)walker.next();
        ++walked;
    }
    return walked == m_size;
}

CmBTreeIterator::CmBTreeIterator(const CmBTree& tree) : CmIterator(&tree)
{
    first();
}

void CmBTreeIterator::first()
{
    m_node = CmBTree::leftmostLeaf(tree().m_root.get());
    m_position = 0;
}

void CmBTreeIterator::last()
{
    m_node = CmBTree::rightmostLeaf(tree().m_root.get());
    m_position = m_node ? m_node->count() - 1 : 0;
}

CmObject* CmBTreeIterator::current() const
{
    return m_node ? m_node->keys[static_cast<size_t>(m_position)] : nullptr;
}

CmObject* CmBTreeIterator::next()
{
    if (!m_node)
        return nullptr;
    CmObject* element = current();
    if (!m_node->isLeaf()) {
        m_node = CmBTree::leftmostLeaf(m_node->children[static_cast<size_t>(m_position) + 1].get());
        m_position = 0;
        return element;
    }
    if (m_position + 1 < m_node->count()) {
        ++m_position;
        return element;
    }
    while (m_node->parent) {
        const int32_t j = m_node->indexInParent();
        m_node = m_node->parent;
        if (j < m_node->count()) {
            m_position = j;
            return element;
        }
    }
    m_node = nullptr;
    return element;
}

CmObject* CmBTreeIterator::previous()
{
    if (!m_node)
        return nullptr;
    CmObject* element = current();
    if (!m_node->isLeaf()) {
        m_node = CmBTree::rightmostLeaf(m_node->children[static_cast<size_t>(m_position)].get());
        m_position = m_node->count() - 1;
        return element;
    }
    if (m_position > 0) {
        --m_position;
        return element;
    }
    while (m_node->parent) {
        const int32_t j = m_node->indexInParent();
        m_node = m_node->parent;
        if (j >= 1) {
            m_position = j - 1;
            return element;
        }
    }
    m_node = nullptr;
    return element;
}

void CmBTreeIterator::moveTo(int32_t index)
{
    first();
    for (int32_t i = 0; i < index && m_node; ++i)
        (void)next();
}

int32_t CmBTreeIterator::rank() const
{
    if (!m_node)
        return -1;
    CmBTreeIterator walker(tree());
    int32_t index = 0;
    while (!walker.isDone()) {
        if (walker.m_node == m_node && walker.m_position == m_position)
            return index;
        (void)walker.next();
        ++index;
    }
    return -1;
}
