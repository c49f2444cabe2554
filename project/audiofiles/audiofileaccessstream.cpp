#include "project/audiofiles/audiofileaccessstream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "files/system/fnfilesystem.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/fstream.h"
#include "project/audio/audiobufferpool.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofilehandler.h"

// ---------------------------------------------------------------------------------------------- plain

AudioFileAccessStream::AudioFileAccessStream(AudioFile* file, Orvantide::IPtr<FStream> fileStream)
    : AudioAccessStream(file), m_fileStream(std::move(fileStream))
{
}

AudioFileAccessStream::~AudioFileAccessStream()
{
    if (m_fileStream)
        (void)close();
}

AudioFile* AudioFileAccessStream::getFile() const
{
    return static_cast<AudioFile*>(m_owner);
}

int64_t AudioFileAccessStream::frameSize() const
{
    int64_t size = 0;
    getFile()->attributes().findInt("AudioFrameSize", size);
    return size;
}

int64_t AudioFileAccessStream::frameCount() const
{
    int64_t count = 0;
    getFile()->attributes().findInt("MediaFrameCount", count);
    return count;
}

int64_t AudioFileAccessStream::dataOffset() const
{
    AudioFileHandler* handler = getFile()->getHandler();
    return handler ? handler->getDataOffset() : 0;
}

int64_t AudioFileAccessStream::cutAtEnd(int64_t position, int64_t frames) const
{
    const int64_t count = frameCount();
    if (count < 0)
        return frames;
    return std::max<int64_t>(0, std::min(frames, count - position));
}

int64_t AudioFileAccessStream::bytePosition()
{
    if (m_bytePosition < 0 && m_fileStream)
        m_bytePosition = m_fileStream->tell();
    return m_bytePosition;
}

int32_t AudioFileAccessStream::read(int32_t frames, void* buffer)
{
    const int64_t size = frameSize();
    if (!m_fileStream || frames <= 0 || size <= 0 || !buffer)
        return kError;
    const int64_t position = getPosition();
    if (position == kError64)
        return kError;
    const int64_t wanted = cutAtEnd(position, frames);
    if (wanted == 0)
        return 0;
    const int64_t got = m_fileStream->read(buffer, wanted * size);
    if (got <= 0) {
        m_bytePosition = -1;
        return static_cast<int32_t>(got);
    }
    m_bytePosition += got;
    // A partial frame at the end of a damaged file is left unread.
    if (got % size) {
        m_bytePosition = -1;
        (void)m_fileStream->seek(-(got % size), FEndianStream::kSeekCurrent);
    }
    return static_cast<int32_t>(got / size);
}

int32_t AudioFileAccessStream::write(int32_t frames, const void* buffer)
{
    const int64_t size = frameSize();
    if (!m_fileStream || frames <= 0 || size <= 0 || !buffer)
        return kError;
    const int64_t start = bytePosition();
    AudioFileHandler* handler = getFile()->getHandler();
    if (start < 0 || !handler || start + frames * size > handler->getDataLimit())
        return kError; // past what the header can record: the file stays valid
    const int64_t written = m_fileStream->write(buffer, frames * size);
    if (written <= 0) {
        m_bytePosition = -1;
        return kError;
    }
    m_bytePosition = start + written;
    m_streamFlags |= kWritten;
    const int64_t end = getPosition();
    if (end != kError64 && end > frameCount())
        getFile()->attributes().setInt("MediaFrameCount", end, 2);
    return static_cast<int32_t>(written / size);
}

int64_t AudioFileAccessStream::seek(int64_t frame)
{
    if (!m_fileStream || frame < 0)
        return kError64;
    const int64_t target = dataOffset() + frame * frameSize();
    if (target == m_bytePosition)
        return frame;
    m_bytePosition = m_fileStream->seek(target, FEndianStream::kSeekSet);
    if (m_bytePosition != target) {
        m_bytePosition = -1;
        return kError64;
    }
    return frame;
}

int64_t AudioFileAccessStream::getPosition()
{
    const int64_t size = frameSize();
    if (!m_fileStream || size <= 0)
        return kError64;
    const int64_t position = bytePosition();
    if (position < 0)
        return kError64;
    return (position - dataOffset()) / size;
}

bool AudioFileAccessStream::close()
{
    if (!m_fileStream)
        return true;
    bool ok = true;
    if (m_streamFlags & kWritten) {
        AudioFileHandler* handler = getFile()->getHandler();
        ok = handler && handler->rewriteHeader(*m_fileStream);
        m_bytePosition = -1;
    }
    if (m_fileStream->isClass("FFileStream")) {
        if (!FNFileSystem::global().closeStream(*m_fileStream))
            ok = false;
    }
    m_fileStream = nullptr;
    if (!ok)
        getFile()->setFileFlag(AudioFile::kHeaderDirty, true);
    return ok;
}

