#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmdlinkedlist.h"

class CmAssociation;

// A list of key-value pairs (CmAssociation) with at most one pair per key; keys are compared with
// the stored key's isEqual. The pairs always belong to the dictionary. The ownership mode decides
// the keys and values: 0 plain (the caller keeps them alive), 1 owned (the dictionary takes over the
// caller's reference and releases it on removal), 2 counted (a reference is added on insertion and
// released on removal). Where the container family takes an element, these operations take a key.
// Lookups walk the list: meant for small maps. One thread at a time.
class CmDictionary : public CmDLinkedList {
    CM_DECLARE_CLASS(CmDictionary, CmDLinkedList)
public:
    CmDictionary() = default;
    // Takes the other's mode and its pairs (clones of key and value in mode 1).
    CmDictionary(const CmDictionary& other);
    // Takes the other's mode and every association in it; other elements are left out.
    explicit CmDictionary(const CmContainer& other);
    CmDictionary& operator=(const CmDictionary&) = delete;
    ~CmDictionary() override;

    // Only associations, and only when no pair has an equal key; the dictionary takes over the
    // caller's reference to the pair. False leaves everything with the caller.
    bool add(CmObject* association) override;
    // A new pair; false (nothing taken, nothing released) when the key is missing or already present.
    bool put(CmObject* key, CmObject* value);

    // Removes the pair with an equal key; false when there is none.
    bool remove(CmObject* key) override;
    bool removeAt(int32_t index) override;
    bool removeAtIterator(CmIterator& iterator) override;
    void removeAll() override;
    // Refused (false) when holding pairs under another mode; shares no pair with the other.
    bool copyFrom(const CmContainer& other) override;

    CmAssociation* findAssociation(const CmObject* key) const;
    // The stored key equal to the given one, or null.
    CmObject* findEqual(const CmObject* key) const override;
    bool containsEqual(const CmObject* key) const override;
    int32_t countEqual(const CmObject* key) const override;
    CmObject* valueFor(const CmObject* key) const;
    // Releases the old value per mode and stores the new one (taken per mode); false when the key is
    // missing.
    bool replaceValue(const CmObject* key, CmObject* value);
    // The key of the first pair whose value is equal to the given one, or null.
    CmObject* keyForValue(const CmObject* value) const;

private:
    void copyPairs(const CmContainer& other);
    // Releases key and value per mode, then the pair itself.
    void dropPair(CmAssociation* pair) const;
};
