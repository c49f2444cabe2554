#include "foundation/object/cmidlinkedlist.h"

#include <utility>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmIDLinkedList, 0)

CmIDLinkedList::CmIDLinkedList(const CmIDLinkedList& other) : CmContainer(other)
{
    (void)copyFrom(other);
}

CmIDLinkedList::CmIDLinkedList(const CmContainer& other)
{
    (void)copyFrom(other);
}

CmIDLinkedList& CmIDLinkedList::operator=(const CmIDLinkedList& other)
{
    if (this != &other) {
        removeAll();
        (void)copyFrom(other);
    }
    return *this;
}

CmIDLinkedList::~CmIDLinkedList()
{
    removeAll();
}

void CmIDLinkedList::linkBetween(CmIDLink* link, CmIDLink* before, CmIDLink* after)
{
    link->m_previous = before;
    link->m_next = after;
    link->m_list = this;
    (before ? before->m_next : m_head) = link;
    (after ? after->m_previous : m_tail) = link;
    ++m_size;
    retainElement(link);
}

void CmIDLinkedList::unlink(CmIDLink* link)
{
    (link->m_previous ? link->m_previous->m_next : m_head) = link->m_next;
    (link->m_next ? link->m_next->m_previous : m_tail) = link->m_previous;
    link->m_list = nullptr;
    --m_size;
}

void CmIDLinkedList::forget(CmIDLink* link)
{
    unlink(link);
}

void CmIDLinkedList::adoptLinks()
{
    for (CmIDLink* link = m_head; link; link = link->m_next)
        link->m_list = this;
}

CmIDLink* CmIDLinkedList::linkOf(const CmIterator& iterator) const
{
    if (iterator.container() != this)
        return nullptr;
    CmIDLink* link = static_cast<const CmIDLinkedListIterator&>(iterator).m_link;
    return isMember(link) ? link : nullptr;
}

bool CmIDLinkedList::add(CmObject* object)
{
    return appendLink(castTo<CmIDLink>(object));
}

bool CmIDLinkedList::appendLink(CmIDLink* link)
{
    if (!canInsert(link))
        return false;
    linkBetween(link, m_tail, nullptr);
    return true;
}

bool CmIDLinkedList::prependLink(CmIDLink* link)
{
    if (!canInsert(link))
        return false;
    linkBetween(link, nullptr, m_head);
    return true;
}

bool CmIDLinkedList::addSorted(CmIDLink* link)
{
    if (!canInsert(link))
        return false;
    if (!m_tail || link->compare(m_tail) >= 0)
        return appendLink(link);
    if (link->compare(m_head) <= 0)
        return prependLink(link);
    CmIDLink* after = m_head->m_next;
    while (after && link->compare(after) >= 0)
        after = after->m_next;
    linkBetween(link, after ? after->m_previous : m_tail, after);
    return true;
}

bool CmIDLinkedList::insertAt(int32_t index, CmIDLink* link)
{
    if (index < 0 || index > m_size || !canInsert(link))
        return false;
    if (index == m_size)
        return appendLink(link);
    CmIDLink* after = linkAt(index);
    linkBetween(link, after->m_previous, after);
    return true;
}

bool CmIDLinkedList::insertAfter(CmIDLink* link, CmIDLink* newLink)
{
    if (!isMember(link) || !canInsert(newLink))
        return false;
    linkBetween(newLink, link, link->m_next);
    return true;
}

bool CmIDLinkedList::insertBefore(CmIDLink* link, CmIDLink* newLink)
{
    if (!isMember(link) || !canInsert(newLink))
        return false;
    linkBetween(newLink, link->m_previous, link);
    return true;
}

bool CmIDLinkedList::insertAfterIterator(const CmIterator& iterator, CmIDLink* newLink)
{
    return insertAfter(linkOf(iterator), newLink);
}

bool CmIDLinkedList::insertBeforeIterator(const CmIterator& iterator, CmIDLink* newLink)
{
    return insertBefore(linkOf(iterator), newLink);
}

bool CmIDLinkedList::replaceAt(int32_t index, CmIDLink* link)
{
    CmIDLink* old = linkAt(index);
    if (!old || !link)
        return false;
    if (link == old)
        return true;
    if (!canInsert(link))
        return false;
    CmIDLink* before = old->m_previous;
    CmIDLink* after = old->m_next;
    unlink(old);
    old->m_previous = nullptr;
    old->m_next = nullptr;
    linkBetween(link, before, after);
    releaseElement(old);
    return true;
}

bool CmIDLinkedList::removeLink(CmIDLink* link)
{
    if (!isMember(link))
        return false;
    unlink(link);
    link->m_previous = nullptr;
    link->m_next = nullptr;
    releaseElement(link);
    return true;
}

bool CmIDLinkedList::remove(CmObject* object)
{
    CmIDLink* link = castTo<CmIDLink>(object);
    return containsEqual(link) && removeLink(link);
}

bool CmIDLinkedList::removeAt(int32_t index)
{
    return removeLink(linkAt(index));
}

bool CmIDLinkedList::removeAtIterator(CmIterator& iterator)
{
    CmIDLink* link = linkOf(iterator);
    if (!link)
        return false;
    // The iterator moves on first: the link may be destroyed by its release.
    static_cast<CmIDLinkedListIterator&>(iterator).m_link = link->m_next;
    return removeLink(link);
}

