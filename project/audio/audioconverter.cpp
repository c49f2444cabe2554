#include "project/audio/audioconverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/alsamplerateconverter.h"
#include "project/audio/audioaccessor.h"
#include "project/audio/audiobufferpool.h"
#include "studio/devices/iaudiostream.h"
#include "studio/kernels/intfloatconverter.h"

CM_CLASS_WITHOUT_RECORD(AudioConverter)

using Kind = IntFloatConverter::Kind;

struct AudioConverter::Block {
    const uint8_t* data;
    int32_t frames;
    int32_t channels;
    Kind kind;
    int32_t buffer; // the work buffer holding data, or -1 for the caller's source
};

namespace {

std::optional<Kind> kindOf(int32_t sampleSize, int32_t sampleFormat)
{
    switch (sampleSize) {
    case 8:
        if (sampleFormat == 0)
            return Kind::Unsigned8;
        if (sampleFormat == 1)
            return Kind::Signed8;
        return std::nullopt;
    case 16:
        return sampleFormat == 1 ? std::optional(Kind::Int16) : std::nullopt;
    case 24:
        return sampleFormat == 1 ? std::optional(Kind::Int24) : std::nullopt;
    case 32:
        if (sampleFormat == 1)
            return Kind::Int32;
        if (sampleFormat == 2)
            return Kind::Float32;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int32_t bytesOf(Kind kind)
{
    return IntFloatConverter::bytesOf(kind);
}

bool validFormat(const AudioConverter::Format& f)
{
    return f.channels >= 1 && f.channels <= AudioConverter::kMaxChannels && f.frameFormat >= 0 &&
           f.frameFormat <= 2 && kindOf(f.sampleSize, f.sampleFormat).has_value();
}

void swapSamples(uint8_t* out, const uint8_t* in, int64_t samples, int32_t bytes)
{
    for (int64_t i = 0; i < samples; ++i, in += bytes, out += bytes)
        for (int32_t b = 0; b < bytes; ++b)
            out[b] = in[bytes - 1 - b];
}

// Integers of every width as a signed 32-bit word with the sample in its top bits.
int32_t loadTop(const uint8_t* p, Kind kind)
{
    switch (kind) {
    case Kind::Unsigned8:
        return int32_t(uint32_t(p[0] ^ 0x80u) << 24);
    case Kind::Signed8:
        return int32_t(uint32_t(p[0]) << 24);
    case Kind::Int16:
        return int32_t((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 24));
    case Kind::Int24:
        return int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24));
    case Kind::Int32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case Kind::Float32:
        return 0;
    }
    return 0;
}

// Keeps the most significant bytes of the word.
void storeTop(uint8_t* p, int32_t value, Kind kind)
{
    const auto u = static_cast<uint32_t>(value);
    switch (kind) {
    case Kind::Unsigned8:
        p[0] = uint8_t((u >> 24) ^ 0x80u);
        break;
    case Kind::Signed8:
        p[0] = uint8_t(u >> 24);
        break;
    case Kind::Int16:
        p[0] = uint8_t(u >> 16);
        p[1] = uint8_t(u >> 24);
        break;
    case Kind::Int24:
        p[0] = uint8_t(u >> 8);
        p[1] = uint8_t(u >> 16);
        p[2] = uint8_t(u >> 24);
        break;
    case Kind::Int32:
        std::memcpy(p, &value, 4);
        break;
    case Kind::Float32:
        break;
    }
}

// The sample as a number at its own width (for means and gains).
int64_t loadValue(const uint8_t* p, Kind kind)
{
    switch (kind) {
    case Kind::Unsigned8:
        return p[0];
    case Kind::Signed8:
        return int8_t(p[0]);
    case Kind::Int16:
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    case Kind::Int24:
        return loadTop(p, kind) >> 8;
    case Kind::Int32:
        return loadTop(p, kind);
    case Kind::Float32:
        return 0;
    }
    return 0;
}

void storeValue(uint8_t* p, int64_t v, Kind kind)
{
    switch (kind) {
    case Kind::Unsigned8:
        p[0] = uint8_t(std::clamp<int64_t>(v, 0, 255));
        break;
    case Kind::Signed8:
        p[0] = uint8_t(int8_t(std::clamp<int64_t>(v, -128, 127)));
        break;
    case Kind::Int16: {
        const auto s = uint16_t(int16_t(std::clamp<int64_t>(v, -32768, 32767)));
        p[0] = uint8_t(s);
        p[1] = uint8_t(s >> 8);
        break;
    }
    case Kind::Int24:
        storeTop(p, int32_t(uint32_t(std::clamp<int64_t>(v, -8388608, 8388607)) << 8), kind);
        break;
    case Kind::Int32: {
        const auto s = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        std::memcpy(p, &s, 4);
        break;
    }
    case Kind::Float32:
        break;
    }
}

float loadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

void storeFloat(uint8_t* p, float f)
{
    std::memcpy(p, &f, 4);
}

// Blocks of one channel after another into interleaved frames, and back.
void interleave(uint8_t* out, const uint8_t* const* channels, int32_t count, int32_t frames, int32_t bytes)
{
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < count; ++c)
            std::memcpy(out + (int64_t(f) * count + c) * bytes, channels[c] + int64_t(f) * bytes,
                        size_t(bytes));
}

