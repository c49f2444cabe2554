#include "studio/engine/zykrendererstream.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audioaccessor.h"
#include "studio/devices/audiostream.h"

CM_REGISTER_CLASS(AStreamRenderer, 1)

namespace {
constexpr int32_t kStreamRendererMaxChannels = 64;
}

AStreamRenderer::AStreamRenderer(AudioStream* stream, int64_t start, int64_t length, CmObject* owner,
                                 bool atProjectRate, double projectRate)
    : ZYKRenderer(start, length, owner), m_stream(Orvantide::IPtr<AudioStream>::share(stream))
{
    open(atProjectRate, projectRate);
}

AStreamRenderer::AStreamRenderer(const AStreamRenderer& other)
    : ZYKRenderer(other.m_start, other.m_length, other.m_owner), m_stream(other.m_stream)
{
    m_flags = other.m_flags;
    m_arrangement.assign(other.m_arrangement);
    open(false, 0.0);
    m_start = other.m_start;
    m_length = other.m_length;
    if (m_accessor) {
        m_position = other.m_position;
        m_accessor->setPosition(m_start + m_position);
    }
}

void AStreamRenderer::open(bool atProjectRate, double projectRate)
{
    m_channelMap.assign(kStreamRendererMaxChannels, -1);
    AudioStream* stream = m_stream.get();
    if (!stream)
        return;
    m_stream->getSpeakerArrangement(m_arrangement);
    auto accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream, 5, false));
    if (!accessor->isOpen())
        return;
    (void)accessor->setSampleFormat(2);
    (void)accessor->setSampleSize(32);
    (void)accessor->setFrameFormat(0);
    const double streamRate = stream->getSampleRate();
    const bool convertRate = atProjectRate && projectRate > 0.0 && streamRate > 0.0 && projectRate != streamRate;
    if (convertRate)
        (void)accessor->setSampleRate(float(projectRate));
    const int64_t frames = stream->getFrameCount();
    if (m_length <= 0)
        m_length = std::max<int64_t>(0, frames - m_start);
    if (convertRate) {
        m_start = int64_t(double(m_start) * projectRate / streamRate);
        m_length = int64_t(double(m_length) * projectRate / streamRate);
    }
    m_streamChannels = std::clamp<int32_t>(stream->getChannelCount(), 0, kStreamRendererMaxChannels);
    if (m_streamChannels < 1)
        return;
    m_chunk.assign(size_t(kChunkFrames) * size_t(m_streamChannels), 0.0f);
    accessor->setPosition(m_start);
    m_accessor = std::move(accessor);
}

AStreamRenderer::~AStreamRenderer() = default;

bool AStreamRenderer::isOpen() const
{
    return m_accessor && m_accessor->isOpen();
}

bool AStreamRenderer::isReady()
{
    return true;
}

bool AStreamRenderer::getSpeakerArrangement(ASpeakerArrangement& out)
{
    return m_stream && m_stream->getSpeakerArrangement(out);
}

void AStreamRenderer::setPosition(int64_t p)
{
    if (p > m_start + m_length || !m_accessor || hasFlag(kFollowTimeline))
        return;
    if (p < m_start) {
        // Widened so that the end stays where it was.
        m_length += m_start - p;
        m_start = p;
    }
    m_accessor->setPosition(p);
    m_chunkFramesLeft = 0;
    m_position = p;
}

void AStreamRenderer::buildChannelMap(int16_t channels)
{
    ASpeakerArrangement source(-1);
    if (m_stream)
        m_stream->getSpeakerArrangement(source);
    for (int32_t c = 0; c < channels && c < kStreamRendererMaxChannels; ++c) {
        int32_t from = -1;
        if (m_streamChannels == 1)
            from = 0;
        else if (const ASpeakerProperty* speaker = m_arrangement.getSpeaker(c))
            from = source.indexOfSpeaker(speaker->getType());
        else if (c < m_streamChannels)
            from = c;
        m_channelMap[size_t(c)] = from < m_streamChannels ? from : -1;
    }
}

void AStreamRenderer::convert(int32_t frames, int32_t chunkIndex, int16_t channels, float** buffers, int64_t offset)
{
    for (int32_t c = 0; c < channels; ++c) {
        float* out = buffers[c] + offset;
        const int32_t from = c < kStreamRendererMaxChannels ? m_channelMap[size_t(c)] : -1;
        if (from < 0) {
            std::fill(out, out + frames, 0.0f);
            continue;
        }
        const float* in = m_chunk.data() + size_t(chunkIndex) * size_t(m_streamChannels) + size_t(from);
        for (int32_t i = 0; i < frames; ++i)
            out[i] = in[size_t(i) * size_t(m_streamChannels)];
    }
}

bool AStreamRenderer::render(int64_t from, int64_t to, int16_t channels, float** buffers)
{
    if (!m_stream || channels < 1 || !buffers || to < from)
        return false;
    const int64_t n = to - from;
    if (hasFlag(kFollowTimeline)) {
        if (from > m_start + m_length) {
            silence(buffers, channels, 0, n);
            return true;
        }
        if (!m_accessor)
            return false;
        m_position = from;
        m_accessor->setPosition(from);
        m_chunkFramesLeft = 0;
    }
    if (m_length <= 0)
        setFlag(kEnded, true);
    if (hasFlag(kEnded)) {
        silence(buffers, channels, 0, n);
        return true;
    }
    if (!m_accessor)
        return false;   // slice files (the REX handler) are not served here yet
    buildChannelMap(channels);
    if (hasFlag(kFollowTimeline)) {
        int64_t done = 0;
        while (done < n) {
            const int32_t want = int32_t(std::min<int64_t>(n - done, kChunkFrames));
            const int32_t got = m_accessor->read(want, m_chunk.data());
            if (got <= 0)
                break;
            convert(got, 0, channels, buffers, done);
            done += got;
        }
        silence(buffers, channels, done, n);
        return true;
    }
    int64_t done = 0;
    while (done < n) {
        if (m_chunkFramesLeft == 0) {
            std::fill(m_chunk.begin(), m_chunk.end(), 0.0f);
            const int32_t got = m_accessor->read(kChunkFrames, m_chunk.data());
            // A failed read plays as the cleared chunk: silence, and the range goes on.
            m_chunkFramesLeft = got > 0 ? got : kChunkFrames;
            m_chunkIndex = 0;
        }
        int64_t k = std::min(n - done, m_length - m_position);
        if (k < 0)
            break;
        k = std::min<int64_t>(k, m_chunkFramesLeft);
        if (k > 0)
            convert(int32_t(k), m_chunkIndex, channels, buffers, done);
        if (k == 0 && n - done < 2)
            break;
        m_position += k;
        m_chunkIndex += int32_t(k);
        done += k;
        m_chunkFramesLeft -= int32_t(k);
        if (m_position >= m_length || k == 0) {
            if (hasFlag(kLoop)) {
                m_position = 0;
                m_chunkFramesLeft = 0;
                m_accessor->setPosition(m_start);
            } else {
                setFlag(kEnded, true);
                break;
            }
        }
    }
    silence(buffers, channels, done, n);
    return true;
}
