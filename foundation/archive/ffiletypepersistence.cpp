// The stored form of FFileType: Mac type, extensions and description, or the attributes "MacType",
// "DosType", "UnixType" and "Name".

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_PERSISTENT(FFileType)

bool FFileType::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    return stream->writeUInt32(m_macType) && m_dosExtension.writeToStream(*stream) &&
           m_unixExtension.writeToStream(*stream) && m_description.writeToStream(*stream);
}

bool FFileType::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint32_t macType = 0;
    FString dos;
    FString unix;
    FString description;
    // A record cut short changes nothing: the fields are taken only when all of them arrived.
    if (!stream->readUInt32(macType) || !dos.readFromStream(*stream) || !unix.readFromStream(*stream) ||
        !description.readFromStream(*stream))
        return false;
    m_macType = macType;
    m_dosExtension = dos.toLower();
    m_unixExtension = unix.toLower();
    m_description = description;
    return true;
}

bool FFileType::storeAttributes(FAttributes& attributes)
{
    if (m_macType != 0)
        attributes.setInt64("MacType", m_macType);
    if (!m_dosExtension.isEmpty())
        attributes.setString("DosType", m_dosExtension);
    if (!m_unixExtension.isEmpty())
        attributes.setString("UnixType", m_unixExtension);
    if (!m_description.isEmpty())
        attributes.setString("Name", m_description);
    return true;
}

bool FFileType::restoreAttributes(FAttributes& attributes)
{
    int64_t macType = 0;
    if (attributes.getInt64("MacType", macType))
        m_macType = static_cast<uint32_t>(macType);
    FString text;
    if (attributes.getString("DosType", text))
        m_dosExtension = text.toLower();
    if (attributes.getString("UnixType", text))
        m_unixExtension = text.toLower();
    if (attributes.getString("Name", text))
        m_description = text;
    return true;
}
