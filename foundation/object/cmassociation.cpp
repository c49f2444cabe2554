#include "foundation/object/cmassociation.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmAssociation, 0)

CmAssociation::CmAssociation(const CmAssociation& other)
    : CmObject(other), m_key(other.m_key ? other.m_key->clone() : nullptr),
      m_value(other.m_value ? other.m_value->clone() : nullptr)
{
}

CmAssociation& CmAssociation::operator=(const CmAssociation& other)
{
    if (this == &other)
        return *this;
    CmObject* key = other.m_key ? other.m_key->clone() : nullptr;
    CmObject* value = other.m_value ? other.m_value->clone() : nullptr;
    if (m_holds) {
        if (m_key)
            m_key->releaseReference();
        if (m_value)
            m_value->releaseReference();
        m_holds = false;
    }
    m_key = key;
    m_value = value;
    return *this;
}

bool CmAssociation::isEqual(const CmObject* other) const
{
    const auto* association = castTo<const CmAssociation>(const_cast<CmObject*>(other));
    return association && m_key && m_key->isEqual(association->m_key);
}

int32_t CmAssociation::compare(const CmObject* other) const
{
    const auto* association = castTo<const CmAssociation>(const_cast<CmObject*>(other));
    if (!association || !association->m_key || !m_key)
        return -1;
    return m_key->compare(association->m_key);
}

int32_t CmAssociation::hashCode(int32_t n) const
{
    return m_key ? m_key->hashCode(n) : CmObject::hashCode(n);
}

CmAssociation::~CmAssociation()
{
    if (!m_holds)
        return;
    if (m_key)
        m_key->releaseReference();
    if (m_value)
        m_value->releaseReference();
}

void CmAssociation::replace(CmObject*& slot, CmObject* object)
{
    if (m_holds && object)
        object->addReference();
    if (m_holds && slot)
        slot->releaseReference();
    slot = object;
}
