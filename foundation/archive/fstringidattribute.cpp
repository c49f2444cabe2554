#include "foundation/archive/fstringidattribute.h"

#include <cstring>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(FStringIDAttribute, 0)
CM_REGISTER_PERSISTENT(FStringIDAttribute)

FStringIDAttribute::FStringIDAttribute(const char* key, int32_t attributeFlags)
    : FAttributeValue(attributeFlags), m_key(key)
{
}

bool FStringIDAttribute::hasKey(const char* key) const
{
    const char* own = m_key.getText();
    return std::strcmp(own ? own : "", key ? key : "") == 0;
}

bool FStringIDAttribute::isEqual(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return CmObject::isEqual(other);
    return hasKey(static_cast<const FStringIDAttribute*>(other)->m_key.getText());
}

int32_t FStringIDAttribute::compare(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return CmObject::compare(other);
    const char* a = m_key.getText();
    const char* b = static_cast<const FStringIDAttribute*>(other)->m_key.getText();
    const int result = std::strcmp(a ? a : "", b ? b : "");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool FStringIDAttribute::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !m_key.writeToStream(*stream)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return FAttributeValue::writeObject(archive);
}

bool FStringIDAttribute::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !m_key.readFromStream(*stream))
        return false;
    return FAttributeValue::readObject(archive);
}
