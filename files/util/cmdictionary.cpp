#include "files/util/cmdictionary.h"

#include "foundation/object/cmassociation.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmDictionary, 0)

namespace {

// The list below always owns the pairs, whatever mode the keys and values follow: while a list
// operation runs, the base sees mode 1.
class PairOwnership {
public:
    PairOwnership(uint16_t& mode) : m_mode(mode), m_saved(mode) { m_mode = 1; }
    ~PairOwnership() { m_mode = m_saved; }
    PairOwnership(const PairOwnership&) = delete;
    PairOwnership& operator=(const PairOwnership&) = delete;

private:
    uint16_t& m_mode;
    uint16_t m_saved;
};

CmAssociation* pairOf(CmObject* object)
{
    return castTo<CmAssociation>(object);
}

} // namespace

CmDictionary::CmDictionary(const CmDictionary& other) : CmDLinkedList()
{
    (void)copyFrom(other);
}

CmDictionary::CmDictionary(const CmContainer& other) : CmDLinkedList()
{
    (void)copyFrom(other);
}

CmDictionary::~CmDictionary()
{
    removeAll();
}

bool CmDictionary::copyFrom(const CmContainer& other)
{
    if (&other == this || (!isEmpty() && ownership() != other.ownership()))
        return false;
    (void)setOwnership(other.ownership());
    copyPairs(other);
    return true;
}

void CmDictionary::copyPairs(const CmContainer& other)
{
    auto iterator = other.newIterator();
    while (CmObject* element = iterator->next()) {
        const CmAssociation* pair = pairOf(element);
        if (!pair || !pair->getKey() || containsEqual(pair->getKey()))
            continue;
        if (m_ownership != kOwned) {
            (void)put(pair->getKey(), pair->getValue());
            continue;
        }
        CmObject* key = pair->getKey()->clone();
        CmObject* value = pair->getValue() ? pair->getValue()->clone() : nullptr;
        if (!key || !put(key, value)) {
            if (key)
                key->releaseReference();
            if (value)
                value->releaseReference();
        }
    }
}

bool CmDictionary::add(CmObject* association)
{
    CmAssociation* pair = pairOf(association);
    if (!pair || !pair->getKey() || containsEqual(pair->getKey()))
        return false;
    retainElement(pair->getKey());
    retainElement(pair->getValue());
    PairOwnership owning(m_ownership);
    return append(pair);
}

bool CmDictionary::put(CmObject* key, CmObject* value)
{
    if (!key || containsEqual(key))
        return false;
    retainElement(key);
    retainElement(value);
    PairOwnership owning(m_ownership);
    return append(new CmAssociation(key, value));
}

void CmDictionary::dropPair(CmAssociation* pair) const
{
    releaseElement(pair->getKey());
    releaseElement(pair->getValue());
    pair->setKey(nullptr);
    pair->setValue(nullptr);
}

bool CmDictionary::remove(CmObject* key)
{
    if (!key)
        return false;
    auto iterator = newIterator();
    while (!iterator->isDone()) {
        CmAssociation* pair = pairOf(iterator->current());
        if (pair && pair->getKey() && pair->getKey()->isEqual(key))
            return removeAtIterator(*iterator);
        iterator->next();
    }
    return false;
}

bool CmDictionary::removeAt(int32_t index)
{
    CmObject* element = at(index);
    if (!element)
        return false;
    if (CmAssociation* pair = pairOf(element))
        dropPair(pair);
    PairOwnership owning(m_ownership);
    return CmDLinkedList::removeAt(index);
}

bool CmDictionary::removeAtIterator(CmIterator& iterator)
{
    if (iterator.container() != this || iterator.isDone())
        return false;
    if (CmAssociation* pair = pairOf(iterator.current()))
        dropPair(pair);
    PairOwnership owning(m_ownership);
    return CmDLinkedList::removeAtIterator(iterator);
}

void CmDictionary::removeAll()
{
    auto iterator = newIterator();
    while (CmObject* element = iterator->next()) {
        if (CmAssociation* pair = pairOf(element))
            dropPair(pair);
    }
    iterator.reset();
    PairOwnership owning(m_ownership);
    CmDLinkedList::removeAll();
}

CmAssociation* CmDictionary::findAssociation(const CmObject* key) const
{
    if (!key)
        return nullptr;
    auto iterator = newIterator();
    while (CmObject* element = iterator->next()) {
        CmAssociation* pair = pairOf(element);
        if (pair && pair->getKey() && pair->getKey()->isEqual(key))
            return pair;
    }
    return nullptr;
}

CmObject* CmDictionary::findEqual(const CmObject* key) const
{
    const CmAssociation* pair = findAssociation(key);
    return pair ? pair->getKey() : nullptr;
}

bool CmDictionary::containsEqual(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

int32_t CmDictionary::countEqual(const CmObject* key) const
{
    if (!key)
        return 0;
    int32_t n = 0;
    auto iterator = newIterator();
    while (CmObject* element = iterator->next()) {
        const CmAssociation* pair = pairOf(element);
        if (pair && pair->getKey() && pair->getKey()->isEqual(key))
            ++n;
    }
    return n;
}

CmObject* CmDictionary::valueFor(const CmObject* key) const
{
    const CmAssociation* pair = findAssociation(key);
    return pair ? pair->getValue() : nullptr;
}

bool CmDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    CmAssociation* pair = findAssociation(key);
    if (!pair)
        return false;
    if (pair->getValue() == value)
        return true;
    retainElement(value);
    CmObject* old = pair->getValue();
    pair->setValue(value);
    releaseElement(old);
    return true;
}

CmObject* CmDictionary::keyForValue(const CmObject* value) const
{
    if (!value)
        return nullptr;
    auto iterator = newIterator();
    while (CmObject* element = iterator->next()) {
        const CmAssociation* pair = pairOf(element);
        if (pair && pair->getValue() && pair->getValue()->isEqual(value))
            return pair->getKey();
    }
    return nullptr;
}
