// The stored form of CmAssociation: its key, then its value, each as an archive object.

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmassociation.h"

CM_REGISTER_PERSISTENT(CmAssociation)

bool CmAssociation::writeObject(FObjectArchiveBase& archive)
{
    return archive.writeObject(m_key) && archive.writeObject(m_value);
}

bool CmAssociation::readObject(FObjectArchiveBase& archive)
{
    // The archive reports a null object and a failure alike; only its error tells them apart.
    Orvantide::IPtr<CmObject> key = archive.readObject("CmObject");
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    Orvantide::IPtr<CmObject> value = archive.readObject("CmObject");
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    if (m_holds) {
        if (m_key)
            m_key->releaseReference();
        if (m_value)
            m_value->releaseReference();
    }
    m_key = key.take();
    m_value = value.take();
    m_holds = true;
    return true;
}
