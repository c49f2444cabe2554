// The stored form of FMemoryStream: a 32-bit count and the bytes, or the binary attribute "Data".

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_PERSISTENT(FMemoryStream)

bool FMemoryStream::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const int64_t count = m_block ? m_size : 0;
    // A count that does not fit the stored form is refused rather than cut to its low bits.
    if (!stream || count > INT32_MAX) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    bool ok = stream->writeInt32(static_cast<int32_t>(count));
    if (ok && count > 0)
        ok = stream->write(m_block, count) == count;
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok;
}

bool FMemoryStream::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count))
        return false;
    if (count == 0)
        return true;
    if (count < 0 || count > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (!setSize(count) || m_size != count)
        return false;
    rewind();
    const bool ok = copyFrom(*stream, static_cast<uint32_t>(count));
    rewind();
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok;
}

bool FMemoryStream::storeAttributes(FAttributes& attributes)
{
    if (m_size > INT32_MAX)
        return false;
    return attributes.setBorrowedBinary("Data", m_block, static_cast<int32_t>(m_size));
}

bool FMemoryStream::restoreAttributes(FAttributes& attributes)
{
    const int32_t size = std::max<int32_t>(attributes.getBinarySize("Data"), 0);
    if (!setSize(size))
        return false;
    if (size == 0)
        return true;
    const void* bytes = attributes.getBinaryPointer("Data");
    if (!bytes || m_size != size)
        return false;
    rewind();
    std::memcpy(m_block, bytes, static_cast<size_t>(size));
    return true;
}
