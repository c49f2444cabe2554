#include "files/util/cmilinkedlist.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmILink, 0)
CM_REGISTER_CLASS(CmILinkedList, 0)

CmILinkedList::CmILinkedList()
{
    m_ownership = kCounted;
}

CmILinkedList::CmILinkedList(const CmILinkedList& other) : CmContainer(other)
{
    m_ownership = kCounted;
    copyFrom(other);
}

CmILinkedList::CmILinkedList(const CmContainer& other)
{
    m_ownership = kCounted;
    copyFrom(other);
}

CmILinkedList& CmILinkedList::operator=(const CmILinkedList& other)
{
    if (this != &other) {
        removeAll();
        copyFrom(other);
    }
    return *this;
}

CmILinkedList::~CmILinkedList()
{
    removeAll();
}

CmILink* CmILinkedList::joinable(CmObject* object) const
{
    CmILink* link = castTo<CmILink>(object);
    return link != nullptr && link->m_list == nullptr ? link : nullptr;
}

void CmILinkedList::linkAfter(CmILink* before, CmILink* link)
{
    if (before == nullptr) {
        link->m_next = m_head;
        m_head = link;
    } else {
        link->m_next = before->m_next;
        before->m_next = link;
    }
    if (link->m_next == nullptr)
        m_tail = link;
    link->m_list = this;
    ++m_size;
    retainElement(link);
}

void CmILinkedList::unlink(CmILink* before, CmILink* link)
{
    if (before == nullptr)
        m_head = link->m_next;
    else
        before->m_next = link->m_next;
    if (m_tail == link)
        m_tail = before;
    link->m_next = nullptr;
    link->m_list = nullptr;
    --m_size;
}

CmILink* CmILinkedList::linkBefore(const CmILink* link) const
{
    for (CmILink* p = m_head; p != nullptr; p = p->m_next) {
        if (p->m_next == link)
            return p;
    }
    return nullptr;
}

CmILink* CmILinkedList::findIdentity(const CmObject* object) const
{
    for (CmILink* p = m_head; p != nullptr; p = p->m_next) {
        if (p == object)
            return p;
    }
    return nullptr;
}

CmILink* CmILinkedList::findEqualLink(const CmObject* object) const
{
    if (object == nullptr)
        return nullptr;
    for (CmILink* p = m_head; p != nullptr; p = p->m_next) {
        if (p->isEqual(object))
            return p;
    }
    return nullptr;
}

bool CmILinkedList::append(CmObject* object)
{
    CmILink* link = joinable(object);
    if (link == nullptr)
        return false;
    linkAfter(m_tail, link);
    return true;
}

bool CmILinkedList::prepend(CmObject* object)
{
    CmILink* link = joinable(object);
    if (link == nullptr)
        return false;
    linkAfter(nullptr, link);
    return true;
}

bool CmILinkedList::insertAt(int32_t index, CmObject* object)
{
    CmILink* link = joinable(object);
    if (link == nullptr || index < 0 || index > m_size)
        return false;
    linkAfter(index == 0 ? nullptr : static_cast<CmILink*>(at(index - 1)), link);
    return true;
}

bool CmILinkedList::insertAfter(const CmObject* existing, CmObject* object)
{
    CmILink* place = findIdentity(existing);
    CmILink* link = joinable(object);
    if (place == nullptr || link == nullptr)
        return false;
    linkAfter(place, link);
    return true;
}

bool CmILinkedList::insertBefore(const CmObject* existing, CmObject* object)
{
    CmILink* place = findIdentity(existing);
    CmILink* link = joinable(object);
    if (place == nullptr || link == nullptr)
        return false;
    linkAfter(linkBefore(place), link);
    return true;
}

bool CmILinkedList::insertAfterEqual(const CmObject* existing, CmObject* object)
{
    CmILink* place = findEqualLink(existing);
    return place != nullptr && insertAfter(place, object);
}

bool CmILinkedList::insertBeforeEqual(const CmObject* existing, CmObject* object)
{
    CmILink* place = findEqualLink(existing);
    return place != nullptr && insertBefore(place, object);
}

bool CmILinkedList::setAt(int32_t index, CmObject* object)
{
    CmILink* link = joinable(object);
    CmILink* old = static_cast<CmILink*>(at(index));
    if (link == nullptr || old == nullptr)
        return false;
    CmILink* before = linkBefore(old);
    unlink(before, old);
    linkAfter(before, link);
    releaseElement(old);
    return true;
}

bool CmILinkedList::removeLink(CmObject* element)
{
    CmILink* link = findIdentity(element);
    if (link == nullptr)
        return false;
    unlink(linkBefore(link), link);
    releaseElement(link);
    return true;
}

