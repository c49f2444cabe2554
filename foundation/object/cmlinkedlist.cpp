#include "foundation/object/cmlinkedlist.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmLinkedList, 0)

CmLinkedList::CmLinkedList(const CmLinkedList& other) : CmContainer(other)
{
    (void)copyFrom(other);
}

CmLinkedList::CmLinkedList(const CmContainer& other)
{
    (void)copyFrom(other);
}

CmLinkedList& CmLinkedList::operator=(const CmLinkedList& other)
{
    if (this != &other) {
        removeAll();
        (void)copyFrom(other);
    }
    return *this;
}

CmLinkedList::~CmLinkedList()
{
    removeAll();
}

bool CmLinkedList::insertAfterNode(Node* before, CmObject* object)
{
    if (!object)
        return false;
    auto node = std::make_unique<Node>();
    node->element = object;
    Node* raw = node.get();
    std::unique_ptr<Node>& link = before ? before->next : m_head;
    node->next = std::move(link);
    link = std::move(node);
    if (!raw->next)
        m_tail = raw;
    ++m_size;
    retainElement(object);
    return true;
}

CmLinkedList::Node* CmLinkedList::nodeBefore(const Node* node) const
{
    Node* before = nullptr;
    for (Node* walk = m_head.get(); walk && walk != node; walk = walk->next.get())
        before = walk;
    return before;
}

CmLinkedList::Node* CmLinkedList::nodeOf(const CmIterator& iterator) const
{
    if (iterator.container() != this)
        return nullptr;
    return static_cast<const CmLinkedListIterator&>(iterator).m_node;
}

CmLinkedList::Node* CmLinkedList::nodeAt(int32_t index) const
{
    if (index < 0 || index >= m_size)
        return nullptr;
    Node* node = m_head.get();
    for (int32_t i = 0; i < index && node; ++i)
        node = node->next.get();
    return node;
}

CmObject* CmLinkedList::unlink(Node* before, Node* node)
{
    std::unique_ptr<Node>& link = before ? before->next : m_head;
    std::unique_ptr<Node> taken = std::move(link);
    link = std::move(taken->next);
    if (m_tail == node)
        m_tail = before;
    --m_size;
    return taken->element;
}

bool CmLinkedList::append(CmObject* object)
{
    return insertAfterNode(m_tail, object);
}

bool CmLinkedList::prepend(CmObject* object)
{
    return insertAfterNode(nullptr, object);
}

bool CmLinkedList::addSorted(CmObject* object)
{
    if (!object)
        return false;
    // Tail first, so that adding in ascending order costs one comparison.
    if (!m_tail || object->compare(m_tail->element) >= 0)
        return append(object);
    if (object->compare(m_head->element) <= 0)
        return prepend(object);
    Node* before = m_head.get();
    while (before->next && object->compare(before->next->element) >= 0)
        before = before->next.get();
    return insertAfterNode(before, object);
}

bool CmLinkedList::insertAt(int32_t index, CmObject* object)
{
    if (index < 0 || index > m_size)
        return false;
    return insertAfterNode(index == 0 ? nullptr : nodeAt(index - 1), object);
}

bool CmLinkedList::insertAfterEqual(const CmObject* existing, CmObject* object)
{
    if (!existing || !object)
        return false;
    for (Node* node = m_head.get(); node; node = node->next.get())
        if (node->element->isEqual(existing))
            return insertAfterNode(node, object);
    return false;
}

bool CmLinkedList::insertBeforeEqual(const CmObject* existing, CmObject* object)
{
    if (!existing || !object)
        return false;
    Node* before = nullptr;
    for (Node* node = m_head.get(); node; before = node, node = node->next.get())
        if (node->element->isEqual(existing))
            return insertAfterNode(before, object);
    return false;
}

bool CmLinkedList::insertAfterIterator(const CmIterator& iterator, CmObject* object)
{
    Node* node = nodeOf(iterator);
    return node ? insertAfterNode(node, object) : false;
}

bool CmLinkedList::insertBeforeIterator(const CmIterator& iterator, CmObject* object)
{
    Node* node = nodeOf(iterator);
    return node ? insertAfterNode(nodeBefore(node), object) : false;
}

bool CmLinkedList::setAt(int32_t index, CmObject* object)
{
    Node* node = nodeAt(index);
    if (!node || !object)
        return false;
    // Storing the element already there must not release it.
    if (node->element == object)
        return true;
    CmObject* old = node->element;
    node->element = object;
    retainElement(object);
    releaseElement(old);
    return true;
}

