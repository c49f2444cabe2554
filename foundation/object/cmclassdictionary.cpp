#include "foundation/object/cmclassdictionary.h"

#include "foundation/object/cmclassinfo.h"

// Without creator: a second dictionary made by name would be a registry nobody fills.
CM_REGISTER_ABSTRACT_CLASS(CmClassDictionary, 0)

// Constant-initialised, so it is null before any dynamic initialiser runs.
static CmClassDictionary* s_dictionary = nullptr;

CmClassDictionary::~CmClassDictionary()
{
    if (s_dictionary == this)
        s_dictionary = nullptr;
}

CmClassDictionary* CmClassDictionary::instance()
{
    return s_dictionary;
}

CmClassDictionary& CmClassDictionary::registry()
{
    if (!s_dictionary)
        s_dictionary = new CmClassDictionary;
    return *s_dictionary;
}

const CmClassInfo* CmClassDictionary::findClass(const char* className) const
{
    if (!className)
        return nullptr;
    return m_classes.findName(className);
}

Orvantide::IPtr<CmObject> CmClassDictionary::createObject(const char* className) const
{
    const CmClassInfo* record = findClass(className);
    return record ? record->createInstance() : nullptr;
}

bool CmClassDictionary::addClass(const CmClassInfo* record)
{
    return m_classes.add(record);
}

bool CmClassDictionary::removeClass(const CmClassInfo* record)
{
    return m_classes.remove(record);
}
