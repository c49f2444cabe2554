#include "foundation/object/cmassociation.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmAssociation, 0)
CM_REGISTER_PERSISTENT(CmAssociation)

CmAssociation::CmAssociation(const CmAssociation& other)
    : CmObject(other), m_key(other.m_key ? other.m_key->clone() : nullptr),
      m_value(other.m_value ? other.m_value->clone() : nullptr)
{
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

bool CmAssociation::writeObject(FObjectArchiveBase& archive)
{
    return archive.writeObject(m_key) && archive.writeObject(m_value);
}

bool CmAssociation::readObject(FObjectArchiveBase& archive)
{
    // The archive reports a null object and a failure alike; only its error tells them apart.
    CmObject* key = archive.readObject("CmObject");
    if (archive.getError() != FObjectArchiveBase::kNoError) {
        if (key)
            key->releaseReference();
        return false;
    }
    CmObject* value = archive.readObject("CmObject");
    if (archive.getError() != FObjectArchiveBase::kNoError) {
        if (key)
            key->releaseReference();
        if (value)
            value->releaseReference();
        return false;
    }
    m_key = key;
    m_value = value;
    return true;
}
