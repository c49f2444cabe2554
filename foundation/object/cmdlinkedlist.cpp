#include "foundation/object/cmdlinkedlist.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmDLinkedList, 0)

CmDLinkedList::CmDLinkedList(const CmDLinkedList& other) : CmContainer(other)
{
    (void)copyFrom(other);
}

CmDLinkedList::CmDLinkedList(const CmContainer& other)
{
    (void)copyFrom(other);
}

CmDLinkedList& CmDLinkedList::operator=(const CmDLinkedList& other)
{
    (void)assign(other);
    return *this;
}

CmDLinkedList::~CmDLinkedList()
{
    removeAll();
}

bool CmDLinkedList::insertBefore(Node* successor, CmObject* object)
{
    if (!object)
        return false;
    auto node = std::make_unique<Node>();
    Node* raw = node.get();
    raw->object = object;
    Node* predecessor = successor ? successor->previous : m_last;
    std::unique_ptr<Node>& link = predecessor ? predecessor->next : m_first;
    raw->next = std::move(link);
    raw->previous = predecessor;
    link = std::move(node);
    if (successor)
        successor->previous = raw;
    else
        m_last = raw;
    ++m_size;
    retainElement(object);
    return true;
}

CmDLinkedList::Node* CmDLinkedList::nodeOf(const CmIterator& iterator) const
{
    if (iterator.container() != this)
        return nullptr;
    return static_cast<const CmDLinkedListIterator&>(iterator).m_node;
}

CmDLinkedList::Node* CmDLinkedList::nodeAt(int32_t index) const
{
    if (index < 0 || index >= m_size)
        return nullptr;
    // From the nearer end.
    if (index < m_size / 2) {
        Node* node = m_first.get();
        for (int32_t i = 0; i < index; ++i)
            node = node->next.get();
        return node;
    }
    Node* node = m_last;
    for (int32_t i = m_size - 1; i > index; --i)
        node = node->previous;
    return node;
}

CmObject* CmDLinkedList::unlink(Node* node)
{
    Node* predecessor = node->previous;
    std::unique_ptr<Node>& link = predecessor ? predecessor->next : m_first;
    std::unique_ptr<Node> taken = std::move(link);
    link = std::move(taken->next);
    if (link)
        link->previous = predecessor;
    else
        m_last = predecessor;
    --m_size;
    return taken->object;
}

bool CmDLinkedList::append(CmObject* object)
{
    return insertBefore(nullptr, object);
}

bool CmDLinkedList::prepend(CmObject* object)
{
    return insertBefore(m_first.get(), object);
}

bool CmDLinkedList::insertAt(int32_t index, CmObject* object)
{
    Node* node = nodeAt(index);
    return node ? insertBefore(node, object) : false;
}

bool CmDLinkedList::insertBeforeEqual(const CmObject* existing, CmObject* object)
{
    if (!existing || !object)
        return false;
    for (Node* node = m_first.get(); node; node = node->next.get())
        if (node->object->isEqual(existing))
            return insertBefore(node, object);
    return false;
}

bool CmDLinkedList::insertAfterEqual(const CmObject* existing, CmObject* object)
{
    if (!existing || !object)
        return false;
    for (Node* node = m_first.get(); node; node = node->next.get())
        if (node->object->isEqual(existing))
            return insertBefore(node->next.get(), object);
    return false;
}

bool CmDLinkedList::insertBeforeIterator(const CmIterator& iterator, CmObject* object)
{
    Node* node = nodeOf(iterator);
    return node ? insertBefore(node, object) : false;
}

bool CmDLinkedList::insertAfterIterator(const CmIterator& iterator, CmObject* object)
{
    Node* node = nodeOf(iterator);
    return node ? insertBefore(node->next.get(), object) : false;
}

bool CmDLinkedList::replaceAt(int32_t index, CmObject* object)
{
    Node* node = nodeAt(index);
    if (!node || !object)
        return false;
    // Storing the element already there must not release it.
    if (node->object == object)
        return true;
    CmObject* old = node->object;
    node->object = object;
    retainElement(object);
    releaseElement(old);
    return true;
}