// ---------------------------------------------------------------------------------------------- cache

namespace {

struct CacheState {
    FLock lock;
    std::list<AudioBlockBuffers*> caches; // least recently acquired first
    int32_t expectedChannels = 0;
    int32_t created = 0;
    AudioBufferPool pool{0};
};

CacheState& cacheState()
{
    static CacheState s_state;
    return s_state;
}

int32_t keptCaches(int32_t channels)
{
    return 2 * channels + 4;
}

int32_t poolTarget(int32_t channels)
{
    return 4 * (channels + 1);
}

} // namespace

AudioBlockBuffers::~AudioBlockBuffers()
{
    for (auto& block : m_blocks)
        cacheState().pool.release(block->buffer);
}

int32_t AudioBlockBuffers::countBlocks()
{
    FScopedLock hold(&m_lock);
    return static_cast<int32_t>(m_blocks.size());
}

AudioBlockBuffers::Block* AudioBlockBuffers::takeBlock(int32_t blockIndex)
{
    for (auto& block : m_blocks)
        if (block->blockIndex == blockIndex)
            return block.get();
    Block* block = nullptr;
    if (static_cast<int32_t>(m_blocks.size()) < kBlocksPerFile) {
        auto fresh = std::make_unique<Block>();
        if (!cacheState().pool.acquire(fresh->buffer, kBlockBufferSize))
            return nullptr;
        m_blocks.push_back(std::move(fresh));
        block = m_blocks.back().get();
    } else {
        for (auto& b : m_blocks)
            if (!block || b->stamp < block->stamp)
                block = b.get();
    }
    block->blockIndex = -1;
    block->valid = 0;
    block->stamp = m_nextStamp++;
    return block;
}

int64_t AudioBlockBuffers::copyAt(FStream& stream, int64_t position, uint8_t* destination, int64_t bytes)
{
    const auto index = static_cast<int32_t>(position / m_blockSize);
    FScopedLock hold(&m_lock);
    Block* block = nullptr;
    for (auto& b : m_blocks)
        if (b->blockIndex == index)
            block = b.get();
    if (!block) {
        block = takeBlock(index);
        if (!block)
            return -1;
        const int64_t start = static_cast<int64_t>(index) * m_blockSize;
        if (stream.seek(start, FEndianStream::kSeekSet) != start)
            return -1;
        const int64_t got = stream.read(block->buffer.data(), m_blockSize);
        if (got <= 0)
            return -1;
        block->valid = got;
        block->blockIndex = index;
    }
    const int64_t offset = position % m_blockSize;
    const int64_t n = block->valid > offset ? std::min(block->valid - offset, bytes) : 0;
    if (n > 0)
        std::memcpy(destination, block->buffer.data() + offset, static_cast<size_t>(n));
    return n;
}

AudioBlockBuffers* AudioBlockBuffers::acquireBlockList(AudioFile* file)
{
    CacheState& state = cacheState();
    FScopedLock hold(&state.lock);
    for (auto it = state.caches.begin(); it != state.caches.end(); ++it) {
        if ((*it)->m_file != file)
            continue;
        AudioBlockBuffers* cache = *it;
        ++cache->m_useCount;
        state.caches.splice(state.caches.end(), state.caches, it);
        return cache;
    }
    const int32_t blockSize = kBlockBufferSize - (state.created % 5) * kBlockSizeStep;
    ++state.created;
    auto* cache = new AudioBlockBuffers(file, blockSize);
    state.caches.push_back(cache);
    return cache;
}

void AudioBlockBuffers::releaseBlockList(AudioBlockBuffers* cache)
{
    if (!cache)
        return;
    bool trim = false;
    {
        FScopedLock hold(&cacheState().lock);
        trim = --cache->m_useCount <= 0;
    }
    if (trim)
        trimBlockLists(false);
}

void AudioBlockBuffers::trimBlockLists(bool shrinkPool)
{
    CacheState& state = cacheState();
    std::vector<AudioBlockBuffers*> removed;
    {
        FScopedLock hold(&state.lock);
        int32_t excess = static_cast<int32_t>(state.caches.size()) - keptCaches(state.expectedChannels);
        for (auto it = state.caches.begin(); it != state.caches.end() && excess > 0;) {
            if ((*it)->m_useCount <= 0) {
                removed.push_back(*it);
                it = state.caches.erase(it);
                --excess;
            } else {
                ++it;
            }
        }
        for (auto* cache : removed)
            delete cache;
        if (shrinkPool && state.pool.count() > poolTarget(state.expectedChannels))
            state.pool.trimTo(poolTarget(state.expectedChannels));
    }
}

