#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A key object paired with a value object: the element of hashed dictionaries, which also build a
// temporary one (key, none) to search with. Equality, order and hash code are the key's.
//
// The association never adds or releases references on its key and value (except one read from a
// file); whoever holds the association (a dictionary, per its ownership mode) decides their lifetime. A copy, like `clone`,
// holds clones of the key and the value, which then belong to the copy's holder.
// Belongs to one thread at a time.
class CmAssociation : public CmObject {
    CM_DECLARE_CLASS(CmAssociation, CmObject)
public:
    explicit CmAssociation(CmObject* key = nullptr, CmObject* value = nullptr) : m_key(key), m_value(value) {}
    CmAssociation(const CmAssociation& other);
    // Unless the source is this one: clones of the source's key and value, as a copy holds them (a
    // key and value this association held from a file are released first).
    CmAssociation& operator=(const CmAssociation& other);
    ~CmAssociation() override;

    CmObject* getKey() const { return m_key; }
    CmObject* getValue() const { return m_value; }
    void setKey(CmObject* key) { replace(m_key, key); }
    void setValue(CmObject* value) { replace(m_value, value); }

    // True when the other is an association and this key is equal to its key (a keyless one equals nothing).
    bool isEqual(const CmObject* other) const override;
    // The keys' order; -1 when either side has no key or the other is no association.
    int32_t compare(const CmObject* other) const override;
    // The key's hash code; the association's own when it has no key.
    int32_t hashCode(int32_t n) const override;

    // The key, then the value, through the archive's object writer and reader. An association read
    // from a file holds its key and value itself, since nothing else does.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    void replace(CmObject*& slot, CmObject* object);

    CmObject* m_key = nullptr;
    CmObject* m_value = nullptr;
    bool m_holds = false; // one reference on key and value
};
