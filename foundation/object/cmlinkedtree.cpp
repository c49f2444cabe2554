#include "foundation/object/cmlinkedtree.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmLinkedTree, 0)

CmLinkedTree::CmLinkedTree(const CmLinkedTree& other) : CmTree(other)
{
    // Each copy owns its nodes, so neither tree can destroy a node the other still walks.
    m_ownership = other.m_ownership;
    if (!other.m_root)
        return;
    m_root = std::make_unique<Node>();
    if (!copySubtree(*other.m_root, *m_root)) {
        releaseSubtree(*m_root);
        m_root.reset();
        m_size = 0;
    }
}

CmLinkedTree::~CmLinkedTree()
{
    removeAll();
}

bool CmLinkedTree::copySubtree(const Node& from, Node& to)
{
    CmObject* element = copyForAdd(from.element, true);
    if (!element)
        return false;
    to.element = element;
    if (element == from.element)
        retainElement(element);
    ++m_size;
    for (const auto& child : from.children) {
        auto node = std::make_unique<Node>();
        node->parent = &to;
        Node& raw = *node;
        to.children.push_back(std::move(node));
        if (!copySubtree(*child, raw)) {
            to.children.pop_back();
            return false;
        }
    }
    return true;
}

void CmLinkedTree::releaseSubtree(Node& node)
{
    for (auto& child : node.children)
        releaseSubtree(*child);
    if (node.element) {
        releaseElement(node.element);
        node.element = nullptr;
        --m_size;
    }
}

CmLinkedTree::Node* CmLinkedTree::nextInPreorder(const Node* node)
{
    if (!node)
        return nullptr;
    if (!node->children.empty())
        return node->children.front().get();
    for (const Node* walk = node; walk->parent; walk = walk->parent) {
        auto& siblings = walk->parent->children;
        auto at =
            std::find_if(siblings.begin(), siblings.end(), [walk](const auto& n) { return n.get() == walk; });
        if (at != siblings.end() && at + 1 != siblings.end())
            return (at + 1)->get();
    }
    return nullptr;
}

CmLinkedTree::Node* CmLinkedTree::lastDescendant(Node* node)
{
    while (node && !node->children.empty())
        node = node->children.back().get();
    return node;
}

CmLinkedTree::Node* CmLinkedTree::previousInPreorder(const Node* node)
{
    if (!node || !node->parent)
        return nullptr;
    auto& siblings = node->parent->children;
    auto at =
        std::find_if(siblings.begin(), siblings.end(), [node](const auto& n) { return n.get() == node; });
    if (at == siblings.begin() || at == siblings.end())
        return node->parent;
    return lastDescendant((at - 1)->get());
}

CmLinkedTree::Node* CmLinkedTree::findNode(const CmObject* element) const
{
    if (!element)
        return nullptr;
    for (Node* node = m_root.get(); node; node = nextInPreorder(node))
        if (node->element == element)
            return node;
    return nullptr;
}

CmLinkedTree::Node* CmLinkedTree::nodeAt(int32_t index) const
{
    if (index < 0)
        return nullptr;
    Node* node = m_root.get();
    for (int32_t i = 0; i < index && node; ++i)
        node = nextInPreorder(node);
    return node;
}

bool CmLinkedTree::add(CmObject* element)
{
    if (!element)
        return false;
    if (!m_root)
        return addChild(element, nullptr);
    Node* last = lastDescendant(m_root.get());
    return addChild(element, last->parent ? last->parent->element : m_root->element);
}

bool CmLinkedTree::addChild(CmObject* element, CmObject* parent)
{
    if (!element)
        return false;
    Node* parentNode = findNode(parent);
    auto node = std::make_unique<Node>();
    node->element = element;
    if (parentNode) {
        node->parent = parentNode;
        parentNode->children.push_back(std::move(node));
    } else if (!m_root) {
        m_root = std::move(node);
    } else {
        return false;
    }
    ++m_size;
    retainElement(element);
    return true;
}

void CmLinkedTree::removeNode(Node* node)
{
    releaseSubtree(*node);
    if (!node->parent) {
        m_root.reset();
        m_size = 0;
        return;
    }
    auto& siblings = node->parent->children;
    siblings.erase(
        std::find_if(siblings.begin(), siblings.end(), [node](const auto& n) { return n.get() == node; }));
}

bool CmLinkedTree::remove(CmObject* element)
{
    Node* node = findNode(element);
    if (!node)
        return false;
    removeNode(node);
    return true;
}

bool CmLinkedTree::removeAt(int32_t index)
{
    Node* node = nodeAt(index);
    if (!node)
        return false;
    removeNode(node);
    return true;
}

bool CmLinkedTree::removeAtIterator(CmIterator& iterator)
{
    if (iterator.container() != this)
        return false;
    auto& walker = static_cast<CmLinkedTreeIterator&>(iterator);
    Node* node = walker.m_node;
    if (!node)
        return false;
    // The element after the removed subtree: skip the node's own descendants.
    Node* after = nextInPreorder(lastDescendant(node));
    removeNode(node);
    walker.m_node = after;
    return true;
}

void CmLinkedTree::removeAll()
{
    if (m_root)
        releaseSubtree(*m_root);
    m_root.reset();
    m_size = 0;
}

CmObject* CmLinkedTree::getRoot() const
{
    return m_root ? m_root->element : nullptr;
}

CmObject* CmLinkedTree::getParent(const CmObject* element) const
{
    Node* node = findNode(element);
    return node && node->parent ? node->parent->element : nullptr;
}

bool CmLinkedTree::collectChildren(CmContainer& target, const CmObject* element) const
{
    if (!element)
        return false;
    if (Node* node = findNode(element))
        for (const auto& child : node->children)
            (void)target.add(child->element);
    return true;
}

int32_t CmLinkedTree::getChildCount(const CmObject* element) const
{
    Node* node = findNode(element);
    return node ? static_cast<int32_t>(node->children.size()) : 0;
}

CmObject* CmLinkedTree::getChildAt(const CmObject* element, int32_t index) const
{
    Node* node = findNode(element);
    if (!node || index < 0 || index >= static_cast<int32_t>(node->children.size()))
        return nullptr;
    return node->children[static_cast<size_t>(index)]->element;
}

std::unique_ptr<CmIterator> CmLinkedTree::newIterator() const
{
    return std::make_unique<CmLinkedTreeIterator>(*this);
}

bool CmLinkedTree::writeObject(FObjectArchiveBase& archive)
{
    (void)archive;
    return false;
}

bool CmLinkedTree::readObject(FObjectArchiveBase& archive)
{
    (void)archive;
    return false;
}

bool CmLinkedTree::storeAttributes(FAttributes& attributes)
{
    (void)attributes;
    return false;
}

bool CmLinkedTree::restoreAttributes(FAttributes& attributes)
{
    (void)attributes;
    return false;
}

CmLinkedTreeIterator::CmLinkedTreeIterator(const CmLinkedTree& tree) : CmIterator(&tree)
{
    first();
}

CmObject* CmLinkedTreeIterator::next()
{
    if (!m_node)
        return nullptr;
    CmObject* element = m_node->element;
    m_node = CmLinkedTree::nextInPreorder(m_node);
    return element;
}

CmObject* CmLinkedTreeIterator::previous()
{
    if (!m_node)
        return nullptr;
    CmObject* element = m_node->element;
    m_node = CmLinkedTree::previousInPreorder(m_node);
    return element;
}

void CmLinkedTreeIterator::first()
{
    m_node = tree().m_root.get();
}

void CmLinkedTreeIterator::last()
{
    m_node = CmLinkedTree::lastDescendant(tree().m_root.get());
}
