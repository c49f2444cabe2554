#include "foundation/object/cmhashdictionary.h"

#include <vector>

#include "foundation/object/cmassociation.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmHashDictionary, 0)

CmHashDictionary::CmHashDictionary(int32_t bucketCount) : CmHashTable(bucketCount) {}

CmHashDictionary::CmHashDictionary(const CmHashDictionary& other) : CmHashTable(other.bucketCount())
{
    (void)copyFrom(other);
}

CmHashDictionary& CmHashDictionary::operator=(const CmHashDictionary& other)
{
    CmHashTable::operator=(other);
    return *this;
}

CmHashDictionary::~CmHashDictionary()
{
    // Here, not in the base destructor: only this class knows how to discard an association.
    removeAll();
}

void CmHashDictionary::retainEntry(CmObject* object) const
{
    retainElement(object);
}

void CmHashDictionary::discardElement(CmObject* element)
{
    auto* association = static_cast<CmAssociation*>(element);
    CmObject* key = association->getKey();
    CmObject* value = association->getValue();
    association->releaseReference();
    releaseElement(key);
    releaseElement(value);
}

bool CmHashDictionary::add(CmObject* object)
{
    auto* association = castTo<CmAssociation>(object);
    // A keyless association could never be found again.
    if (!association || !association->getKey() || findInBucket(association))
        return false;
    insertElement(association);
    retainEntry(association->getKey());
    retainEntry(association->getValue());
    return true;
}

bool CmHashDictionary::put(CmObject* key, CmObject* value)
{
    if (!key)
        return false;
    const CmAssociation probe(key);
    if (findInBucket(&probe))
        return false;
    return add(new CmAssociation(key, value));
}

CmAssociation* CmHashDictionary::findAssociation(const CmObject* key) const
{
    if (!key)
        return nullptr;
    const CmAssociation probe(const_cast<CmObject*>(key));
    return static_cast<CmAssociation*>(findInBucket(&probe));
}

CmObject* CmHashDictionary::getKey(const CmObject* key) const
{
    const CmAssociation* association = findAssociation(key);
    return association ? association->getKey() : nullptr;
}

CmObject* CmHashDictionary::getValue(const CmObject* key) const
{
    const CmAssociation* association = findAssociation(key);
    return association ? association->getValue() : nullptr;
}

bool CmHashDictionary::setValue(const CmObject* key, CmObject* value)
{
    CmAssociation* association = findAssociation(key);
    if (!association)
        return false;
    CmObject* old = association->getValue();
    // The same value again changes nothing, not even its references.
    if (old == value)
        return true;
    association->setValue(value);
    retainEntry(value);
    releaseElement(old);
    return true;
}

bool CmHashDictionary::remove(CmObject* key)
{
    CmAssociation* association = findAssociation(key);
    return association && removeElement(association);
}

void CmHashDictionary::removeAll()
{
    CmHashTable::removeAll();
}

CmObject* CmHashDictionary::findEqual(const CmObject* key) const
{
    return findAssociation(key);
}

bool CmHashDictionary::containsEqual(const CmObject* key) const
{
    return findAssociation(key) != nullptr;
}

int32_t CmHashDictionary::countEqual(const CmObject* key) const
{
    if (!key)
        return 0;
    const CmAssociation probe(const_cast<CmObject*>(key));
    return CmHashTable::countEqual(&probe);
}

bool CmHashDictionary::copyFrom(const CmContainer& other)
{
    if (!isEmpty() && ownership() != other.ownership())
        return false;
    (void)setOwnership(other.ownership());
    std::vector<CmAssociation*> pairs;
    bool allAdded = true;
    auto iterator = other.newIterator();
    while (!iterator->isDone()) {
        auto* association = castTo<CmAssociation>(iterator->next());
        if (association)
            pairs.push_back(association);
        else
            allAdded = false;
    }
    for (const CmAssociation* pair : pairs) {
        // A copy never shares the other's associations: they belong to the other.
        auto* copy = ownership() == kOwned ? static_cast<CmAssociation*>(pair->clone())
                                           : new CmAssociation(pair->getKey(), pair->getValue());
        if (!add(copy)) {
            allAdded = false;
            if (ownership() == kOwned) {
                if (copy->getKey())
                    copy->getKey()->releaseReference();
                if (copy->getValue())
                    copy->getValue()->releaseReference();
            }
            copy->releaseReference();
        }
    }
    return allAdded;
}