bool CmIDLinkedList::removeEqual(CmIDLink* link)
{
    return remove(link);
}

CmIDLink* CmIDLinkedList::removeFirst()
{
    // The taken link keeps its own pointers; only the list forgets it.
    CmIDLink* link = m_head;
    if (link)
        unlink(link);
    return link;
}

CmIDLink* CmIDLinkedList::removeLast()
{
    CmIDLink* link = m_tail;
    if (link)
        unlink(link);
    return link;
}

void CmIDLinkedList::removeAll()
{
    // The list is empty before any link is released, since a release may reach back into it.
    CmIDLink* link = m_head;
    m_head = nullptr;
    m_tail = nullptr;
    m_size = 0;
    while (link) {
        CmIDLink* next = link->m_next;
        link->m_list = nullptr;
        releaseElement(link);
        link = next;
    }
}

void CmIDLinkedList::moveFrom(CmIDLinkedList& other)
{
    if (&other == this)
        return;
    removeAll();
    m_ownership = other.m_ownership;
    m_head = std::exchange(other.m_head, nullptr);
    m_tail = std::exchange(other.m_tail, nullptr);
    m_size = std::exchange(other.m_size, 0);
    adoptLinks();
}

void CmIDLinkedList::swap(CmIDLinkedList& other)
{
    if (&other == this)
        return;
    std::swap(m_head, other.m_head);
    std::swap(m_tail, other.m_tail);
    std::swap(m_size, other.m_size);
    std::swap(m_ownership, other.m_ownership);
    adoptLinks();
    other.adoptLinks();
}

bool CmIDLinkedList::spliceFrom(CmIDLinkedList& other, bool atEnd)
{
    if (&other == this)
        return false;
    if (!other.m_head)
        return true;
    if (!m_head) {
        const uint16_t keptMode = other.m_ownership;
        moveFrom(other);
        other.m_ownership = keptMode;
        return true;
    }
    // Links held under another mode would be released wrongly here.
    if (m_ownership != other.m_ownership)
        return false;
    for (CmIDLink* link = other.m_head; link; link = link->m_next)
        link->m_list = this;
    if (atEnd) {
        m_tail->m_next = other.m_head;
        other.m_head->m_previous = m_tail;
        m_tail = other.m_tail;
    } else {
        other.m_tail->m_next = m_head;
        m_head->m_previous = other.m_tail;
        m_head = other.m_head;
    }
    m_size += other.m_size;
    other.m_head = nullptr;
    other.m_tail = nullptr;
    other.m_size = 0;
    return true;
}

bool CmIDLinkedList::appendList(CmIDLinkedList& other)
{
    return spliceFrom(other, true);
}

bool CmIDLinkedList::prependList(CmIDLinkedList& other)
{
    return spliceFrom(other, false);
}

CmObject* CmIDLinkedList::at(int32_t index) const
{
    return linkAt(index);
}

CmIDLink* CmIDLinkedList::linkAt(int32_t index) const
{
    if (index < 0 || index >= m_size)
        return nullptr;
    CmIDLink* link = m_head;
    for (int32_t i = 0; i < index && link; ++i)
        link = link->m_next;
    return link;
}

CmObject* CmIDLinkedList::findEqual(const CmObject* object) const
{
    if (!object)
        return nullptr;
    for (CmIDLink* link = m_head; link; link = link->m_next)
        if (link->isEqual(object))
            return link;
    return nullptr;
}

bool CmIDLinkedList::containsEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

int32_t CmIDLinkedList::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (CmIDLink* link = m_head; link; link = link->m_next)
        n += link->isEqual(object) ? 1 : 0;
    return n;
}

bool CmIDLinkedList::contains(const CmObject* object) const
{
    return object && object->isA(CmIDLink::kClassName) && isMember(static_cast<const CmIDLink*>(object));
}

int32_t CmIDLinkedList::indexOfIterator(const CmIterator& iterator) const
{
    CmIDLink* target = linkOf(iterator);
    if (!target)
        return -1;
    int32_t index = 0;
    for (CmIDLink* link = m_head; link; link = link->m_next, ++index)
        if (link == target)
            return index;
    return -1;
}

std::unique_ptr<CmIterator> CmIDLinkedList::newIterator() const
{
    return std::make_unique<CmIDLinkedListIterator>(*this);
}

CmIDLinkedListIterator::CmIDLinkedListIterator(const CmIDLinkedList& list)
    : CmIterator(&list), m_link(list.getFirst())
{
}

CmObject* CmIDLinkedListIterator::next()
{
    CmIDLink* link = m_link;
    if (link)
        m_link = link->getNext();
    return link;
}

CmObject* CmIDLinkedListIterator::previous()
{
    CmIDLink* link = m_link;
    if (link)
        m_link = link->getPrevious();
    return link;
}

void CmIDLinkedListIterator::first()
{
    m_link = static_cast<const CmIDLinkedList*>(m_container)->getFirst();
}

void CmIDLinkedListIterator::last()
{
    m_link = static_cast<const CmIDLinkedList*>(m_container)->getLast();
}