bool CmLinkedList::remove(CmObject* object)
{
    if (!object)
        return false;
    Node* before = nullptr;
    for (Node* node = m_head.get(); node; before = node, node = node->next.get())
        if (node->element == object) {
            releaseElement(unlink(before, node));
            return true;
        }
    return false;
}

bool CmLinkedList::removeAt(int32_t index)
{
    Node* node = nodeAt(index);
    if (!node)
        return false;
    releaseElement(unlink(nodeBefore(node), node));
    return true;
}

bool CmLinkedList::removeAtIterator(CmIterator& iterator)
{
    Node* node = nodeOf(iterator);
    if (!node)
        return false;
    // The iterator moves on first: its node is about to be freed.
    auto& walker = static_cast<CmLinkedListIterator&>(iterator);
    walker.m_node = node->next.get();
    releaseElement(unlink(nodeBefore(node), node));
    return true;
}

CmObject* CmLinkedList::removeFirst()
{
    return m_head ? unlink(nullptr, m_head.get()) : nullptr;
}

CmObject* CmLinkedList::removeLast()
{
    return m_tail ? unlink(nodeBefore(m_tail), m_tail) : nullptr;
}

void CmLinkedList::removeAll()
{
    // The list is empty before any element is released, since a release may reach back into it.
    std::unique_ptr<Node> node = std::move(m_head);
    m_tail = nullptr;
    m_size = 0;
    while (node) {
        releaseElement(node->element);
        node = std::move(node->next); // frees the nodes one by one, without recursion
    }
}

CmObject* CmLinkedList::at(int32_t index) const
{
    Node* node = nodeAt(index);
    return node ? node->element : nullptr;
}

CmObject* CmLinkedList::findEqual(const CmObject* object) const
{
    if (!object)
        return nullptr;
    for (Node* node = m_head.get(); node; node = node->next.get())
        if (node->element->isEqual(object))
            return node->element;
    return nullptr;
}

bool CmLinkedList::containsEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

int32_t CmLinkedList::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (Node* node = m_head.get(); node; node = node->next.get())
        n += node->element->isEqual(object) ? 1 : 0;
    return n;
}

int32_t CmLinkedList::indexOfEqual(const CmObject* object) const
{
    if (!object)
        return -1;
    int32_t index = 0;
    for (Node* node = m_head.get(); node; node = node->next.get(), ++index)
        if (node->element->isEqual(object))
            return index;
    return -1;
}

bool CmLinkedList::contains(const CmObject* object) const
{
    if (!object)
        return false;
    for (Node* node = m_head.get(); node; node = node->next.get())
        if (node->element == object)
            return true;
    return false;
}

int32_t CmLinkedList::indexOfIterator(const CmIterator& iterator) const
{
    Node* target = nodeOf(iterator);
    if (!target)
        return -1;
    int32_t index = 0;
    for (Node* node = m_head.get(); node; node = node->next.get(), ++index)
        if (node == target)
            return index;
    return -1;
}

std::unique_ptr<CmIterator> CmLinkedList::newIterator() const
{
    return std::make_unique<CmLinkedListIterator>(*this);
}

CmObject* CmLinkedList::first() const
{
    return m_head ? m_head->element : nullptr;
}

CmObject* CmLinkedList::last() const
{
    return m_tail ? m_tail->element : nullptr;
}

CmLinkedListIterator::CmLinkedListIterator(const CmLinkedList& list)
    : CmIterator(&list), m_node(list.m_head.get())
{
}

const CmLinkedList& CmLinkedListIterator::list() const
{
    return *static_cast<const CmLinkedList*>(m_container);
}

CmObject* CmLinkedListIterator::next()
{
    if (!m_node)
        return nullptr;
    CmObject* element = m_node->element;
    m_node = m_node->next.get();
    return element;
}

CmObject* CmLinkedListIterator::previous()
{
    if (!m_node)
        return nullptr;
    CmObject* element = m_node->element;
    m_node = list().nodeBefore(m_node);
    return element;
}

CmObject* CmLinkedListIterator::current() const
{
    return m_node ? m_node->element : nullptr;
}

void CmLinkedListIterator::first()
{
    m_node = list().m_head.get();
}

void CmLinkedListIterator::last()
{
    m_node = list().m_tail;
}
