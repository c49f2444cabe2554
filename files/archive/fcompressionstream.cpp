#include "files/archive/fcompressionstream.h"

#include <algorithm>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstreamcounter.h"
#include "foundation/util/fcompressionengine.h"
#include "foundation/util/icompressor.h"
#include "foundation/util/idecompressor.h"

CM_CLASS_WITHOUT_RECORD(FCompressionStream)

FCompressionStream::FCompressionStream(FStream* stream, FCompressionEngine* engine)
    : m_source(Orvantide::IPtr<FStream>::share(stream)),
      m_engine(engine ? Orvantide::IPtr<FCompressionEngine>::share(engine) : findDefaultCompressionEngine()),
      m_unpackedSize(kUnknownSize)
{
}

FCompressionStream::FCompressionStream(FStream* stream, const FUID& engineId)
    : m_source(Orvantide::IPtr<FStream>::share(stream)),
      m_engine(castTo<FCompressionEngine>(FComponentRegistry::global().createById(nullptr, engineId))),
      m_unpackedSize(kUnknownSize)
{
}

FCompressionStream::FCompressionStream(FStream* source, FCompressionEngine* engine, int64_t unpackedSize)
    : m_source(Orvantide::IPtr<FStream>::share(source)),
      m_engine(Orvantide::IPtr<FCompressionEngine>::share(engine)),
      m_unpackedSize(unpackedSize > 0 ? unpackedSize : 0)
{
}

FCompressionStream::FCompressionStream(const FCompressionStream& other)
    : FStream(other), m_source(other.m_source), m_engine(other.m_engine), m_unpackedSize(other.m_unpackedSize)
{
}

FCompressionStream::~FCompressionStream()
{
    endAll();
}

void FCompressionStream::endAll()
{
    if (m_compressor && !m_compressor->finish())
        m_failed = true;
    m_compressor.reset();
    if (m_decompressor)
        (void)m_decompressor->close();
    m_decompressor.reset();
}

bool FCompressionStream::beginCompression(float level)
{
    endAll();
    m_position = 0;
    m_failed = true;
    if (!m_source || !m_engine)
        return false;
    m_compressor = m_engine->createCompressor();
    if (!m_compressor || !m_compressor->open(*m_source, level)) {
        m_compressor.reset();
        return false;
    }
    m_failed = false;
    return true;
}

bool FCompressionStream::endCompression()
{
    if (!m_compressor)
        return false;
    const bool finished = m_compressor->finish();
    m_compressor.reset();
    if (!finished)
        m_failed = true;
    return finished && !m_failed;
}

bool FCompressionStream::beginDecompression(int64_t expectedSize)
{
    endAll();
    m_unpackedSize = expectedSize >= 0 ? expectedSize : kUnknownSize;
    m_sourceStart = m_source ? std::max<int64_t>(m_source->tell(), 0) : 0;
    return restart();
}

bool FCompressionStream::start()
{
    endAll();
    m_sourceStart = 0;
    return restart();
}

bool FCompressionStream::restart()
{
    if (m_decompressor)
        (void)m_decompressor->close();
    m_decompressor.reset();
    m_position = 0;
    m_failed = true;
    if (!m_source || !m_engine)
        return false;
    if (m_source->seek(m_sourceStart, kSeekSet) != m_sourceStart)
        return false;
    m_decompressor = m_engine->createDecompressor();
    if (!m_decompressor || !m_decompressor->open(*m_source)) {
        m_decompressor.reset();
        return false;
    }
    m_failed = false;
    return true;
}

int64_t FCompressionStream::read(void* buffer, int64_t count)
{
    const bool sized = m_unpackedSize != kUnknownSize;
    if (m_failed || !m_decompressor || !buffer || count <= 0 || (sized && m_position >= m_unpackedSize))
        return 0;
    if (sized && count > m_unpackedSize - m_position)
        count = m_unpackedSize - m_position;
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < count) {
        const int64_t step = count - total > INT32_MAX ? INT32_MAX : count - total;
        const int32_t got = m_decompressor->read(bytes + total, static_cast<int32_t>(step));
        if (got < 0) {
            m_failed = true;
            return 0;
        }
        if (got == 0)
            break;
        total += got;
    }
    if (sized && total < count) {
        m_failed = true; // the stored data end before the size the caller was promised
        return 0;
    }
    m_position += total;
    // At the promised end the packed stream must end well too: its checksum comes after the data.
    if (sized && m_position == m_unpackedSize) {
        uint8_t probe = 0;
        if (m_decompressor->read(&probe, 1) < 0) {
            m_failed = true;
            return 0;
        }
    }
    return total;
}