void deinterleave(uint8_t* const* channels, const uint8_t* in, int32_t count, int32_t frames, int32_t bytes)
{
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < count; ++c)
            std::memcpy(channels[c] + int64_t(f) * bytes, in + (int64_t(f) * count + c) * bytes,
                        size_t(bytes));
}

bool nativeFloat(const AudioConverter::Format& f)
{
    return f.sampleSize == 32 && f.sampleFormat == 2 && f.swapBytes == 0;
}

int16_t swapFor(int32_t byteOrder)
{
    return byteOrder != 0 ? 1 : 0;
} // the machine is little-endian

} // namespace

AudioConverter::AudioConverter(bool highQuality) : m_highQuality(highQuality) {}

AudioConverter::AudioConverter(const AudioConverter& other)
    : CmObject(other), m_source(other.m_source), m_target(other.m_target), m_gain(other.m_gain),
      m_highQuality(other.m_highQuality)
{
    if (other.m_rate)
        m_rate = std::make_unique<ALSampleRateConverter>(*other.m_rate);
}

AudioConverter::~AudioConverter()
{
    if (auto* pool = AudioBufferPool::global())
        for (auto& buffer : m_work)
            pool->release(buffer);
}

void AudioConverter::setSourceFromStream(Orvantide::IAudioStream& stream)
{
    m_source = {float(stream.getSampleRate()),   int16_t(stream.getFrameSize()),
                int16_t(stream.getSampleSize()), stream.getSampleFormat(),
                swapFor(stream.getByteOrder()),  int16_t(stream.getChannelCount()),
                stream.getFrameFormat()};
}

void AudioConverter::setTargetFromStream(Orvantide::IAudioStream& stream)
{
    m_target = {float(stream.getSampleRate()),   int16_t(stream.getFrameSize()),
                int16_t(stream.getSampleSize()), stream.getSampleFormat(),
                swapFor(stream.getByteOrder()),  int16_t(stream.getChannelCount()),
                stream.getFrameFormat()};
}

void AudioConverter::setSourceFromAccessor(AudioAccessor& a)
{
    m_source = {a.getSampleRate(),         a.getFrameSize(),    a.getSampleSize(), a.getSampleFormat(),
                swapFor(a.getByteOrder()), a.getChannelCount(), a.getFrameFormat()};
}

void AudioConverter::setTargetFromAccessor(AudioAccessor& a)
{
    m_target = {a.getSampleRate(),         a.getFrameSize(),    a.getSampleSize(), a.getSampleFormat(),
                swapFor(a.getByteOrder()), a.getChannelCount(), a.getFrameFormat()};
}

bool AudioConverter::hasPending() const
{
    return m_rate && m_rate->hasPending();
}

void AudioConverter::resetRate()
{
    if (m_rate)
        m_rate->reset();
}

