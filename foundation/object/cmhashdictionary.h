#pragma once

#include <cstdint>

#include "foundation/object/cmhashtable.h"

class CmAssociation;

// A hash table of key-value pairs (CmAssociation elements) with unique keys, found by key equality
// (key->isEqual) in the key's bucket (key->hashCode).
//
// The associations always belong to the dictionary: it makes them in put, takes over the one handed
// to add, and destroys them on removal whatever the mode. The ownership mode applies to keys and
// values: 0 plain; 1 the dictionary takes over the caller's references and releases them on removal;
// 2 it adds a reference to each key and value it stores and releases it on removal.
// The element searches (findEqual, containsEqual, countEqual) take a key. One thread at a time.
class CmHashDictionary : public CmHashTable {
    CM_DECLARE_CLASS(CmHashDictionary, CmHashTable)
public:
    explicit CmHashDictionary(int32_t bucketCount = 10);
    // As many buckets as the other, then copyFrom.
    CmHashDictionary(const CmHashDictionary& other);
    CmHashDictionary& operator=(const CmHashDictionary& other);
    ~CmHashDictionary() override;

    // Takes over an association whose key is not null and not yet present; false otherwise (the
    // association then stays with the caller).
    bool add(CmObject* association) override;
    // A new association for a key not yet present; false for a present or null key (the references
    // then stay with the caller).
    bool put(CmObject* key, CmObject* value);
    [[nodiscard]] CmAssociation* findAssociation(const CmObject* key) const;
    // The stored key object, the value, of the association with an equal key; null when absent.
    [[nodiscard]] CmObject* getKey(const CmObject* key) const;
    [[nodiscard]] CmObject* getValue(const CmObject* key) const;
    // Replaces the value of the key's association, releasing the old one per mode; false when absent.
    bool setValue(const CmObject* key, CmObject* value);

    // Removes the association with an equal key.
    bool remove(CmObject* key) override;
    // Releases keys and values per mode and destroys the associations; the mode stays.
    void removeAll() override;

    // The association with an equal key.
    CmObject* findEqual(const CmObject* key) const override;
    bool containsEqual(const CmObject* key) const override;
    int32_t countEqual(const CmObject* key) const override;

    // Takes the other's mode and stores new associations for its pairs: clones of key and value in
    // mode 1, the same key and value otherwise. Refused when this one holds pairs under another mode.
    bool copyFrom(const CmContainer& other) override;

protected:
    void discardElement(CmObject* element) override;

private:
    // Per mode, for a key or value entering the dictionary.
    void retainEntry(CmObject* object) const;
};
