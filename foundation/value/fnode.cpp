#include "foundation/value/fnode.h"

#include <cstring>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmarray.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/fnodeid.h"

CM_REGISTER_CLASS(FNode, 0)
CM_REGISTER_PERSISTENT(FNode)

namespace {

constexpr int32_t kChildSlots = 5;
constexpr int32_t kLastCounter = 99999998;
constexpr const char* kNameKey = "IDString";
constexpr const char* kChildrenKey = "Children";

bool sameName(const FString& a, const char* b)
{
    return a.compare(b, Orvantide::kCompareByDefault) == 0;
}

} // namespace

FNode::FNode(const char* name, FNode* parent) : m_parent(parent)
{
    (void)setUniqueName(name);
}

FNode::FNode(const FNode& other) : CmObject(other), m_name(other.m_name)
{
    for (int32_t i = 0; i < other.countChildren(); ++i) {
        CmObject* copy = other.getChild(i)->clone();
        auto* node = castTo<FNode>(copy);
        if (!node || !addChild(node)) {
            if (copy)
                copy->releaseReference();
        }
    }
}

FNode::~FNode()
{
    removeAllChildren();
    if (m_children)
        m_children->releaseReference();
}

CmArray& FNode::children()
{
    if (!m_children)
        m_children = new CmArray(kChildSlots, kChildSlots);
    return *m_children;
}

bool FNode::hasSameName(const FNode* node) const
{
    return node && sameName(m_name, node->m_name.getText());
}

bool FNode::siblingHasName(const FString& name, const FNode** holder) const
{
    *holder = nullptr;
    for (int32_t i = 0; i < m_parent->countChildren(); ++i) {
        const FNode* sibling = m_parent->getChild(i);
        if (sibling && sameName(sibling->m_name, name.getText())) {
            *holder = sibling;
            return true;
        }
    }
    return false;
}

bool FNode::setUniqueName(const char* text)
{
    if (!text) {
        m_name.assign("");
        return true;
    }
    if (!m_parent) {
        if (!*text)
            return false;
        m_name.assign(text);
        return true;
    }
    const FString wanted(text);
    const FNode* holder = nullptr;
    if (!siblingHasName(wanted, &holder) || holder == this) {
        m_name = wanted;
        return true;
    }
    FString candidate;
    for (int32_t counter = 2; counter <= kLastCounter; ++counter) {
        candidate.assignString(wanted).append(" ").append(std::to_string(counter).c_str());
        if (!siblingHasName(candidate, &holder)) {
            m_name = candidate;
            return true;
        }
        // This node already carries a numbered form of the name: it is unique as it is.
        if (holder == this)
            return false;
    }
    return false;
}

bool FNode::getPath(FString& path, const FNode* stop) const
{
    if (!m_parent || this == stop) {
        path.assign("");
        return true;
    }
    (void)m_parent->getPath(path, stop);
    if (!path.isEmpty())
        path.append("\\");
    path.appendString(m_name);
    return true;
}

FNode* FNode::findChild(const char* name) const
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < countChildren(); ++i) {
        FNode* child = getChild(i);
        if (child && sameName(child->m_name, name))
            return child;
    }
    const char* key = findKey(name);
    if (!key)
        return nullptr;
    for (int32_t i = 0; i < countChildren(); ++i) {
        FNode* child = getChild(i);
        if (child && sameName(child->m_name, key))
            return child;
    }
    return nullptr;
}

int32_t FNode::countChildren() const
{
    return m_children ? m_children->count() : 0;
}

FNode* FNode::getChild(int32_t index) const
{
    return m_children ? static_cast<FNode*>(m_children->at(index)) : nullptr;
}

bool FNode::acceptsChild(const FNode* node) const
{
    if (!node || node == this || isNodeBelow(node, this))
        return false;
    // A node still held by another parent would end up in two child lists.
    const FNode* holder = node->m_parent;
    return !holder || holder == this || holder->indexOfChild(node) < 0;
}

bool FNode::addChild(FNode* node)
{
    if (node && indexOfChild(node) >= 0)
        return true;
    return insertChild(node, -1);
}

bool FNode::insertChild(FNode* node, int32_t index)
{
    if (!acceptsChild(node) || indexOfChild(node) >= 0)
        return false;
    CmArray& list = children();
    if (index < 0 || index > list.count())
        index = list.count();
    node->m_parent = this;
    (void)node->setUniqueName(node->m_name.getText());
    if (!list.insertAt(index, node)) {
        node->m_parent = nullptr;
        return false;
    }
    return true;
}