int64_t AudioConverter::outputFrameCount(int64_t frames) const
{
    if (m_source.sampleRate == m_target.sampleRate)
        return frames;
    return ALSampleRateConverter::outputBound(frames, m_source.sampleRate, m_target.sampleRate,
                                              m_highQuality ? 3 : 0);
}

uint8_t* AudioConverter::work(int32_t index, uint64_t bytes)
{
    AudioBuffer& buffer = m_work[index];
    if (buffer.capacity() >= bytes && buffer.data() != nullptr)
        return buffer.data();
    bool ok;
    if (auto* pool = AudioBufferPool::global()) {
        pool->release(buffer);
        ok = pool->acquire(buffer, std::max<uint64_t>(bytes, 1));
    } else {
        ok = buffer.reserve(std::max<uint64_t>(bytes, 1));
    }
    return ok ? buffer.data() : nullptr;
}

bool AudioConverter::convert(void* destination, const void* source, int32_t& frames, int32_t capacity,
                             bool atEnd)
{
    if (frames < 0 || capacity < 0 || !validFormat(m_source) || !validFormat(m_target) ||
        (frames > 0 && source == nullptr) || destination == nullptr)
        return false;
    // Source blocks of separate buffers are not a layout any stream delivers.
    if (m_source.frameFormat == 2 && m_source.channels > 1)
        return false;
    const bool sameRate = m_source.sampleRate == m_target.sampleRate;
    if (sameRate) {
        if (frames > capacity)
            return false;
        if (fastPath(destination, source, frames))
            return true;
    }

    const Kind sourceKind = *kindOf(m_source.sampleSize, m_source.sampleFormat);
    const Kind targetKind = *kindOf(m_target.sampleSize, m_target.sampleFormat);
    const int32_t sourceBytes = bytesOf(sourceKind);
    Block block{static_cast<const uint8_t*>(source), frames, m_source.channels, sourceKind, -1};
    const int64_t samples = int64_t(frames) * m_source.channels;

    // 1. Byte order, into a work buffer: the caller's data stay as they are.
    if (m_source.swapBytes && sourceBytes > 1) {
        uint8_t* out = work(0, uint64_t(samples) * uint64_t(sourceBytes));
        if (out == nullptr)
            return false;
        swapSamples(out, block.data, samples, sourceBytes);
        block = {out, frames, block.channels, sourceKind, 0};
    }
    // 2. Channel blocks to interleaved frames.
    if (m_source.frameFormat == 1 && block.channels > 1) {
        const int32_t into = block.buffer == 0 ? 1 : 0;
        uint8_t* out = work(into, uint64_t(samples) * uint64_t(sourceBytes));
        if (out == nullptr)
            return false;
        const uint8_t* blocks[kMaxChannels];
        for (int32_t c = 0; c < block.channels; ++c)
            blocks[c] = block.data + int64_t(c) * frames * sourceBytes;
        interleave(out, blocks, block.channels, frames, sourceBytes);
        block = {out, frames, block.channels, sourceKind, into};
    }
    // 3. Down first, and to 24 bits in the source's format, so the cheaper side does the work.
    bool ratePending = !sameRate;
    if (ratePending && (m_target.sampleRate < m_source.sampleRate ||
                        (targetKind == Kind::Int24 && sourceKind != Kind::Int24))) {
        if (!convertRate(block, atEnd, capacity))
            return false;
        ratePending = false;
    }
    // 4, 5: sample format, then channels.
    if (block.kind != targetKind && !convertSampleFormat(block))
        return false;
    if (block.channels != m_target.channels && !convertChannels(block))
        return false;
    // 6. Up last.
    if (ratePending && !convertRate(block, atEnd, capacity))
        return false;
    // 9. Gain, clipped at the target's width.
    if (m_gain != 1.0f && block.frames > 0) {
        const int32_t into = block.buffer == 0 ? 1 : 0;
        const int32_t bytes = bytesOf(targetKind);
        const int64_t n = int64_t(block.frames) * block.channels;
        uint8_t* out = work(into, uint64_t(n) * uint64_t(bytes));
        if (out == nullptr)
            return false;
        const double gain = std::isfinite(m_gain) ? m_gain : 0.0;
        for (int64_t i = 0; i < n; ++i) {
            const uint8_t* in = block.data + i * bytes;
            if (targetKind == Kind::Float32) {
                storeFloat(out + i * bytes, float(loadFloat(in) * gain));
            } else if (targetKind == Kind::Unsigned8) {
                storeValue(out + i, int64_t(std::trunc((double(in[0]) - 128.0) * gain)) + 128, targetKind);
            } else {
                storeValue(out + i * bytes, int64_t(std::trunc(double(loadValue(in, targetKind)) * gain)),
                           targetKind);
            }
        }
        block = {out, block.frames, block.channels, targetKind, into};
    }
    // 10. Target byte order.
    if (m_target.swapBytes && bytesOf(targetKind) > 1 && block.frames > 0) {
        const int32_t into = block.buffer == 0 ? 1 : 0;
        const int32_t bytes = bytesOf(targetKind);
        const int64_t n = int64_t(block.frames) * block.channels;
        uint8_t* out = work(into, uint64_t(n) * uint64_t(bytes));
        if (out == nullptr)
            return false;
        swapSamples(out, block.data, n, bytes);
        block = {out, block.frames, block.channels, targetKind, into};
    }
    if (block.frames > capacity)
        return false;
    if (!emit(destination, block))
        return false;
    frames = block.frames;
    return true;
}