bool CmILinkedList::removeAt(int32_t index)
{
    CmObject* element = at(index);
    return element != nullptr && removeLink(element);
}

bool CmILinkedList::removeAtIterator(CmIterator& iterator)
{
    if (iterator.container() != this)
        return false;
    auto& own = static_cast<CmILinkedListIterator&>(iterator);
    CmILink* link = own.m_current;
    if (link == nullptr || link->m_list != this)
        return false;
    own.m_current = link->m_next;
    return removeLink(link);
}

bool CmILinkedList::removeIfContained(const CmObject* element)
{
    CmILink* link = findEqualLink(element);
    return link != nullptr && removeLink(link);
}

CmILink* CmILinkedList::removeFirst()
{
    CmILink* link = m_head;
    if (link != nullptr)
        unlink(nullptr, link);
    return link;
}

CmILink* CmILinkedList::removeLast()
{
    CmILink* link = m_tail;
    if (link != nullptr)
        unlink(linkBefore(link), link);
    return link;
}

void CmILinkedList::removeAll()
{
    while (m_head != nullptr) {
        CmILink* link = m_head;
        unlink(nullptr, link);
        releaseElement(link);
    }
}

CmObject* CmILinkedList::at(int32_t index) const
{
    if (index < 0 || index >= m_size)
        return nullptr;
    CmILink* p = m_head;
    for (int32_t i = 0; i < index && p != nullptr; ++i)
        p = p->m_next;
    return p;
}

CmObject* CmILinkedList::findEqual(const CmObject* object) const
{
    return findEqualLink(object);
}

bool CmILinkedList::containsEqual(const CmObject* object) const
{
    return findEqualLink(object) != nullptr;
}

int32_t CmILinkedList::countEqual(const CmObject* object) const
{
    int32_t n = 0;
    if (object == nullptr)
        return 0;
    for (CmILink* p = m_head; p != nullptr; p = p->m_next) {
        if (p->isEqual(object))
            ++n;
    }
    return n;
}

bool CmILinkedList::contains(const CmObject* object) const
{
    return findIdentity(object) != nullptr;
}

int32_t CmILinkedList::indexOf(const CmObject* object) const
{
    int32_t i = 0;
    for (CmILink* p = m_head; p != nullptr; p = p->m_next, ++i) {
        if (p == object)
            return i;
    }
    return -1;
}

int32_t CmILinkedList::indexOfEqual(const CmObject* object) const
{
    if (object == nullptr)
        return -1;
    int32_t i = 0;
    for (CmILink* p = m_head; p != nullptr; p = p->m_next, ++i) {
        if (p->isEqual(object))
            return i;
    }
    return -1;
}

std::unique_ptr<CmIterator> CmILinkedList::newIterator() const
{
    return std::make_unique<CmILinkedListIterator>(*this);
}

bool CmILinkedList::copyFrom(const CmContainer& other)
{
    if (!isEmpty() || &other == this)
        return false;
    bool ok = true;
    const std::unique_ptr<CmIterator> iterator = other.newIterator();
    while (!iterator->isDone()) {
        CmObject* element = iterator->next();
        if (castTo<CmILink>(element) == nullptr) {
            ok = false;
            continue;
        }
        CmObject* copy = element->clone();
        if (copy != nullptr && !append(copy))
            ok = false;
        if (copy != nullptr)
            copy->releaseReference(); // the list holds its own reference now
        else
            ok = false;
    }
    return ok;
}

bool CmILinkedList::readObject(FObjectArchiveBase& archive)
{
    // The base hands each element over with the reference the archive made; an empty list takes
    // them without adding its own and then holds them under the stored mode.
    if (isEmpty())
        m_ownership = kPlain;
    const bool ok = CmContainer::readObject(archive);
    if (isEmpty() && m_ownership == kPlain)
        m_ownership = kCounted;
    return ok;
}

CmILinkedListIterator::CmILinkedListIterator(const CmILinkedList& list) : CmIterator(&list), m_current(list.m_head) {}

CmObject* CmILinkedListIterator::next()
{
    CmILink* link = m_current;
    if (link != nullptr)
        m_current = link->getNext();
    return link;
}

CmObject* CmILinkedListIterator::previous()
{
    CmILink* link = m_current;
    if (link != nullptr)
        m_current = list().linkBefore(link);
    return link;
}

void CmILinkedListIterator::first()
{
    m_current = list().m_head;
}

void CmILinkedListIterator::last()
{
    m_current = list().m_tail;
}
