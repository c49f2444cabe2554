// The stored form of CmDate: the day number as 32 bits, or the attribute "Julian".

#include <cstdint>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/cmdate.h"

CM_REGISTER_PERSISTENT(CmDate)

bool CmDate::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt32(m_dayNumber)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool CmDate::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint32_t number = 0;
    if (!stream || !stream->readUInt32(number)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_dayNumber = number;
    return true;
}

bool CmDate::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("Julian", m_dayNumber);
}

bool CmDate::restoreAttributes(FAttributes& attributes)
{
    int64_t number = 0;
    if (!attributes.getInt64("Julian", number) || number < 0 || number > int64_t(UINT32_MAX))
        return false;
    m_dayNumber = static_cast<uint32_t>(number);
    return true;
}
