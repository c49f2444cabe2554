#include "midi/events/psysexchunk.h"

#include <algorithm>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(PSysexChunk, 0)

namespace {
constexpr uint8_t kSysexEndOfExclusive = 0xF7;
// Older files split a message over numbered pairs; a digit and the letters after it are the most
// any writer used, and a bound keeps a hostile counter from spinning.
constexpr int32_t kSysexMaxStoredPieces = 64;
} // namespace

bool PSysexChunk::setData(std::span<const uint8_t> bytes, int32_t length)
{
    size_t count = 0;
    if (length <= 0) {
        const auto end = std::find(bytes.begin(), bytes.end(), kSysexEndOfExclusive);
        if (end == bytes.end())
            return false;
        count = static_cast<size_t>(end - bytes.begin()) + 1;
    } else {
        count = std::min(bytes.size(), static_cast<size_t>(length));
    }
    m_bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

bool PSysexChunk::appendData(std::span<const uint8_t> bytes, int32_t length)
{
    if (length < 0)
        return false;
    const size_t count = std::min(bytes.size(), static_cast<size_t>(length));
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

bool PSysexChunk::appendByte(int32_t byte)
{
    m_bytes.push_back(static_cast<uint8_t>(byte));
    return true;
}

int32_t PSysexChunk::getByte(int32_t position) const
{
    if (position < 0 || position >= getByteCount())
        return 0;
    return m_bytes[static_cast<size_t>(position)];
}

bool PSysexChunk::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const auto count = static_cast<uint32_t>(m_bytes.size());
    if (!stream || !stream->writeUInt32(count) || !stream->writeUInt32(count) ||
        stream->write(m_bytes.data(), count) != static_cast<int64_t>(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool PSysexChunk::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint32_t count = 0;
    uint32_t again = 0;
    if (!stream->readUInt32(count) || !stream->readUInt32(again)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    // The size is checked against the record before anything is allocated.
    if (count != again || static_cast<int64_t>(count) > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<uint8_t> bytes(count);
    if (stream->read(bytes.data(), count) != static_cast<int64_t>(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_bytes = std::move(bytes);
    return true;
}

bool PSysexChunk::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("ChunkSize0", getByteCount());
    attributes.setBinary("Chunk0", m_bytes.data(), getByteCount());
    return true;
}

bool PSysexChunk::restoreAttributes(FAttributes& attributes)
{
    int32_t pieces = 1;
    if (attributes.contains("ChunkCounter") && !attributes.getInt32("ChunkCounter", pieces))
        return false;
    if (pieces < 1)
        return true;
    if (pieces > kSysexMaxStoredPieces)
        return false;
    std::vector<uint8_t> appended;
    for (int32_t i = 0; i < pieces; ++i) {
        const char suffix = static_cast<char>('0' + i);
        const std::string sizeKey = std::string("ChunkSize") + suffix;
        const std::string dataKey = std::string("Chunk") + suffix;
        int32_t size = 0;
        if (!attributes.getInt32(sizeKey.c_str(), size) || size < 0 ||
            attributes.getBinarySize(dataKey.c_str()) != size)
            return false;
        const size_t at = appended.size();
        appended.resize(at + static_cast<size_t>(size));
        if (size > 0 && !attributes.getBinary(dataKey.c_str(), appended.data() + at, size))
            return false;
    }
    m_bytes.insert(m_bytes.end(), appended.begin(), appended.end());
    return true;
}

bool PSysexChunk::isEqual(const CmObject* other) const
{
    const auto* chunk = castTo<PSysexChunk>(const_cast<CmObject*>(other));
    return chunk && chunk->m_bytes == m_bytes;
}