int64_t FCompressionStream::write(const void* buffer, int64_t count)
{
    if (m_failed || !m_compressor || !buffer || count <= 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (int64_t done = 0; done < count;) {
        const int64_t step = count - done > INT32_MAX ? INT32_MAX : count - done;
        if (!m_compressor->write(bytes + done, static_cast<int32_t>(step))) {
            m_failed = true;
            return 0;
        }
        done += step;
    }
    m_position += count;
    return count;
}

int64_t FCompressionStream::seek(int64_t offset, int32_t mode)
{
    if (m_decompressor && m_decompressor->canSeek()) {
        const int64_t at = m_decompressor->seek(offset, mode);
        if (at >= 0)
            m_position = at;
        return at;
    }
    const bool sized = m_unpackedSize != kUnknownSize;
    int64_t target = offset;
    if (mode == kSeekCurrent)
        target = m_position + offset;
    else if (mode == kSeekEnd && sized)
        target = m_unpackedSize + offset;
    else if (mode != kSeekSet)
        return -1;
    if (target < 0 || (sized && target > m_unpackedSize))
        return -1;
    if (target == m_position)
        return m_position;
    if (!m_decompressor)
        return -1;
    if (target < m_position && !restart())
        return -1;
    std::vector<uint8_t> skip(65536);
    while (m_position < target) {
        const int64_t step = std::min<int64_t>(target - m_position, 65536);
        const int64_t got = read(skip.data(), step);
        if (got != step)
            return sized || m_failed ? -1 : m_position; // unknown size: stops at the packed end
    }
    return m_position;
}

// ---- free functions

Orvantide::IPtr<FCompressionEngine> findDefaultCompressionEngine(FComponentRegistry* registry)
{
    FComponentRegistry& from = registry ? *registry : FComponentRegistry::global();
    const int32_t count = from.countInCategory(FCompressionEngine::kCategory);
    for (int32_t i = 0; i < count; ++i) {
        auto engine = castTo<FCompressionEngine>(from.createAt(nullptr, FCompressionEngine::kCategory, i));
        if (engine && engine->getEngineType() == 1)
            return engine;
    }
    return {};
}

float estimateCompressionRatio(FStream& source, FCompressionEngine* engine, float level)
{
    constexpr int64_t kSample = 8192;
    auto counter = Orvantide::IPtr<FStreamCounter>::adopt(new FStreamCounter);
    int64_t total = 0;
    bool allWritten = true;
    {
        auto packer =
            Orvantide::IPtr<FCompressionStream>::adopt(new FCompressionStream(counter.get(), engine));
        if (!packer->getEngine() || !packer->beginCompression(level))
            return 1.0f;
        std::vector<uint8_t> buffer(kSample);
        while (total < kSample) {
            const int64_t got = source.read(buffer.data(), kSample);
            if (got <= 0)
                break;
            total += got;
            if (packer->write(buffer.data(), got) != got) {
                allWritten = false;
                break;
            }
        }
        allWritten = packer->endCompression() && allWritten;
    }
    if (!allWritten || total <= 0)
        return 1.0f;
    return static_cast<float>(counter->getSize()) / static_cast<float>(total);
}

namespace {

// False when the hook asks to stop.
bool reportCompressionProgress(UProgressHook* hook, int64_t total)
{
    if (!hook)
        return true;
    hook->setProgress(static_cast<int32_t>(total / hook->getScale()));
    return !hook->isCanceled();
}

} // namespace

bool compressStream(FStream& source, FStream& destination, FCompressionEngine* engine, float level,
                    UProgressHook* hook)
{
    constexpr int64_t kBlock = 65536;
    auto packer = Orvantide::IPtr<FCompressionStream>::adopt(new FCompressionStream(&destination, engine));
    if (!packer->beginCompression(level))
        return false;
    std::vector<uint8_t> buffer(kBlock);
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        const int64_t got = source.read(buffer.data(), kBlock);
        if (got > 0) {
            ok = packer->write(buffer.data(), got) == got;
            total += got;
        }
        if (ok && !reportCompressionProgress(hook, total))
            ok = false;
        if (!ok || got < 1)
            break;
    }
    // Ended even after a cancellation, so what reached the destination is a whole packed stream.
    const bool finished = packer->endCompression();
    return ok && finished;
}

bool decompressStream(FStream& source, FStream& destination, FCompressionEngine* engine, UProgressHook* hook,
                      int32_t bufferSize)
{
    auto unpacker = Orvantide::IPtr<FCompressionStream>::adopt(new FCompressionStream(&source, engine));
    if (!unpacker->beginDecompression(FCompressionStream::kUnknownSize))
        return false;
    const int64_t block = bufferSize > 0 ? bufferSize : 65536;
    std::vector<uint8_t> buffer(static_cast<size_t>(block));
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        const int64_t got = unpacker->read(buffer.data(), block);
        const int64_t written = got > 0 ? destination.write(buffer.data(), got) : 0;
        ok = got == written;
        total += std::max<int64_t>(written, 0);
        if (ok && !reportCompressionProgress(hook, total))
            ok = false;
        if (!ok || got <= 0)
            break;
    }
    // A read of 0 ends the copy both at the packed end and at damaged data: only the first is whole.
    return ok && unpacker->isValid();
}

// ---- FDecompressedCopy

FDecompressedCopy::FDecompressedCopy(FStream& stream) : m_source(stream)
{
    auto* packed = castTo<FCompressionStream>(&stream);
    if (!packed)
        return;
    const int64_t expected = packed->getExpectedSize();
    if (expected <= 0 || expected > kMaxCopySize)
        return;
    auto memory = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    // The claimed size only bounds the copy: memory follows what the data really hold.
    std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(expected, 65536)));
    int64_t copied = 0;
    while (copied < expected) {
        const int64_t step = std::min<int64_t>(expected - copied, static_cast<int64_t>(block.size()));
        const int64_t got = packed->read(block.data(), step);
        if (got <= 0)
            break;
        if (memory->write(block.data(), got) != got)
            return;
        copied += got;
    }
    // Damaged data stay visible: the caller reads the failed stream, not a quietly short copy.
    if (!packed->isValid())
        return;
    memory->rewind();
    m_memoryStream = std::move(memory);
}

FDecompressedCopy::~FDecompressedCopy() = default;

FStream& FDecompressedCopy::getStream()
{
    return m_memoryStream ? static_cast<FStream&>(*m_memoryStream) : m_source;
}
