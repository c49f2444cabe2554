// The stored form of CmBuffer: capacity and fill length as unsigned 32 bits, then the whole block.

#include <algorithm>
#include <cstdint>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/cmbuffer.h"

CM_REGISTER_PERSISTENT(CmBuffer)

namespace {

// Bytes between the position and the end; -1 when the stream cannot tell.
int64_t bufferBytesLeft(FStream& stream)
{
    const int64_t position = stream.tell();
    const int64_t end = stream.seek(0, FStream::kSeekEnd);
    if (stream.seek(position, FStream::kSeekSet) != position || position < 0 || end < 0)
        return -1;
    return std::max<int64_t>(0, end - position);
}

} // namespace

bool CmBuffer::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const uint32_t capacity = m_buffer.getCapacity();
    if (!stream || !stream->writeInt32(int32_t(capacity)) || !stream->writeInt32(int32_t(m_buffer.getLength()))
        || (capacity > 0 && stream->write(m_buffer.getData(), capacity) != int64_t(capacity))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool CmBuffer::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t storedCapacity = 0, storedLength = 0;
    if (!stream || !stream->readInt32(storedCapacity) || !stream->readInt32(storedLength)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const uint32_t capacity = uint32_t(storedCapacity);
    const uint32_t length = uint32_t(storedLength);
    // Checked against what the stream still holds before the block is allocated.
    const int64_t left = bufferBytesLeft(*stream);
    if (length > capacity || (left >= 0 && int64_t(capacity) > left)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    FByteBuffer block;
    if (left >= 0) {
        if (!block.setSize(capacity) || (capacity > 0 && stream->read(block.getData(), capacity) != int64_t(capacity))) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    } else {
        // A stream that cannot tell its end: the block grows only as bytes arrive.
        uint8_t chunk[4096];
        uint32_t got = 0;
        while (got < capacity) {
            const uint32_t wanted = std::min<uint32_t>(sizeof chunk, capacity - got);
            if (stream->read(chunk, wanted) != int64_t(wanted) || !block.append(chunk, wanted)) {
                archive.setError(FObjectArchiveBase::kRecordError);
                return false;
            }
            got += wanted;
        }
        if (!block.setSize(capacity)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    if (!block.setLength(length)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    block.setGrowth(m_buffer.getGrowth());
    m_buffer.takeOver(block);
    return archive.getError() == FObjectArchiveBase::kNoError;
}