bool FNode::removeChild(FNode* node)
{
    const int32_t index = indexOfChild(node);
    if (index < 0)
        return false;
    (void)m_children->removeAt(index);
    node->m_parent = nullptr;
    return true;
}

int32_t FNode::indexOfChild(const FNode* node) const
{
    if (!node || !m_children)
        return -1;
    return m_children->indexOf(node);
}

void FNode::removeAllChildren()
{
    for (int32_t i = countChildren() - 1; i >= 0; --i) {
        FNode* child = getChild(i);
        (void)m_children->removeAt(i);
        if (child) {
            if (child->m_parent == this)
                child->m_parent = nullptr;
            child->releaseReference();
        }
    }
}

int32_t FNode::indexInParent() const
{
    return m_parent ? m_parent->indexOfChild(this) : -1;
}

FNode* FNode::findByPath(const char* path, bool selfForEmpty) const
{
    if (!path || !*path)
        return selfForEmpty ? const_cast<FNode*>(this) : nullptr;
    const char* separator = std::strchr(path, '\\');
    if (!separator)
        return findChild(path);
    const FString head(path, static_cast<int32_t>(separator - path));
    FNode* child = findChild(head.getText());
    return child ? child->findByPath(separator + 1, false) : nullptr;
}

void FNode::collectNodes(CmContainer& container, bool recursive, bool includeSelf) const
{
    if (includeSelf)
        (void)container.add(const_cast<FNode*>(this));
    for (int32_t i = 0; i < countChildren(); ++i) {
        FNode* child = getChild(i);
        if (recursive)
            child->collectNodes(container, true, false);
        (void)container.add(child);
    }
}

int32_t FNode::countLeaves() const
{
    if (!m_children)
        return 1;
    int32_t leaves = 0;
    for (int32_t i = 0; i < m_children->count(); ++i) {
        CmObject* child = m_children->at(i);
        if (child && child->isA(FNode::kClassName))
            leaves += static_cast<FNode*>(child)->countLeaves();
    }
    return leaves;
}

bool FNode::makeChildNamesUnique()
{
    bool unique = true;
    for (int32_t i = 0; i < countChildren(); ++i) {
        for (int32_t j = i + 1; j < countChildren(); ++j) {
            FNode* first = getChild(i);
            FNode* second = getChild(j);
            if (!first->hasSameName(second))
                continue;
            FString stem(second->m_name);
            stem.trimToLetters(true);
            (void)second->setUniqueName(stem.getText());
            unique = false;
        }
    }
    return unique;
}

bool FNode::storeAttributes(FAttributes& attributes)
{
    attributes.setString(kNameKey, m_name);
    for (int32_t i = 0; i < countChildren(); ++i) {
        if (!attributes.addListObject(kChildrenKey, Orvantide::IPtr<CmObject>::share(getChild(i))))
            return false;
    }
    return true;
}

bool FNode::restoreAttributes(FAttributes& attributes)
{
    (void)attributes.rewindList(kChildrenKey);
    const int32_t count = attributes.getListCount(kChildrenKey);
    for (int32_t i = 0; i < count; ++i) {
        Orvantide::IPtr<FNode> child = castTo<FNode>(attributes.getNextListObject(kChildrenKey));
        if (!child)
            continue;
        // Attributes stored from a live tree hand out that tree's nodes: take copies of them.
        if (child->m_parent && child->m_parent->indexOfChild(child.get()) >= 0) {
            child = castTo<FNode>(Orvantide::IPtr<CmObject>::adopt(child->clone()));
            if (!child)
                continue;
        }
        if (addChild(child.get()))
            (void)child.take();
    }
    FString name;
    if (attributes.getString(kNameKey, name))
        (void)setUniqueName(name.getText());
    return true;
}

bool isNodeBelow(const FNode* ancestor, const FNode* node)
{
    if (!ancestor || !node)
        return false;
    for (const FNode* up = node->getParent(); up; up = up->getParent())
        if (up == ancestor)
            return true;
    return false;
}

bool readNodeIDPath(FNodeID& nodeID, FString& path, bool takeFirst)
{
    nodeID.rewind();
    uint32_t tag = 0;
    if (!nodeID.readUInt32(tag))
        return false;
    if (tag == FNodeID::kReversedTag)
        nodeID.setSwap(nodeID.getSwap() ? 0 : 1);
    else if (tag != FNodeID::kTag)
        return false;
    FString name;
    if (!name.readFromStream(nodeID))
        return true;
    if (takeFirst)
        path = name;
    while (nodeID.readUInt32(tag) && tag == FNodeID::kTag) {
        if (!name.readFromStream(nodeID))
            break;
        if (path.isEmpty())
            path = name;
        else
            path.append("\\").appendString(name);
    }
    return true;
}
