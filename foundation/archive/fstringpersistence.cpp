// The stored form of a string: a 32-bit length counting the terminator, then the bytes with it.

#include <algorithm>
#include <cstdlib>

#include "foundation/object/fstring.h"
#include "foundation/stream/fendianstream.h"

namespace Orvantide {

bool String::readFromStream(FEndianStream& stream)
{
    int32_t stored = 0;
    if (!stream.readInt32(stored))
        return false;
    if (stored > kMaxStoredLength) {
        stream.seek(stored, FEndianStream::kSeekCurrent);
        return false;
    }
    if (stored <= 0) {
        setLength(0);
        return stored == 0;
    }
    // Allocate no more than the stream can still deliver (when it can say).
    int32_t wanted = stored;
    const int64_t here = stream.tell();
    const int64_t end = here >= 0 ? stream.seek(0, FEndianStream::kSeekEnd) : -1;
    if (here >= 0 && stream.seek(here, FEndianStream::kSeekSet) != here)
        return false;
    if (end >= here && here >= 0 && end - here < wanted)
        wanted = static_cast<int32_t>(end - here);
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(wanted) + 1));
    if (block == nullptr)
        return false;
    const int64_t got = wanted > 0 ? std::max<int64_t>(0, stream.read(block, wanted)) : 0;
    // The stored terminator is forced; a short read keeps what arrived.
    block[got < stored ? got : stored - 1] = 0;
    adoptBuffer(block);
    fitBlock();
    return got == stored;
}

bool String::writeToStream(FEndianStream& stream) const
{
    if (m_text == nullptr)
        return stream.writeInt32(0);
    const int32_t stored = length() + 1;
    return stream.writeInt32(stored) && stream.write(m_text, stored) == stored;
}

} // namespace Orvantide
