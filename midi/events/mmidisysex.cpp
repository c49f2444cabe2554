#include "midi/events/mmidisysex.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MMidiSysex, 0)
CM_REGISTER_PERSISTENT(MMidiSysex)

MMidiSysex::MMidiSysex() : m_chunk(Orvantide::IPtr<PSysexChunk>::adopt(new PSysexChunk))
{
    storeChannelByte(kStatus);
}

MMidiSysex::MMidiSysex(std::span<const uint8_t> bytes, int32_t length) : MMidiSysex()
{
    (void)m_chunk->setData(bytes, length);
}

MMidiSysex::MMidiSysex(PSysexChunk* chunk) : m_chunk(Orvantide::IPtr<PSysexChunk>::share(chunk))
{
    storeChannelByte(kStatus);
}

MMidiSysex::MMidiSysex(const MMidiSysex& other) : MMidiEvent(other), IMidiSysex(), m_chunk(other.m_chunk)
{
    storeChannelByte(kStatus);
}

Orvantide::tresult MMidiSysex::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMidiSysex::iid, static_cast<Orvantide::IMidiSysex*>(this)}}))
        return Orvantide::kResultOk;
    return MMidiEvent::queryInterface(iid, obj);
}

void MMidiSysex::setChunk(PSysexChunk* chunk)
{
    m_chunk = Orvantide::IPtr<PSysexChunk>::share(chunk);
}

bool MMidiSysex::setData(const uint8_t* bytes, int32_t length)
{
    if (!m_chunk || !bytes || length <= 0)
        return false;
    return m_chunk->setData({bytes, static_cast<size_t>(length)}, length);
}

bool MMidiSysex::appendData(const uint8_t* bytes, int32_t length)
{
    if (!m_chunk || !bytes || length < 0)
        return false;
    return m_chunk->appendData({bytes, static_cast<size_t>(length)}, length);
}

bool MMidiSysex::writeObject(FObjectArchiveBase& archive)
{
    if (!MMidiEvent::writeObject(archive))
        return false;
    if (m_chunk)
        return m_chunk->writeObject(archive);
    if (!archive.getStream()->writeInt32(0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MMidiSysex::readObject(FObjectArchiveBase& archive)
{
    if (!MMidiEvent::readObject(archive))
        return false;
    storeChannelByte(kStatus);
    if (!m_chunk)
        m_chunk = Orvantide::IPtr<PSysexChunk>::adopt(new PSysexChunk);
    return m_chunk->readObject(archive);
}

bool MMidiSysex::storeAttributes(FAttributes& attributes)
{
    if (!MMidiEvent::storeAttributes(attributes))
        return false;
    return !m_chunk || m_chunk->storeAttributes(attributes);
}

bool MMidiSysex::restoreAttributes(FAttributes& attributes)
{
    if (!MMidiEvent::restoreAttributes(attributes))
        return false;
    storeChannelByte(kStatus);
    if (!m_chunk)
        m_chunk = Orvantide::IPtr<PSysexChunk>::adopt(new PSysexChunk);
    return m_chunk->restoreAttributes(attributes);
}