bool AudioConverter::fastPath(void* destination, const void* source, int32_t frames)
{
    const auto& kernels = IntFloatConverter::instance();
    const Kind sourceKind = *kindOf(m_source.sampleSize, m_source.sampleFormat);
    const Kind targetKind = *kindOf(m_target.sampleSize, m_target.sampleFormat);
    const bool sameShape = m_source.channels == m_target.channels &&
                           m_source.frameFormat == m_target.frameFormat && m_source.frameFormat != 2;
    const int32_t samples = frames * m_source.channels;
    if (sameShape && nativeFloat(m_target)) {
        kernels.toFloat(source, static_cast<float*>(destination), samples, sourceKind,
                        m_source.swapBytes != 0, m_gain);
        return true;
    }
    if (sameShape && nativeFloat(m_source)) {
        kernels.fromFloat(static_cast<const float*>(source), destination, samples, targetKind,
                          m_target.swapBytes != 0, m_gain);
        return true;
    }
    const bool stereoSplit = m_source.channels == 2 && m_target.channels == 2 && m_source.frameFormat == 0 &&
                             m_target.frameFormat != 0 && nativeFloat(m_target);
    if (stereoSplit) {
        float* scratch = reinterpret_cast<float*>(work(2, uint64_t(frames) * 8));
        if (scratch == nullptr)
            return false;
        kernels.toFloat(source, scratch, frames * 2, sourceKind, m_source.swapBytes != 0, m_gain);
        float* left;
        float* right;
        if (m_target.frameFormat == 1) {
            left = static_cast<float*>(destination);
            right = left + frames;
        } else {
            left = static_cast<float**>(destination)[0];
            right = static_cast<float**>(destination)[1];
        }
        for (int32_t i = 0; i < frames; ++i) {
            left[i] = scratch[2 * i];
            right[i] = scratch[2 * i + 1];
        }
        return true;
    }
    const bool stereoJoin = m_source.channels == 2 && m_target.channels == 2 && m_source.frameFormat == 1 &&
                            m_target.frameFormat == 0 && nativeFloat(m_source);
    if (stereoJoin) {
        float* scratch = reinterpret_cast<float*>(work(2, uint64_t(frames) * 8));
        if (scratch == nullptr)
            return false;
        const auto* left = static_cast<const float*>(source);
        const float* right = left + frames;
        for (int32_t i = 0; i < frames; ++i) {
            scratch[2 * i] = left[i];
            scratch[2 * i + 1] = right[i];
        }
        kernels.fromFloat(scratch, destination, frames * 2, targetKind, m_target.swapBytes != 0, m_gain);
        return true;
    }
    return false;
}

