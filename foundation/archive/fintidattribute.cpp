#include "foundation/archive/fintidattribute.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(FIntIDAttribute, 0)
CM_REGISTER_PERSISTENT(FIntIDAttribute)

FIntIDAttribute::FIntIDAttribute(uint32_t key, int32_t attributeFlags) : FAttributeValue(attributeFlags), m_key(key) {}

bool FIntIDAttribute::isEqual(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return CmObject::isEqual(other);
    return m_key == static_cast<const FIntIDAttribute*>(other)->m_key;
}

int32_t FIntIDAttribute::compare(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return CmObject::compare(other);
    const uint32_t key = static_cast<const FIntIDAttribute*>(other)->m_key;
    return m_key < key ? -1 : (m_key > key ? 1 : 0);
}

bool FIntIDAttribute::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt32(m_key)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return FAttributeValue::writeObject(archive);
}

bool FIntIDAttribute::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->readUInt32(m_key))
        return false;
    return FAttributeValue::readObject(archive);
}
