#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/cmtbtree.h"

// The program-wide registry of class records, keyed on class names. Made by the first record
// registered during static initialisation and never freed; filled only then, afterwards read from
// any thread without a lock.
class CmClassDictionary : public CmObject {
    CM_DECLARE_CLASS(CmClassDictionary, CmObject)

public:
    CmClassDictionary() = default;
    ~CmClassDictionary() override;

    // The program-wide dictionary, or null before any record was registered.
    static CmClassDictionary* instance();
    // The program-wide dictionary, made when it does not exist yet. For registration.
    static CmClassDictionary& registry();

    // The record whose class name equals the name, or null.
    const CmClassInfo* findClass(const char* className) const;
    // A new object; null for an unknown class or a class without creator.
    Orvantide::IPtr<CmObject> createObject(const char* className) const;

    bool addClass(const CmClassInfo* record);
    bool removeClass(const CmClassInfo* record);

    const CmTBTree& classes() const { return m_classes; }

private:
    CmTBTree m_classes;
};