bool AudioConverter::convertRate(Block& block, bool atEnd, int32_t capacity)
{
    if (!m_rate)
        m_rate = std::make_unique<ALSampleRateConverter>(1, 44100.0, 48000.0, m_highQuality ? 3 : 0);
    m_rate->setChannelCount(block.channels);
    m_rate->setRates(m_source.sampleRate, m_target.sampleRate);
    if (m_rate->getRatio() == 0.0 || m_rate->getChannelCount() != block.channels)
        return false;
    const int32_t into = block.buffer == 0 ? 1 : 0;
    const int32_t bytes = bytesOf(block.kind);
    const uint64_t outBytes = uint64_t(capacity) * uint64_t(block.channels) * uint64_t(bytes);
    uint8_t* out = work(into, std::max<uint64_t>(outBytes, 1));
    if (out == nullptr)
        return false;
    int32_t produced = 0;
    switch (block.kind) {
    case Kind::Float32:
        produced =
            m_rate->processFloat(reinterpret_cast<const float*>(block.data), reinterpret_cast<float*>(out),
                                 block.frames, block.channels, atEnd, capacity);
        break;
    case Kind::Int16:
        produced =
            m_rate->process16(reinterpret_cast<const int16_t*>(block.data), reinterpret_cast<int16_t*>(out),
                              block.frames, block.channels, atEnd, capacity);
        break;
    case Kind::Unsigned8:
        produced = m_rate->process8(block.data, out, block.frames, block.channels, capacity);
        break;
    case Kind::Signed8: {
        // The 8-bit loops take unsigned samples: flip the sign bit there and back.
        const int32_t flipInto = 2;
        const int64_t n = int64_t(block.frames) * block.channels;
        uint8_t* flipped = work(flipInto, std::max<uint64_t>(uint64_t(n), 1));
        if (flipped == nullptr)
            return false;
        for (int64_t i = 0; i < n; ++i)
            flipped[i] = block.data[i] ^ 0x80u;
        produced = m_rate->process8(flipped, out, block.frames, block.channels, capacity);
        for (int64_t i = 0; i < int64_t(produced) * block.channels; ++i)
            out[i] ^= 0x80u;
        break;
    }
    case Kind::Int24: {
        const auto& kernels = IntFloatConverter::instance();
        const int64_t inSamples = int64_t(block.frames) * block.channels;
        const int64_t outSamples = int64_t(capacity) * block.channels;
        auto* floats = reinterpret_cast<float*>(work(2, uint64_t(inSamples + outSamples) * 4 + 4));
        if (floats == nullptr)
            return false;
        kernels.toFloat(block.data, floats, int32_t(inSamples), Kind::Int24, false, 1.0f);
        produced =
            m_rate->processFloat(floats, floats + inSamples, block.frames, block.channels, atEnd, capacity);
        kernels.fromFloat(floats + inSamples, out, produced * block.channels, Kind::Int24, false, 1.0f);
        break;
    }
    case Kind::Int32:
        return false;
    }
    block = {out, produced, block.channels, block.kind, into};
    return true;
}

bool AudioConverter::convertSampleFormat(Block& block)
{
    const Kind from = block.kind;
    const Kind to = *kindOf(m_target.sampleSize, m_target.sampleFormat);
    const bool fromInt = from != Kind::Float32;
    const bool toInt = to != Kind::Float32;
    // The pairs with a rule: no integer widening to 32 bits, nothing from 8 bits to 8 bits alike.
    if (fromInt && toInt) {
        if (from == to || to == Kind::Int32)
            return false;
    }
    const int32_t into = block.buffer == 0 ? 1 : 0;
    const int64_t n = int64_t(block.frames) * block.channels;
    uint8_t* out = work(into, std::max<uint64_t>(uint64_t(n) * uint64_t(bytesOf(to)), 1));
    if (out == nullptr)
        return false;
    const auto& kernels = IntFloatConverter::instance();
    if (!toInt)
        kernels.toFloat(block.data, reinterpret_cast<float*>(out), int32_t(n), from, false, 1.0f);
    else if (!fromInt)
        kernels.fromFloat(reinterpret_cast<const float*>(block.data), out, int32_t(n), to, false, 1.0f);
    else {
        const int32_t inBytes = bytesOf(from);
        const int32_t outBytes = bytesOf(to);
        for (int64_t i = 0; i < n; ++i)
            storeTop(out + i * outBytes, loadTop(block.data + i * inBytes, from), to);
    }
    block = {out, block.frames, block.channels, to, into};
    return true;
}

