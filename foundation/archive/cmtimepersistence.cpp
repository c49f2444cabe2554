// The stored form of CmTime: seconds as a 64-bit number (version 1; older records held 32 bits), or
// the attribute "Seconds".

#include <cstdint>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/cmtime.h"

CM_REGISTER_PERSISTENT(CmTime)

namespace {

// Times of day east of Greenwich lie up to 14 hours before the reference day; the 32-bit record
// held them modulo 2^32.
constexpr int64_t kWrappedTimeOfDay = 14 * 3600;

} // namespace

bool CmTime::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt64(m_seconds)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool CmTime::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (archive.getVersion() >= 1) {
        int64_t seconds = 0;
        if (!stream->readInt64(seconds)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        m_seconds = seconds;
        return true;
    }
    uint32_t stored = 0;
    if (!stream->readUInt32(stored)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_seconds = stored;
    if (m_seconds >= (int64_t(1) << 32) - kWrappedTimeOfDay)
        m_seconds -= int64_t(1) << 32;
    return true;
}

bool CmTime::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("Seconds", m_seconds);
}

bool CmTime::restoreAttributes(FAttributes& attributes)
{
    int64_t seconds = 0;
    if (!attributes.getInt64("Seconds", seconds))
        return false;
    m_seconds = seconds;
    return true;
}
