#include "foundation/thread/fchunkheap.h"

#include <cstdlib>
#include <cstring>

namespace {

// A block header in memory: 32-bit size at offset 0, in-use flag at offset 4, 3 spare bytes.
constexpr int32_t kFlagOffset = 4;

uint32_t sizeAt(const uint8_t* header)
{
    uint32_t size = 0;
    std::memcpy(&size, header, sizeof(size));
    return size;
}

void setSizeAt(uint8_t* header, uint32_t size)
{
    std::memcpy(header, &size, sizeof(size));
}

bool inUseAt(const uint8_t* header)
{
    return header[kFlagOffset] != 0;
}

void setInUseAt(uint8_t* header, bool inUse)
{
    header[kFlagOffset] = inUse ? 1 : 0;
}

} // namespace

FChunkHeap::FChunkHeap(int32_t chunkSize)
    : m_chunkSize(chunkSize > 2 * kHeaderSize ? static_cast<uint32_t>(chunkSize) : 2 * kHeaderSize)
{
}

FChunkHeap::~FChunkHeap()
{
    for (int32_t i = 0; i < m_chunks.count(); ++i)
        std::free(m_chunks.at(i).memory);
}

FChunkHeap& FChunkHeap::automationCurveLists()
{
    static FChunkHeap s_heap(0x30000);
    return s_heap;
}

namespace {
[[maybe_unused]] FChunkHeap& s_automationCurveLists = FChunkHeap::automationCurveLists();
}

uint8_t* FChunkHeap::findInChunk(const Chunk& chunk, uint32_t n)
{
    uint8_t* header = chunk.memory;
    uint64_t left = chunk.size;
    uint8_t* candidate = nullptr;
    while (left >= uint64_t(n) + kHeaderSize) {
        const uint32_t size = sizeAt(header);
        if (size == 0) {
            setSizeAt(header, n);
            return header;
        }
        // A header that reaches past the chunk was overwritten by a user: trust nothing after it.
        if (uint64_t(size) + kHeaderSize > left)
            return nullptr;
        if (inUseAt(header)) {
            candidate = nullptr;
        } else if (size >= n) {
            // A split must leave a block of at least one granule: a size of 0 would read as the
            // untouched rest of the chunk.
            if (size > 2 * uint64_t(n) && size >= n + kHeaderSize + kGranule) {
                uint8_t* rest = header + kHeaderSize + n;
                setSizeAt(rest, size - n - kHeaderSize);
                setInUseAt(rest, false);
                setSizeAt(header, n);
            }
            return header;
        } else if (candidate && uint64_t(sizeAt(candidate)) + size + kHeaderSize >= n) {
            setSizeAt(candidate, sizeAt(candidate) + size + kHeaderSize);
            return candidate;
        } else {
            candidate = header;
        }
        left -= uint64_t(size) + kHeaderSize;
        header += uint64_t(size) + kHeaderSize;
    }
    return nullptr;
}

void* FChunkHeap::allocate(int32_t size)
{
    if (size < 0 || size > kMaxBlockSize)
        return nullptr;
    // At least one granule: a size of 0 would read as the untouched rest of the chunk.
    const uint32_t n =
        size == 0 ? kGranule : (static_cast<uint32_t>(size) + kGranule - 1) / kGranule * kGranule;

    FScopedLock guard(&m_lock);
    uint8_t* header = nullptr;
    for (int32_t i = 0; i < m_chunks.count() && !header; ++i)
        header = findInChunk(m_chunks.at(i), n);
    if (!header) {
        uint32_t chunkSize = m_chunkSize;
        while (chunkSize / 2 < n)
            chunkSize *= 2;
        auto* memory = static_cast<uint8_t*>(std::calloc(chunkSize, 1));
        if (!memory)
            return nullptr;
        if (!m_chunks.add(Chunk{chunkSize, memory})) {
            std::free(memory);
            return nullptr;
        }
        m_chunkSize = chunkSize;
        header = memory;
        setSizeAt(header, n);
    }
    setInUseAt(header, true);
    return header + kHeaderSize;
}

bool FChunkHeap::free(void* block)
{
    if (!block)
        return false;
    auto* address = static_cast<uint8_t*>(block);
    FScopedLock guard(&m_lock);
    for (int32_t i = 0; i < m_chunks.count(); ++i) {
        const Chunk& chunk = m_chunks.at(i);
        if (address >= chunk.memory + kHeaderSize && address < chunk.memory + chunk.size) {
            setInUseAt(address - kHeaderSize, false);
            return true;
        }
    }
    return false;
}

int32_t FChunkHeap::countChunks() const
{
    FScopedLock guard(&m_lock);
    return m_chunks.count();
}

uint32_t FChunkHeap::getChunkSize(int32_t index) const
{
    FScopedLock guard(&m_lock);
    return m_chunks.at(index).size;
}

uint32_t FChunkHeap::getCurrentChunkSize() const
{
    FScopedLock guard(&m_lock);
    return m_chunkSize;
}

uint32_t FChunkHeap::getBlockSize(const void* block)
{
    return block ? sizeAt(static_cast<const uint8_t*>(block) - kHeaderSize) : 0;
}
