#include "project/audio/audioaccessor.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "project/audio/alsamplerateconverter.h"
#include "project/audio/audiobuffer.h"
#include "project/audio/audiobufferpool.h"
#include "project/audio/audioconverter.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

CM_CLASS_WITHOUT_RECORD(AudioAccessor)

// 240B1C51 D83E48E9 9E657DB2 C8A5D205
const Orvantide::TUID Orvantide::IAudioStreamAccessor::iid = {0x51, 0x1C, 0x0B, 0x24, 0x3E, 0xD8, 0xE9, 0x48,
                                                              0x9E, 0x65, 0x7D, 0xB2, 0xC8, 0xA5, 0xD2, 0x05};

namespace {

constexpr int32_t kMaxAccessorChannels = AudioConverter::kMaxChannels;

bool accessorRateValid(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

// trunc toward zero into 64 bits; non-finite or huge values saturate.
int64_t truncTo64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

Orvantide::IAudioStreamAccessor* makeAccessor(AudioStream* stream)
{
    auto* accessor = new AudioAccessor(stream, AudioStream::kRead | AudioStream::kOthersRead, true);
    if (!accessor->isOpen()) {
        accessor->releaseReference();
        return nullptr;
    }
    return accessor;
}

bool startAudioAccessor()
{
    AudioBufferPool::createGlobal();
    AudioAccessor::installCreator();
    return true;
}

bool stopAudioAccessor()
{
    AudioStream::setAccessorCreator(nullptr);
    AudioBufferPool::destroyGlobal();
    return true;
}

const FInitializer s_audioAccessorStart(&startAudioAccessor, "AudioAccessor");
const FTerminator s_audioAccessorStop(&stopAudioAccessor, "AudioAccessor");

// Scratch memory for one call: from the global pool when there is one, given back on every path.
class Scratch {
public:
    bool take(uint64_t bytes)
    {
        if (auto* pool = AudioBufferPool::global())
            return pool->acquire(m_buffer, bytes) && m_buffer.capacity() >= bytes;
        return m_buffer.reserve(bytes);
    }
    ~Scratch()
    {
        if (auto* pool = AudioBufferPool::global())
            pool->release(m_buffer);
    }
    uint8_t* data() const { return m_buffer.data(); }

private:
    AudioBuffer m_buffer;
};

} // namespace

void AudioAccessor::installCreator()
{
    AudioStream::setAccessorCreator(&makeAccessor);
}

AudioAccessor::AudioAccessor(CmObject* source, int32_t mode, bool highQuality) : m_highQuality(highQuality)
{
    if (source == nullptr || !source->isA(AudioStream::kClassName))
        return;
    auto* stream = static_cast<AudioStream*>(source);
    if (!stream->isAvailable() || (stream->isReadOnly() && (mode & AudioStream::kWrite) != 0))
        return;
    m_stream = stream->openAccess(mode);
    if (m_stream == nullptr)
        return;
    if (m_stream->getOwner() != nullptr)
        m_stream->getOwner()->addReference();
    resetFormat();
}

AudioAccessor::AudioAccessor(AudioAccessStream* stream, bool highQuality, bool ownsOpen)
    : m_stream(stream), m_ownsOpen(ownsOpen), m_highQuality(highQuality)
{
    if (m_stream != nullptr && m_stream->getOwner() != nullptr)
        m_stream->getOwner()->addReference();
    resetFormat();
}

AudioAccessor::AudioAccessor(const AudioAccessor& other)
    : CmObject(other), Orvantide::IAudioStreamAccessor(), m_stream(other.m_stream),
      m_position(other.m_position), m_ownsOpen(other.m_ownsOpen), m_ownsShared(false),
      m_highQuality(other.m_highQuality), m_sampleRate(other.m_sampleRate), m_sampleSize(other.m_sampleSize),
      m_frameSize(other.m_frameSize), m_sampleFormat(other.m_sampleFormat),
      m_frameFormat(other.m_frameFormat), m_channels(other.m_channels), m_byteOrder(other.m_byteOrder),
      m_gain(other.m_gain)
{
    // The copy converts on its own; the handle stays the original's to close and release.
    if (other.m_converter != nullptr)
        m_converter = new AudioConverter(*other.m_converter);
    if (m_stream != nullptr && m_stream->getOwner() != nullptr)
        m_stream->getOwner()->addReference();
}

AudioAccessor::~AudioAccessor()
{
    if (m_stream != nullptr) {
        AudioStream* owner = m_stream->getOwner();
        if (m_ownsShared && m_ownsOpen) {
            (void)m_stream->close();
            m_stream->releaseAccess();
        }
        m_stream = nullptr;
        if (owner != nullptr)
            owner->releaseReference();
    }
    if (m_converter != nullptr)
        m_converter->releaseReference();
}

Orvantide::tresult AudioAccessor::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::IAudioStreamAccessor::iid, static_cast<Orvantide::IAudioStreamAccessor*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

AudioAccessor* AudioAccessor::fromInterface(Orvantide::FUnknown* unknown)
{
    return castTo<AudioAccessor>(cmObjectOf(unknown));
}

AudioStream* AudioAccessor::getStream() const
{
    return m_stream ? m_stream->getOwner() : nullptr;
}

void AudioAccessor::resetFormat()
{
    AudioStream* stream = getStream();
    if (stream == nullptr)
        return;
    m_sampleRate = static_cast<float>(stream->getSampleRate());
    m_frameSize = static_cast<int16_t>(stream->getFrameSize());
    m_sampleSize = static_cast<int16_t>(stream->getSampleSize());
    m_sampleFormat = stream->getSampleFormat();
    m_frameFormat = stream->getFrameFormat();
    m_channels = static_cast<int16_t>(stream->getChannelCount());
    m_gain = 1.0f;
    m_byteOrder = 0;
}

void AudioAccessor::copySettings(Orvantide::FUnknown* other)
{
    AudioAccessor* from = fromInterface(other);
    if (from == nullptr || from == this)
        return;
    m_sampleRate = from->m_sampleRate;
    m_frameSize = from->m_frameSize;
    m_sampleSize = from->m_sampleSize;
    m_sampleFormat = from->m_sampleFormat;
    m_frameFormat = from->m_frameFormat;
    m_channels = from->m_channels;
    m_byteOrder = from->m_byteOrder;
}

void AudioAccessor::setFormatFromStream(Orvantide::FUnknown* other, bool withByteOrder)
{
    AudioStream* stream = AudioStream::fromInterface(other);
    if (stream == nullptr)
        return;
    m_sampleRate = static_cast<float>(stream->getSampleRate());
    m_frameSize = static_cast<int16_t>(stream->getFrameSize());
    m_sampleSize = static_cast<int16_t>(stream->getSampleSize());
    m_sampleFormat = stream->getSampleFormat();
    m_frameFormat = stream->getFrameFormat();
    m_channels = static_cast<int16_t>(stream->getChannelCount());
    m_byteOrder = withByteOrder ? static_cast<int16_t>(stream->getByteOrder()) : int16_t(0);
}

int64_t AudioAccessor::lengthBound(int64_t frames, double from, double to, bool highQuality)
{
    return ALSampleRateConverter::outputBound(frames, from, to, highQuality ? 3 : 0);
}

bool AudioAccessor::ratesEqual()
{
    AudioStream* stream = getStream();
    return stream != nullptr && stream->getSampleRate() == static_cast<double>(m_sampleRate);
}

int64_t AudioAccessor::getFrameCount()
{
    AudioStream* stream = getStream();
    if (stream == nullptr)
        return 0;
    const int64_t length = stream->getFrameCount();
    if (ratesEqual())
        return length;
    return lengthBound(length, stream->getSampleRate(), m_sampleRate, m_highQuality);
}

bool AudioAccessor::setSampleRate(float rate)
{
    if (!accessorRateValid(rate))
        return false;
    m_sampleRate = rate;
    return true;
}

bool AudioAccessor::setFrameFormat(int32_t format)
{
    if (format < 0 || format > 2)
        return false;
    m_frameFormat = format;
    return true;
}

bool AudioAccessor::setFrameSize(int16_t size)
{
    if (size < 1)
        return false;
    m_frameSize = size;
    applyLayoutRule(Layout::KeepFrameSize);
    return true;
}

bool AudioAccessor::setSampleSize(int16_t bits)
{
    if (bits < 1)
        return false;
    m_sampleSize = bits;
    applyLayoutRule(Layout::KeepSampleSize);
    return true;
}

bool AudioAccessor::setSampleFormat(int32_t format)
{
    if (format < 0 || format > 2)
        return false;
    m_sampleFormat = format;
    return true;
}

bool AudioAccessor::setChannelCount(int16_t channels)
{
    if (channels < 1 || channels > kMaxAccessorChannels)
        return false;
    m_channels = channels;
    applyLayoutRule(Layout::KeepSampleSize);
    return true;
}

void AudioAccessor::setByteOrder(int16_t order)
{
    m_byteOrder = order != 0 ? 1 : 0;
}

void AudioAccessor::setScaleFactor(float gain)
{
    m_gain = gain;
}

void AudioAccessor::applyLayoutRule(Layout mode)
{
    // A count below 1 cannot come through the setters; a stream may still report one.
    const int32_t c = m_channels;
    if (c < 1)
        return;
    const int32_t b = m_sampleSize / 8;
    const int32_t f = m_frameSize;
    const int32_t s = m_sampleSize;
    // Packed samples, and 24-bit samples in 4-byte containers, stand as set.
    if (f >= c * b && (s >= (f / c) * 8 || s == 24))
        return;
    if (mode == Layout::KeepSampleSize)
        m_frameSize = static_cast<int16_t>(std::min(c * b, int32_t(INT16_MAX)));
    else
        m_sampleSize = static_cast<int16_t>(f * 8 / c);
}

bool AudioAccessor::needsConversion()
{
    AudioStream* stream = getStream();
    if (stream == nullptr)
        return false;
    return stream->getSampleRate() != static_cast<double>(m_sampleRate) ||
           stream->getSampleSize() != m_sampleSize || stream->getFrameSize() != m_frameSize ||
           stream->getSampleFormat() != m_sampleFormat || stream->getFrameFormat() != m_frameFormat ||
           stream->getChannelCount() != m_channels || stream->getByteOrder() != m_byteOrder || m_gain != 1.0f;
}

int64_t AudioAccessor::setPosition(int64_t frame)
{
    // A new place in the source: whatever the rate converter held belongs to the old one.
    if (m_converter != nullptr)
        m_converter->resetRate();
    AudioStream* stream = getStream();
    if (stream == nullptr || ratesEqual() || !accessorRateValid(stream->getSampleRate())) {
        m_position = frame;
        return frame;
    }
    const double q = stream->getSampleRate() / double(m_sampleRate);
    m_position = truncTo64(double(frame) * q);
    return truncTo64(double(m_position) / q);
}

int64_t AudioAccessor::getPosition()
{
    AudioStream* stream = getStream();
    if (stream == nullptr || ratesEqual() || !accessorRateValid(stream->getSampleRate()))
        return m_position;
    return truncTo64(double(m_position) / (stream->getSampleRate() / double(m_sampleRate)));
}

AudioConverter* AudioAccessor::converter()
{
    if (m_converter == nullptr)
        m_converter = new AudioConverter(m_highQuality);
    return m_converter;
}

int32_t AudioAccessor::read(int32_t frames, void* buffer)
{
    AudioStream* stream = getStream();
    if (m_stream == nullptr || stream == nullptr || frames < 0 || (frames > 0 && buffer == nullptr))
        return kError;
    if (m_stream->seek(m_position) != m_position)
        return kError;
    if (!needsConversion()) {
        const int32_t read = m_stream->read(frames, buffer);
        if (read > 0)
            m_position += read;
        return read;
    }
    AudioConverter* conv = converter();
    conv->setSourceFromStream(*stream);
    conv->setTargetFromAccessor(*this);
    conv->setGain(m_gain);
    const double streamRate = stream->getSampleRate();
    const int32_t frameSize = stream->getFrameSize();
    const bool equal = ratesEqual();
    if (!equal && (!accessorRateValid(streamRate) || !accessorRateValid(m_sampleRate)))
        return kError;
    int64_t sourceFrames = equal ? frames : truncTo64(streamRate / double(m_sampleRate) * double(frames));
    if (frames == 0)
        return 0;
    // A request too small for one source frame still reads one; the surplus waits in the converter.
    if (sourceFrames < 1)
        sourceFrames = 1;
    // Rate conversion reads no further than the data: past it the converter only drains its tail.
    if (!equal)
        sourceFrames = std::clamp<int64_t>(stream->getFrameCount() - m_position, 0, sourceFrames);
    if (sourceFrames > INT32_MAX || frameSize < 1)
        return kError;
    Scratch scratch;
    if (!scratch.take(uint64_t(sourceFrames) * uint64_t(frameSize)))
        return kError;
    // The sinc filter first needs its taps of look-ahead: read on until something comes out or the
    // data end, so that 0 means the end and nothing else.
    for (;;) {
        const int32_t read = m_stream->read(int32_t(sourceFrames), scratch.data());
        if (read < 0)
            return read;
        const bool atEnd = !equal && m_stream->getPosition() >= stream->getFrameCount();
        int32_t produced = read;
        if (!conv->convert(buffer, scratch.data(), produced, frames, atEnd))
            return kError;
        if (read > 0)
            m_position += read;
        if (produced > 0 || atEnd || read == 0 || equal)
            return produced;
        sourceFrames = std::clamp<int64_t>(stream->getFrameCount() - m_position, 0, sourceFrames);
    }
}

int32_t AudioAccessor::write(int32_t frames, const void* data, bool flush)
{
    AudioStream* stream = getStream();
    if (m_stream == nullptr || stream == nullptr || frames < 0 || stream->isReadOnly())
        return kError;
    (void)m_stream->seek(m_position);
    if (!needsConversion()) {
        const int32_t written = m_stream->write(frames, data);
        if (written > 0)
            m_position += written;
        return written;
    }
    AudioConverter* conv = converter();
    const double streamRate = stream->getSampleRate();
    const int32_t frameSize = stream->getFrameSize();
    const bool equal = ratesEqual();
    if (!equal && (!accessorRateValid(streamRate) || !accessorRateValid(m_sampleRate)))
        return kError;
    const int64_t streamFrames =
        equal ? frames : lengthBound(frames, m_sampleRate, streamRate, m_highQuality);
    if (streamFrames > INT32_MAX || frameSize < 1)
        return kError;
    int32_t written;
    if (data == nullptr && !flush) {
        if (streamFrames != frames)
            return kNotSupported;
        written = m_stream->write(frames, nullptr);
    } else {
        Scratch scratch;
        if (!scratch.take(uint64_t(std::max<int64_t>(streamFrames, 1)) * uint64_t(frameSize)))
            return kError;
        conv->setSourceFromAccessor(*this);
        conv->setTargetFromStream(*stream);
        conv->setGain(m_gain);
        int32_t count = data == nullptr ? 0 : frames;
        if (!conv->convert(scratch.data(), data, count, int32_t(streamFrames), flush))
            return kError;
        written = m_stream->write(count, scratch.data());
    }
    if (written > 0)
        m_position += written;
    return written;
}
