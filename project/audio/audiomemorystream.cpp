#include "project/audio/audiomemorystream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(AudioMemoryStream, 0)
CM_REGISTER_PERSISTENT(AudioMemoryStream)

namespace {

constexpr int32_t kMaxMemoryChannels = 256;

} // namespace

AudioMemoryStream::AudioMemoryStream() : AudioAccessStream(this) {}

AudioMemoryStream::AudioMemoryStream(float rate, int16_t sampleSize, int32_t sampleFormat, int16_t channels)
    : AudioAccessStream(this), m_rate(rate), m_sampleSize(sampleSize), m_sampleFormat(sampleFormat),
      m_channels(channels)
{
}

AudioMemoryStream::AudioMemoryStream(const AudioMemoryStream& other)
    : AudioStream(other), AudioAccessStream(this), m_block(other.m_block), m_frameCount(other.m_frameCount),
      m_position(other.m_position), m_rate(other.m_rate), m_sampleSize(other.m_sampleSize),
      m_sampleFormat(other.m_sampleFormat), m_channels(other.m_channels)
{
}

AudioAccessStream* AudioMemoryStream::openAccess(int32_t mode)
{
    (void)mode;
    return this;
}

bool AudioMemoryStream::growTo(int64_t bytes)
{
    if (bytes < 0 || bytes > kMaxBytes)
        return false;
    if (bytes <= blockSize())
        return true;
    try {
        m_block.resize(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool AudioMemoryStream::setFrameCount(int64_t frames)
{
    const int64_t frameSize = getFrameSize();
    if (frames < 0 || (frameSize > 0 && frames > (kMaxBytes - 4) / frameSize) ||
        !growTo(4 + frames * frameSize))
        return false;
    m_frameCount = frames;
    return true;
}

int64_t AudioMemoryStream::seek(int64_t frame)
{
    m_position = frame;
    return frame;
}

int32_t AudioMemoryStream::read(int32_t frames, void* buffer)
{
    if (frames < 0 || (frames > 0 && buffer == nullptr))
        return kError;
    const int64_t fs = getFrameSize();
    const uint8_t silence = (m_sampleFormat == 0 && m_sampleSize == 8) ? 0x80 : 0x00;
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t n = int64_t(frames) * fs;
    int64_t d = m_position * fs;
    m_position += frames;
    int64_t done = 0;
    if (d < 0) {
        const int64_t lead = std::min(-d, n);
        std::memset(out, silence, size_t(lead));
        done = lead;
        d = 0;
    }
    // Only what the block really holds: a frame count beyond it reads as silence.
    const int64_t end = std::min(m_frameCount * fs, blockSize() - 4);
    if (done < n && d < end) {
        const int64_t copy = std::min(n - done, end - d);
        std::memcpy(out + done, m_block.data() + 4 + d, size_t(copy));
        done += copy;
    }
    if (done < n)
        std::memset(out + done, silence, size_t(n - done));
    return frames;
}

int32_t AudioMemoryStream::write(int32_t frames, const void* buffer)
{
    if (frames < 0 || m_position < 0 || (frames > 0 && buffer == nullptr))
        return frames < 0 || (frames > 0 && buffer == nullptr) ? kError : 0;
    const int64_t fs = getFrameSize();
    const int64_t end = m_position + frames;
    if (fs > 0 && end > (kMaxBytes - 4) / fs)
        return kError;
    if (!growTo(4 + end * fs))
        return kError;
    if (frames > 0)
        std::memcpy(m_block.data() + 4 + m_position * fs, buffer, size_t(int64_t(frames) * fs));
    std::memset(m_block.data(), 0, 4);
    m_frameCount = std::max(m_frameCount, end);
    m_position = end;
    return frames;
}

bool AudioMemoryStream::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    return other != nullptr && other->isA(kClassName) &&
           static_cast<const AudioMemoryStream*>(other)->m_block == m_block;
}

bool AudioMemoryStream::consistent(int64_t blockBytes, int64_t frameCount, int16_t sampleSize,
                                   int16_t channels)
{
    if (frameCount < 0 || channels < 1 || channels > kMaxMemoryChannels || sampleSize < 8 || sampleSize > 64)
        return false;
    const int64_t fs = int64_t(channels) * (sampleSize / 8);
    return frameCount <= (blockBytes - 4) / fs;
}

bool AudioMemoryStream::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint32_t size = 0;
    if (stream == nullptr || !stream->readUInt32(size)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (int64_t(size) > archive.getBytesLeft() || int64_t(size) > kMaxBytes || (size != 0 && size < 4)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<uint8_t> block;
    try {
        block.resize(size);
    } catch (const std::bad_alloc&) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    int64_t frameCount = 0;
    float rate = 0.0f;
    int16_t sampleSize = 0;
    int16_t channels = 0;
    int32_t sampleFormat = 0;
    int32_t trailing = 0;
    const bool read = (size == 0 || stream->read(block.data(), size) == int64_t(size)) &&
                      stream->readInt64(frameCount) && stream->readFloat(rate) &&
                      stream->readInt16(sampleSize) && stream->readInt16(channels) &&
                      stream->readInt32(sampleFormat) && stream->readInt32(trailing);
    if (!read) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    // Nothing is taken unless the whole record makes sense together.
    if ((frameCount > 0 && !consistent(int64_t(size), frameCount, sampleSize, channels)) || frameCount < 0) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_block = std::move(block);
    m_frameCount = frameCount;
    m_rate = rate;
    m_sampleSize = sampleSize;
    m_channels = channels;
    m_sampleFormat = sampleFormat;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AudioMemoryStream::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const auto size = static_cast<uint32_t>(m_block.size());
    const bool ok = stream != nullptr && stream->writeUInt32(size) &&
                    (size == 0 || stream->write(m_block.data(), size) == int64_t(size)) &&
                    stream->writeInt64(m_frameCount) && stream->writeFloat(m_rate) &&
                    stream->writeInt16(m_sampleSize) && stream->writeInt16(m_channels) &&
                    stream->writeInt32(m_sampleFormat) && stream->writeInt32(0);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AudioMemoryStream::storeAttributes(FAttributes& attributes)
{
    attributes.setBinary("Data", m_block.data(), static_cast<int32_t>(m_block.size()));
    attributes.setInt64("FrameCount", m_frameCount);
    attributes.setInt64("Sample Size", m_sampleSize);
    attributes.setInt64("Channels", m_channels);
    attributes.setInt64("Format", m_sampleFormat);
    attributes.setDouble("Rate", m_rate);
    return true;
}

bool AudioMemoryStream::restoreAttributes(FAttributes& attributes)
{
    const int32_t size = attributes.getBinarySize("Data");
    if (size <= 0)
        return false;
    std::vector<uint8_t> block;
    try {
        block.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!attributes.getBinary("Data", block.data(), size))
        return false;
    float rate = m_rate;
    int64_t frameCount = m_frameCount;
    int16_t sampleSize = m_sampleSize;
    int16_t channels = m_channels;
    int32_t sampleFormat = m_sampleFormat;
    (void)attributes.getFloat("Rate", rate);
    (void)attributes.getInt64("FrameCount", frameCount);
    (void)attributes.getInt16("Sample Size", sampleSize);
    (void)attributes.getInt16("Channels", channels);
    (void)attributes.getInt32("Format", sampleFormat);
    // A frame count beyond the data that comes with it is damage, not a longer stream.
    if (!consistent(size, frameCount, sampleSize, channels))
        return false;
    m_block = std::move(block);
    m_rate = rate;
    m_frameCount = frameCount;
    m_sampleSize = sampleSize;
    m_channels = channels;
    m_sampleFormat = sampleFormat;
    return true;
}
