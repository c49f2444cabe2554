#include "foundation/stream/fstream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmbuffer.h"

CM_REGISTER_ABSTRACT_CLASS(FStream, 0)

namespace {

constexpr int64_t kCopyBlock = 1024;

bool copyBlocks(FEndianStream& from, FEndianStream& to, uint32_t count)
{
    uint8_t block[kCopyBlock];
    int64_t left = count;
    while (left > 0) {
        const int64_t wanted = std::min(kCopyBlock, left);
        const int64_t got = from.read(block, wanted);
        if (got < 0 || got > wanted)
            return false;
        if (got > 0 && to.write(block, got) != got)
            return false;
        if (got < wanted)
            return false;
        left -= wanted;
    }
    return true;
}

bool isLineBreak(uint8_t c)
{
    return c == '\r' || c == '\n';
}

} // namespace

FStream::FStream(const FStream& other) : CmObject(other), FEndianStream(other), m_fileType(other.m_fileType)
{
}

FStream& FStream::operator=(const FStream& other)
{
    FEndianStream::operator=(other);
    m_fileType = other.m_fileType;
    return *this;
}

Orvantide::tresult FStream::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IBStream::iid, ibStream()}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult FStream::StreamInterface::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    const int64_t got = m_stream.read(buffer, static_cast<int64_t>(numBytes));
    if (got <= 0)
        return Orvantide::kResultFalse;
    if (numBytesRead)
        *numBytesRead = static_cast<int32_t>(got);
    return Orvantide::kResultOk;
}

Orvantide::tresult FStream::StreamInterface::write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    if (numBytes < 0)
        return Orvantide::kResultFalse;
    const int64_t written = m_stream.write(buffer, static_cast<int64_t>(numBytes));
    if (written < numBytes)
        return Orvantide::kResultFalse;
    if (numBytesWritten)
        *numBytesWritten = static_cast<int32_t>(written);
    return Orvantide::kResultOk;
}

Orvantide::tresult FStream::StreamInterface::seek(int64_t position, int32_t mode, int64_t* newPosition)
{
    if (mode != kSeekCurrent && mode != kSeekEnd)
        mode = kSeekSet;
    const int64_t result = m_stream.seek(position, mode);
    if (newPosition)
        *newPosition = result;
    return result < 0 ? Orvantide::kResultFalse : Orvantide::kResultOk;
}

bool FStream::seekTarget(int64_t position, int64_t size, int64_t offset, int32_t mode, int64_t& target)
{
    switch (mode) {
    case kSeekSet:
        target = offset;
        return true;
    case kSeekCurrent:
        return !__builtin_add_overflow(position, offset, &target);
    case kSeekEnd:
        return !__builtin_add_overflow(size, offset, &target);
    default:
        return false;
    }
}

Orvantide::tresult FStream::StreamInterface::tell(int64_t* position)
{
    if (!position)
        return Orvantide::kInvalidArgument;
    *position = m_stream.tell();
    return Orvantide::kResultOk;
}

bool FStream::writeTo(FStream& destination)
{
    return destination.copyAllFrom(*this);
}

int64_t FStream::readLine(char* buffer, int64_t bufferSize)
{
    if (!buffer || bufferSize < 1)
        return 0;
    // One place stays free for the terminator, so no byte taken from the stream is dropped.
    int64_t stored = 0;
    while (stored < bufferSize - 1) {
        char c;
        if (read(&c, 1) != 1)
            break;
        buffer[stored++] = c;
        if (c == '\n' || c == 0)
            break;
    }
    int64_t length = stored;
    if (length > 0 && buffer[length - 1] == 0)
        --length;
    else if (length >= 2 && buffer[length - 1] == '\n' && buffer[length - 2] == '\r')
        length -= 2;
    buffer[length] = 0;
    return length;
}

int64_t FStream::writeString(const char* text, bool withTerminator)
{
    if (!text)
        return 0;
    const int64_t count = static_cast<int64_t>(std::strlen(text)) + (withTerminator ? 1 : 0);
    return write(text, count);
}

bool FStream::copyFrom(FStream& source, uint32_t count)
{
    return copyBlocks(source, *this, count);
}

bool FStream::copyTo(FStream& destination, uint32_t count)
{
    return copyBlocks(*this, destination, count);
}

