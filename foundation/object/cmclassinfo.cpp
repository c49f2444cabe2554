#include "foundation/object/cmclassinfo.h"

#include "foundation/object/cmclassdictionary.h"

CmClassInfo::CmClassInfo(const char* className, const CmClassInfo* parent, Creator creator,
                         uint16_t instanceSize, uint16_t classVersion)
    : m_className(className),
      m_storedName(className),
      m_parent(parent),
      m_instanceSize(instanceSize),
      m_classVersion(classVersion),
      m_creator(creator)
{
    (void)CmClassDictionary::registry().addClass(this);
}

CmClassInfo::CmClassInfo(CmClassInfo& target, const char* aliasName)
    : m_className(aliasName),
      m_storedName(aliasName),
      m_parent(nullptr),
      m_instanceSize(0),
      m_classVersion(0),
      m_creator(nullptr),
      m_aliasOf(&target)
{
    target.m_storedName = aliasName;
    (void)CmClassDictionary::registry().addClass(this);
}

CmClassInfo::CmClassInfo(const char* className, Unregistered)
    : m_className(className),
      m_storedName(className),
      m_parent(nullptr),
      m_instanceSize(0),
      m_classVersion(0),
      m_creator(nullptr)
{
}

bool CmClassInfo::hasName(const char* name) const
{
    return cmClassNameEquals(m_className, name);
}

bool CmClassInfo::isSameName(const CmClassInfo& other) const
{
    return cmClassNameEquals(m_className, other.m_className);
}

bool CmClassInfo::isA(const char* name) const
{
    for (const CmClassInfo* record = this; record; record = record->m_parent) {
        if (record->hasName(name))
            return true;
    }
    return false;
}

Orvantide::IPtr<CmObject> CmClassInfo::createInstance() const
{
    const Creator creator = getCreator();
    return Orvantide::IPtr<CmObject>::adopt(creator ? creator() : nullptr);
}
