#include "foundation/object/cmcontainer.h"

#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/stream/fstream.h"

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

bool CmContainer::writeOwnership(FObjectArchiveBase& archive) const
{
    FStream* stream = archive.getStream();
    return stream && stream->writeUInt16(m_ownership);
}

bool CmContainer::readOwnership(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t mode = 0;
    if (!stream || !stream->readUInt16(mode) || !setOwnership(mode)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    return true;
}

bool CmContainer::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt16(m_ownership) || !stream->writeInt32(count()))
        return false;
    auto iterator = newIterator();
    while (!iterator->isDone())
        if (!archive.writeObject(iterator->next()))
            return false;
    return true;
}

bool CmContainer::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t mode = 0;
    int32_t n = 0;
    if (!stream || !stream->readUInt16(mode) || !stream->readInt32(n))
        return false;
    // Every object takes at least one byte of input.
    if (mode > kCounted || n < 0 || n > archive.getBytesLeft() || (!isEmpty() && mode != m_ownership)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // The reference each read object comes with is the one modes 1 and 2 hold.
    m_ownership = kPlain;
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        CmObject* object = archive.readObject("CmObject");
        ok = object && archive.getError() == FObjectArchiveBase::kNoError && add(object);
        if (!ok && object)
            object->releaseReference();
    }
    // Also after a failure: the elements read so far hold their references under this mode.
    m_ownership = mode;
    return ok;
}

bool CmContainer::storeAttributes(FAttributes& attributes)
{
    if (m_ownership != kPlain && !attributes.setInt64("ownership", m_ownership))
        return false;
    auto iterator = newIterator();
    while (!iterator->isDone())
        if (!attributes.addListObject("obj", iterator->next(), false))
            return false;
    return true;
}

bool CmContainer::restoreAttributes(FAttributes& attributes)
{
    int64_t mode = 0;
    if (attributes.contains("ownership") && !attributes.getInt64("ownership", mode))
        return false;
    if (mode < kPlain || mode > kCounted || (!isEmpty() && mode != m_ownership))
        return false;
    const auto newMode = static_cast<uint16_t>(mode);
    m_ownership = kPlain;
    while (CmObject* object = attributes.getNextListObject("obj")) {
        // The list keeps its own reference; the one handed out here is the container's in modes 1 and 2.
        if (!add(object) || newMode == kPlain)
            object->releaseReference();
    }
    m_ownership = newMode;
    return true;
}