bool FStream::copyAllFrom(FStream& source)
{
    if (&source == this)
        return false;
    if (source.tell() != 0)
        source.rewind();
    uint8_t block[kCopyBlock];
    for (;;) {
        const int64_t got = std::clamp<int64_t>(source.read(block, kCopyBlock), 0, kCopyBlock);
        if (got > 0 && write(block, got) < got)
            return false;
        if (got < kCopyBlock)
            return true;
    }
}

bool FStream::isEqualContent(FStream& other)
{
    if (&other == this)
        return true;
    if (tell() != 0)
        rewind();
    if (other.tell() != 0)
        other.rewind();
    uint8_t mine[kCopyBlock];
    uint8_t theirs[kCopyBlock];
    for (;;) {
        const int64_t a = std::clamp<int64_t>(read(mine, kCopyBlock), 0, kCopyBlock);
        const int64_t b = std::clamp<int64_t>(other.read(theirs, kCopyBlock), 0, kCopyBlock);
        if (a != b || std::memcmp(mine, theirs, static_cast<size_t>(a)) != 0)
            return false;
        if (a < kCopyBlock)
            return true;
    }
}

bool FStream::writeStringWithLength(const char* text)
{
    if (!text)
        return writeInt32(0);
    const size_t length = std::strlen(text) + 1;
    if (length > INT32_MAX)
        return false;
    const auto count = static_cast<int32_t>(length);
    return writeInt32(count) && write(text, count) == count;
}

std::unique_ptr<char[]> FStream::readStringWithLength()
{
    int32_t length = 0;
    if (!readInt32(length) || length <= 0)
        return nullptr;
    const int64_t left = bytesLeft();
    if (left >= 0) {
        if (length > left)
            return nullptr;
        // One byte more, so that the text is terminated whatever the stream held.
        auto text = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(length) + 1);
        if (read(text.get(), length) != length)
            return nullptr;
        text[length] = 0;
        return text;
    }
    // A stream that cannot tell its end: collect only what actually comes.
    std::vector<char> collected;
    while (static_cast<int64_t>(collected.size()) < length) {
        char block[kCopyBlock];
        const int64_t wanted = std::min<int64_t>(kCopyBlock, length - static_cast<int64_t>(collected.size()));
        const int64_t got = read(block, wanted);
        if (got <= 0 || got > wanted)
            return nullptr;
        collected.insert(collected.end(), block, block + got);
    }
    auto text = std::make_unique_for_overwrite<char[]>(collected.size() + 1);
    std::memcpy(text.get(), collected.data(), collected.size());
    text[collected.size()] = 0;
    return text;
}

int64_t FStream::storedStringSize(const char* text)
{
    return text ? static_cast<int64_t>(std::strlen(text)) + 5 : 4;
}

int64_t FStream::bytesLeft()
{
    const int64_t position = tell();
    const int64_t end = seek(0, kSeekEnd);
    if (seek(position, kSeekSet) != position || position < 0 || end < 0)
        return -1;
    return std::max<int64_t>(0, end - position);
}

bool FStream::readTextLine(CmBuffer& target, int32_t trimMode)
{
    FByteBuffer& buffer = target.getBuffer();
    const int64_t start = tell();
    uint8_t c = 0;
    if (start < 0 || read(&c, 1) != 1)
        return false;

    int64_t position = start; // of c
    int64_t first = -1;
    int64_t last = -1;
    int64_t next = -1;
    for (;;) {
        if (isLineBreak(c)) {
            // The next line starts after the whole run of breaks, so empty lines are skipped.
            ++position;
            while (read(&c, 1) == 1 && isLineBreak(c))
                ++position;
            next = position;
            break;
        }
        const bool content = trimMode == 0 || (trimMode == 1 && c != ' ' && c != '\t');
        if (content) {
            if (first < 0)
                first = position;
            last = position;
        }
        ++position;
        if (read(&c, 1) != 1) {
            next = position;
            break;
        }
    }

    bool ok = true;
    if (first < 0) {
        ok = buffer.reserve(1);
        if (ok) {
            buffer.getData()[0] = 0;
            ok = buffer.setLength(0);
        }
    } else {
        const int64_t count = last - first + 1;
        ok = count < static_cast<int64_t>(UINT32_MAX) && buffer.reserve(static_cast<uint32_t>(count + 1));
        if (ok) {
            ok = seek(first, kSeekSet) == first && read(buffer.getData(), count) == count;
            if (ok) {
                buffer.getData()[count] = 0;
                ok = buffer.setLength(static_cast<uint32_t>(count));
            }
        }
    }
    // Even a line that could not be stored is passed over, so that a reading loop moves on.
    seek(next, kSeekSet);
    return ok;
}