void AudioBlockBuffers::setExpectedChannels(int32_t count)
{
    {
        FScopedLock hold(&cacheState().lock);
        cacheState().expectedChannels = std::max(0, count);
    }
    trimBlockLists(true);
}

void AudioBlockBuffers::reserveBlockBuffers(int32_t count)
{
    CacheState& state = cacheState();
    FScopedLock hold(&state.lock);
    state.expectedChannels = std::max(0, count);
    int32_t held = 0;
    for (auto* cache : state.caches)
        held += cache->countBlocks();
    const int32_t target = poolTarget(state.expectedChannels);
    const int32_t have = held + state.pool.count();
    if (have < target)
        state.pool.prefill(state.pool.count() + (target - have), kBlockBufferSize);
}

void AudioBlockBuffers::removeBlockList(AudioFile* file)
{
    CacheState& state = cacheState();
    FScopedLock hold(&state.lock);
    for (auto it = state.caches.begin(); it != state.caches.end(); ++it) {
        if ((*it)->m_file == file) {
            AudioBlockBuffers* cache = *it;
            state.caches.erase(it);
            // A stream still using it keeps it alive; the last release frees it.
            cache->m_file = nullptr;
            if (cache->m_useCount <= 0)
                delete cache;
            return;
        }
    }
}

int32_t AudioBlockBuffers::countBlockLists()
{
    FScopedLock hold(&cacheState().lock);
    return static_cast<int32_t>(cacheState().caches.size());
}

int32_t AudioBlockBuffers::poolFreeBuffers()
{
    FScopedLock hold(&cacheState().lock);
    return cacheState().pool.count();
}

void AudioBlockBuffers::resetForTests()
{
    CacheState& state = cacheState();
    FScopedLock hold(&state.lock);
    for (auto it = state.caches.begin(); it != state.caches.end();) {
        if ((*it)->m_useCount <= 0) {
            delete *it;
            it = state.caches.erase(it);
        } else {
            ++it;
        }
    }
    state.created = 0;
    state.expectedChannels = 0;
    state.pool.trimTo(0);
}

// ---------------------------------------------------------------------------------------------- block

AudioBlockAccessStream::AudioBlockAccessStream(AudioFile* file, Orvantide::IPtr<FStream> fileStream)
    : AudioFileAccessStream(file, std::move(fileStream)),
      m_blockList(AudioBlockBuffers::acquireBlockList(file))
{
    if (auto* fs = castTo<FFileStream>(m_fileStream.get()))
        fs->adviseSequential();
}

AudioBlockAccessStream::~AudioBlockAccessStream()
{
    AudioBlockBuffers* cache = m_blockList;
    m_blockList = nullptr;
    bool orphan = false;
    {
        FScopedLock hold(&cacheState().lock);
        orphan = cache->m_file == nullptr && cache->m_useCount <= 1;
    }
    if (orphan) {
        // The file went before this stream: its cache left the list and ends with its last user.
        delete cache;
    } else {
        AudioBlockBuffers::releaseBlockList(cache);
    }
}

int32_t AudioBlockAccessStream::read(int32_t frames, void* buffer)
{
    const int64_t size = frameSize();
    if (!m_fileStream || frames <= 0 || size <= 0 || !buffer)
        return kError;
    const int64_t offset = dataOffset();
    int64_t remaining = cutAtEnd((m_position - offset) / size, frames) * size;
    const int64_t start = m_position;
    auto* out = static_cast<uint8_t*>(buffer);
    while (remaining > 0) {
        const int64_t n = m_blockList->copyAt(*m_fileStream, m_position, out, remaining);
        if (n < 0)
            return kError;
        if (n == 0)
            break;
        m_position += n;
        out += n;
        remaining -= n;
    }
    return static_cast<int32_t>((m_position - start) / size);
}

int32_t AudioBlockAccessStream::write(int32_t frames, const void* buffer)
{
    (void)frames;
    (void)buffer;
    return kError;
}

int64_t AudioBlockAccessStream::seek(int64_t frame)
{
    m_position = dataOffset() + frame * frameSize();
    return frame;
}

int64_t AudioBlockAccessStream::getPosition()
{
    const int64_t size = frameSize();
    if (size <= 0)
        return kError64;
    return (m_position - dataOffset()) / size;
}
