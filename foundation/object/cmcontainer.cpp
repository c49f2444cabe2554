#include "foundation/object/cmcontainer.h"

#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"

CM_REGISTER_ABSTRACT_CLASS(CmContainer, 0)

namespace {

// Elements are collected before anything is added or removed, so that a container may be handed
// its own self and an element's release may not disturb the walk.
std::vector<CmObject*> snapshotOf(const CmContainer& container)
{
    std::vector<CmObject*> elements;
    elements.reserve(static_cast<size_t>(container.count() > 0 ? container.count() : 0));
    auto iterator = container.newIterator();
    while (!iterator->isDone())
        elements.push_back(iterator->next());
    return elements;
}

} // namespace

bool CmContainer::setOwnership(uint16_t mode)
{
    if (mode > kCounted)
        return false;
    m_ownership = mode;
    m_storedPlain = false;
    return true;
}

void CmContainer::retainElement(CmObject* object) const
{
    if (object && m_ownership == kCounted)
        object->addReference();
}

void CmContainer::releaseElement(CmObject* object) const
{
    if (object && (m_ownership == kOwned || m_ownership == kCounted))
        object->releaseReference();
}

CmObject* CmContainer::copyForAdd(CmObject* object, bool cloneWhenOwned) const
{
    if (cloneWhenOwned && object && m_ownership == kOwned)
        return object->clone();
    return object;
}

CmObject* CmContainer::at(int32_t index) const
{
    if (index < 0 || index >= capacity())
        return nullptr;
    auto iterator = newIterator();
    for (int32_t i = 0; i < index && !iterator->isDone(); ++i)
        iterator->next();
    return iterator->current();
}

CmObject* CmContainer::findEqual(const CmObject* object) const
{
    if (!object)
        return nullptr;
    auto iterator = newIterator();
    while (!iterator->isDone()) {
        CmObject* element = iterator->next();
        if (object->isEqual(element))
            return element;
    }
    return nullptr;
}

bool CmContainer::containsEqual(const CmObject* object) const
{
    return findEqual(object) != nullptr;
}

bool CmContainer::contains(const CmObject* object) const
{
    if (!object)
        return false;
    auto iterator = newIterator();
    while (!iterator->isDone())
        if (iterator->next() == object)
            return true;
    return false;
}

int32_t CmContainer::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    auto iterator = newIterator();
    while (!iterator->isDone())
        n += object->isEqual(iterator->next()) ? 1 : 0;
    return n;
}

int32_t CmContainer::indexOf(const CmObject* object) const
{
    if (!object)
        return -1;
    int32_t index = 0;
    auto iterator = newIterator();
    while (!iterator->isDone()) {
        if (object->isEqual(iterator->next()))
            return index;
        ++index;
    }
    return -1;
}

bool CmContainer::copyFrom(const CmContainer& other)
{
    if (!isEmpty() && m_ownership != other.m_ownership)
        return false;
    m_ownership = other.m_ownership;
    return addAll(other);
}

bool CmContainer::addAll(const CmContainer& other)
{
    bool allAdded = true;
    for (CmObject* element : snapshotOf(other)) {
        CmObject* copy = copyForAdd(element, true);
        if (!add(copy)) {
            allAdded = false;
            if (copy != element && copy)
                copy->releaseReference();
        }
    }
    return allAdded;
}

bool CmContainer::addAllPlain(const CmContainer& other)
{
    bool allAdded = true;
    for (CmObject* element : snapshotOf(other))
        allAdded = add(element) && allAdded;
    return allAdded;
}

bool CmContainer::removeAllOf(const CmContainer& other)
{
    for (CmObject* element : snapshotOf(other))
        (void)remove(element);
    return true;
}

void CmContainer::forEach(ElementFunction function, void* userValue) const
{
    if (!function)
        return;
    auto iterator = newIterator();
    while (!iterator->isDone())
        if (!function(iterator->next(), userValue))
            return;
}

CmObject* CmContainer::findFirst(ElementFunction predicate, void* userValue) const
{
    if (!predicate)
        return nullptr;
    auto iterator = newIterator();
    while (!iterator->isDone()) {
        CmObject* element = iterator->next();
        if (predicate(element, userValue))
            return element;
    }
    return nullptr;
}

CmObject* CmContainer::findLast(ElementFunction predicate, void* userValue) const
{
    if (!predicate)
        return nullptr;
    auto iterator = newIterator();
    iterator->last();
    while (!iterator->isDone()) {
        CmObject* element = iterator->previous();
        if (predicate(element, userValue))
            return element;
    }
    return nullptr;
}

Orvantide::IPtr<CmLinkedList> CmContainer::selectEqual(const CmObject* object) const
{
    auto selection = Orvantide::IPtr<CmLinkedList>::adopt(new CmLinkedList);
    if (!object)
        return selection;
    auto iterator = newIterator();
    while (!iterator->isDone()) {
        CmObject* element = iterator->next();
        if (element->isEqual(object))
            (void)selection->append(element);
    }
    return selection;
}

Orvantide::IPtr<CmLinkedList> CmContainer::select(ElementFunction predicate, void* userValue) const
{
    auto selection = Orvantide::IPtr<CmLinkedList>::adopt(new CmLinkedList);
    if (!predicate)
        return selection;
    auto iterator = newIterator();
    while (!iterator->isDone()) {
        CmObject* element = iterator->next();
        if (predicate(element, userValue))
            (void)selection->append(element);
    }
    return selection;
}

uint16_t CmContainer::storedOwnership() const
{
    return m_storedPlain && m_ownership == kCounted ? static_cast<uint16_t>(kPlain) : m_ownership;
}