bool AudioConverter::convertChannels(Block& block)
{
    const int32_t s = block.channels;
    const int32_t d = m_target.channels;
    const Kind kind = block.kind;
    const int32_t bytes = bytesOf(kind);
    const bool multiple = d % s == 0;
    const bool mean = d < s && (s % d == 0 || s <= 2);
    if (kind == Kind::Int24 && !multiple && !(d < s && s % d == 0))
        return false;
    const int32_t into = block.buffer == 0 ? 1 : 0;
    uint8_t* out = work(into, std::max<uint64_t>(uint64_t(block.frames) * uint64_t(d) * uint64_t(bytes), 1));
    if (out == nullptr)
        return false;
    for (int32_t f = 0; f < block.frames; ++f) {
        const uint8_t* in = block.data + int64_t(f) * s * bytes;
        uint8_t* o = out + int64_t(f) * d * bytes;
        if (multiple) {
            const int32_t times = d / s;
            for (int32_t c = 0; c < s; ++c)
                for (int32_t t = 0; t < times; ++t)
                    std::memcpy(o + (int64_t(c) * times + t) * bytes, in + int64_t(c) * bytes, size_t(bytes));
        } else if (d > s) {
            std::memcpy(o, in, size_t(s) * size_t(bytes));
            for (int32_t c = s; c < d; ++c)
                std::memcpy(o + int64_t(c) * bytes, in + int64_t(s - 1) * bytes, size_t(bytes));
        } else if (mean) {
            const int32_t group = s / d;
            for (int32_t c = 0; c < d; ++c) {
                const uint8_t* g = in + int64_t(c) * group * bytes;
                if (kind == Kind::Float32) {
                    float sum = 0.0f;
                    for (int32_t k = 0; k < group; ++k)
                        sum += loadFloat(g + int64_t(k) * bytes);
                    storeFloat(o + int64_t(c) * bytes, sum / float(group));
                } else if (kind == Kind::Int24) {
                    double sum = 0.0;
                    for (int32_t k = 0; k < group; ++k)
                        sum += double(loadValue(g + int64_t(k) * bytes, kind)) / 8388608.0;
                    storeValue(o + int64_t(c) * bytes, int64_t(std::lround(sum / group * 8388608.0)), kind);
                } else {
                    int64_t sum = 0;
                    for (int32_t k = 0; k < group; ++k)
                        sum += loadValue(g + int64_t(k) * bytes, kind);
                    storeValue(o + int64_t(c) * bytes, sum / group, kind); // truncated toward zero
                }
            }
        } else {
            std::memcpy(o, in, size_t(d) * size_t(bytes));
        }
    }
    block = {out, block.frames, d, kind, into};
    return true;
}

bool AudioConverter::emit(void* destination, const Block& block)
{
    const int32_t bytes = bytesOf(block.kind);
    const int32_t channels = block.channels;
    if (block.frames == 0)
        return true;
    if (m_target.frameFormat == 0 || channels == 1) {
        if (m_target.frameFormat == 2) {
            std::memcpy(static_cast<uint8_t**>(destination)[0], block.data,
                        size_t(block.frames) * size_t(bytes));
            return true;
        }
        std::memcpy(destination, block.data, size_t(block.frames) * size_t(channels) * size_t(bytes));
        return true;
    }
    uint8_t* blocks[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c)
        blocks[c] = m_target.frameFormat == 1
                        ? static_cast<uint8_t*>(destination) + int64_t(c) * block.frames * bytes
                        : static_cast<uint8_t**>(destination)[c];
    deinterleave(blocks, block.data, channels, block.frames, bytes);
    return true;
}
