#include "midi/events/msmfevent.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MSmfEvent, 0)
CM_REGISTER_PERSISTENT(MSmfEvent)

MSmfEvent::MSmfEvent(int32_t type, std::span<const uint8_t> data, int32_t value)
    : m_data(data.begin(), data.end()), m_value(value), m_type(static_cast<uint8_t>(type))
{
}

bool MSmfEvent::isEqual(const CmObject* other) const
{
    const auto* smf = other && other->isA(kClassName) ? static_cast<const MSmfEvent*>(other) : nullptr;
    return smf && smf->m_start == m_start && smf->m_type == m_type && smf->m_value == m_value &&
           smf->m_data == m_data;
}

bool MSmfEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MEvent::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    const int32_t length = getDataLength();
    if (!stream || !stream->writeUInt8(m_type) || !stream->writeInt32(m_value) || !stream->writeInt32(length) ||
        stream->write(m_data.data(), length) != length) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MSmfEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MEvent::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    uint8_t type = 0;
    int32_t value = 0, length = 0;
    if (!stream || !stream->readUInt8(type) || !stream->readInt32(value) || !stream->readInt32(length)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    // Checked before anything is allocated: a hostile length must not size the buffer.
    if (length < 0 || length > kMaxStoredData || length > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (stream->read(data.data(), length) != length) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_type = type;
    m_value = value;
    m_data = std::move(data);
    return true;
}

bool MSmfEvent::storeAttributes(FAttributes& attributes)
{
    if (!MEvent::storeAttributes(attributes))
        return false;
    attributes.setInt64("Type", m_type);
    if (m_value != 0)
        attributes.setInt64("Value", m_value);
    if (!m_data.empty())
        attributes.setBinary("Data", m_data.data(), getDataLength());
    return true;
}

bool MSmfEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MEvent::restoreAttributes(attributes))
        return false;
    int32_t type = m_type, value = 0;
    if (attributes.contains("Type") && (!attributes.getInt32("Type", type) || type < 0 || type > 255))
        return false;
    if (attributes.contains("Value") && !attributes.getInt32("Value", value))
        return false;
    const int32_t size = attributes.contains("Data") ? attributes.getBinarySize("Data") : 0;
    if (size < 0 || size > kMaxStoredData)
        return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size > 0 && !attributes.getBinary("Data", data.data(), size))
        return false;
    m_type = static_cast<uint8_t>(type);
    m_value = value;
    m_data = std::move(data);
    return true;
}
