#include "files/stream/frifffile.h"

#include "foundation/stream/fstream.h"

FRiffFile::FRiffFile(FStream* stream) : m_stream(stream)
{
    if (m_stream)
        m_stream->setSwap(1);
}

bool FRiffFile::beginForm(int32_t formType, uint32_t size)
{
    if (!m_stream)
        return false;
    m_stream->setSwap(1);
    m_stream->rewind();
    m_chunkStart = -1;
    m_typedChunkStart = -1;
    return m_stream->tell() == 0 && m_stream->writeInt32(kRiff) && m_stream->writeUInt32(size) &&
           m_stream->writeInt32(formType);
}

bool FRiffFile::endForm()
{
    if (!m_stream)
        return false;
    const int64_t total = m_stream->tell();
    if (total < 12 || total - 12 > static_cast<int64_t>(kMaxLength))
        return false;
    return m_stream->seek(4, FEndianStream::kSeekSet) == 4 &&
           m_stream->writeUInt32(static_cast<uint32_t>(total - 12)) &&
           m_stream->seek(total, FEndianStream::kSeekSet) == total;
}

bool FRiffFile::beginChunk(int32_t identifier, uint32_t length)
{
    if (!m_stream)
        return false;
    m_chunkStart = m_stream->tell();
    if (m_chunkStart < 0 || m_chunkStart > static_cast<int64_t>(kMaxLength)) {
        m_chunkStart = -1;
        return false;
    }
    return m_stream->writeInt32(identifier) && m_stream->writeUInt32(length);
}

bool FRiffFile::endChunk()
{
    return closeChunk(m_chunkStart, 8);
}

bool FRiffFile::beginTypedChunk(int32_t identifier, int32_t type, uint32_t length)
{
    if (!m_stream)
        return false;
    m_typedChunkStart = m_stream->tell();
    if (m_typedChunkStart < 0 || m_typedChunkStart > static_cast<int64_t>(kMaxLength)) {
        m_typedChunkStart = -1;
        return false;
    }
    return m_stream->writeInt32(identifier) && m_stream->writeUInt32(length) && m_stream->writeInt32(type);
}

bool FRiffFile::endTypedChunk()
{
    return closeChunk(m_typedChunkStart, 12);
}

bool FRiffFile::closeChunk(int64_t& chunkStart, int64_t headerLength)
{
    if (!m_stream || chunkStart < 0)
        return false;
    const int64_t end = m_stream->tell();
    const int64_t length = end - chunkStart - headerLength;
    const int64_t start = chunkStart;
    chunkStart = -1;
    if (length < 0 || length > static_cast<int64_t>(kMaxLength) || end > static_cast<int64_t>(kMaxLength))
        return false;
    return m_stream->seek(start + 4, FEndianStream::kSeekSet) == start + 4 &&
           m_stream->writeUInt32(static_cast<uint32_t>(length)) &&
           m_stream->seek(end, FEndianStream::kSeekSet) == end;
}

bool FRiffFile::readFormHeader(int32_t& formType, uint32_t& size)
{
    formType = 0;
    size = 0;
    if (!m_stream)
        return false;
    m_stream->setSwap(1);
    m_stream->rewind();
    int32_t riff = 0;
    if (m_stream->tell() != 0 || !m_stream->readInt32(riff) || riff != kRiff)
        return false;
    return m_stream->readUInt32(size) && m_stream->readInt32(formType);
}

bool FRiffFile::readChunkHeader(int32_t& identifier, uint32_t& length)
{
    identifier = 0;
    length = 0;
    return m_stream && m_stream->readInt32(identifier) && m_stream->readUInt32(length);
}

bool FRiffFile::readTypedChunkHeader(int32_t& identifier, uint32_t& length, int32_t& type)
{
    type = 0;
    return readChunkHeader(identifier, length) && m_stream->readInt32(type);
}

int64_t FRiffFile::seek(int64_t offset, int32_t mode)
{
    return m_stream ? m_stream->seek(offset, mode) : -1;
}