CmObject* CmDLinkedList::popFront()
{
    return m_first ? unlink(m_first.get()) : nullptr;
}

CmObject* CmDLinkedList::popBack()
{
    return m_last ? unlink(m_last) : nullptr;
}

bool CmDLinkedList::assign(const CmContainer& other)
{
    if (&other == this)
        return true;
    removeAll();
    return copyFrom(other);
}

bool CmDLinkedList::remove(CmObject* object)
{
    if (!object)
        return false;
    for (Node* node = m_first.get(); node; node = node->next.get())
        if (node->object == object) {
            releaseElement(unlink(node));
            return true;
        }
    return false;
}

bool CmDLinkedList::removeAt(int32_t index)
{
    Node* node = nodeAt(index);
    if (!node)
        return false;
    releaseElement(unlink(node));
    return true;
}

bool CmDLinkedList::removeAtIterator(CmIterator& iterator)
{
    Node* node = nodeOf(iterator);
    if (!node)
        return false;
    // The iterator moves on first: its node is about to be freed.
    static_cast<CmDLinkedListIterator&>(iterator).m_node = node->next.get();
    releaseElement(unlink(node));
    return true;
}

void CmDLinkedList::removeAll()
{
    // The list is empty before any element is released, since a release may reach back into it.
    std::unique_ptr<Node> node = std::move(m_first);
    m_last = nullptr;
    m_size = 0;
    while (node) {
        releaseElement(node->object);
        node = std::move(node->next); // frees the nodes one by one, without recursion
    }
}

CmObject* CmDLinkedList::at(int32_t index) const
{
    Node* node = nodeAt(index);
    return node ? node->object : nullptr;
}

CmObject* CmDLinkedList::findEqual(const CmObject* object) const
{
    if (!object)
        return nullptr;
    for (Node* node = m_first.get(); node; node = node->next.get())
        if (node->object->isEqual(object))
            return node->object;
    return nullptr;
}

bool CmDLinkedList::containsEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

int32_t CmDLinkedList::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (Node* node = m_first.get(); node; node = node->next.get())
        n += node->object->isEqual(object) ? 1 : 0;
    return n;
}

int32_t CmDLinkedList::indexOfEqual(const CmObject* object) const
{
    if (!object)
        return -1;
    int32_t index = 0;
    for (Node* node = m_first.get(); node; node = node->next.get(), ++index)
        if (node->object->isEqual(object))
            return index;
    return -1;
}

bool CmDLinkedList::contains(const CmObject* object) const
{
    if (!object)
        return false;
    for (Node* node = m_first.get(); node; node = node->next.get())
        if (node->object == object)
            return true;
    return false;
}

int32_t CmDLinkedList::indexOfIterator(const CmIterator& iterator) const
{
    const Node* target = nodeOf(iterator);
    if (!target)
        return -1;
    int32_t index = 0;
    for (Node* node = m_first.get(); node; node = node->next.get(), ++index)
        if (node == target)
            return index;
    return -1;
}

std::unique_ptr<CmIterator> CmDLinkedList::newIterator() const
{
    return std::make_unique<CmDLinkedListIterator>(*this);
}

CmDLinkedListIterator::CmDLinkedListIterator(const CmDLinkedList& list)
    : CmIterator(&list), m_node(list.m_first.get())
{
}

CmObject* CmDLinkedListIterator::next()
{
    if (!m_node)
        return nullptr;
    CmObject* object = m_node->object;
    m_node = m_node->next.get();
    return object;
}

CmObject* CmDLinkedListIterator::previous()
{
    if (!m_node)
        return nullptr;
    CmObject* object = m_node->object;
    m_node = m_node->previous;
    return object;
}

void CmDLinkedListIterator::first()
{
    m_node = list().m_first.get();
}

void CmDLinkedListIterator::last()
{
    m_node = list().m_last;
}
