#include "project/audio/zykaudiostreamplayer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/iaudiostreamplayerhost.h"

CM_CLASS_WITHOUT_RECORD(ZYKAudioStreamPlayer)

namespace {
std::atomic<IAudioStreamPlayerHost*> s_streamPlayerHost{nullptr};
// Frames the producer de-interleaves on its stack per step.
constexpr int32_t kStreamPlayerChunk = 256;
} // namespace

void ZYKAudioStreamPlayer::setHost(IAudioStreamPlayerHost* host)
{
    s_streamPlayerHost.store(host, std::memory_order_release);
}

IAudioStreamPlayerHost* ZYKAudioStreamPlayer::getHost()
{
    return s_streamPlayerHost.load(std::memory_order_acquire);
}

ZYKAudioStreamPlayer::ZYKAudioStreamPlayer(int32_t channels) : AudioStreamPlayer(channels) {}

ZYKAudioStreamPlayer::ZYKAudioStreamPlayer(const ZYKAudioStreamPlayer& other)
    : AudioStreamPlayer(other), m_monoGain(other.m_monoGain)
{
}

ZYKAudioStreamPlayer::~ZYKAudioStreamPlayer()
{
    (void)close();
}

double ZYKAudioStreamPlayer::getSampleRate()
{
    IAudioStreamPlayerHost* host = getHost();
    return host ? host->getSampleRate() : AudioStreamPlayer::getSampleRate();
}

int64_t ZYKAudioStreamPlayer::getLatency()
{
    IAudioStreamPlayerHost* host = getHost();
    return host ? std::max<int64_t>(host->getOutputLatency(), 0) : 0;
}

AudioAccessStream* ZYKAudioStreamPlayer::openAccess(int32_t mode)
{
    if ((mode & kWrite) == 0)
        return nullptr;
    // A second writer is refused before anything of the running one is touched.
    if (isOpen())
        return nullptr;
    m_stopped.store(false, std::memory_order_release);
    m_draining.store(false, std::memory_order_release);
    m_written.store(0, std::memory_order_release);
    m_played.store(0, std::memory_order_release);

    IAudioStreamPlayerHost* host = getHost();
    if (!host)
        return nullptr;
    m_monoGain = host->getMonoGain();
    m_rings = std::make_unique<Orvantide::CmTRingBuffer<float>[]>(static_cast<size_t>(m_channels));
    for (int32_t c = 0; c < m_channels; ++c)
        m_rings[static_cast<size_t>(c)].setCapacity(kRingCapacity);
    if (!host->addStreamTrack(this)) {
        m_rings.reset();
        return nullptr;
    }
    host->suspendEngine();
    host->setPlaybackStream(this);
    host->requestResume();
    const Hooks& h = hooks();
    if (h.isUIThread && h.idleStep && h.isUIThread())
        h.idleStep();
    m_notifier = host->getNotifier();
    if (m_notifier)
        m_notifier->addDependent(this);
    m_open.store(true, std::memory_order_release);
    return this;
}

int32_t ZYKAudioStreamPlayer::storedFrames() const
{
    return m_rings ? m_rings[0].count() : 0;
}

int32_t ZYKAudioStreamPlayer::write(int32_t frames, const void* data)
{
    if (isStopped())
        return kError;
    const Hooks& h = hooks();
    if (h.isUIThread && h.idleStep && h.isUIThread())
        h.idleStep();
    // A closed player has nowhere to put the audio: saying it was taken would lose it silently.
    if (!isOpen() || !m_rings || frames < 0 || (frames > 0 && !data))
        return kError;
    const auto* samples = static_cast<const float*>(data);
    float scratch[kStreamPlayerChunk];
    int32_t done = 0;
    int32_t waits = 0;
    while (done < frames) {
        const int32_t stored = storedFrames();
        if (stored > kFillLimit) {
            if (isStopped())
                break;
            sleepFor(kWaitMilliseconds);
            if (++waits == kMaxWaits) {
                m_written.fetch_add(done, std::memory_order_acq_rel);
                return -1;
            }
            continue;
        }
        const int32_t chunk = std::min({frames - done, kFillLimit + 1 - stored, kStreamPlayerChunk});
        const float* frame = samples + static_cast<size_t>(done) * static_cast<size_t>(m_channels);
        // Ring 0 last: the engine sizes its pull by ring 0, so the other rings never hold less.
        for (int32_t c = m_channels - 1; c >= 0; --c) {
            if (m_channels == 1) {
                for (int32_t i = 0; i < chunk; ++i)
                    scratch[i] = frame[i] * m_monoGain;
            } else {
                for (int32_t i = 0; i < chunk; ++i)
                    scratch[i] = frame[static_cast<size_t>(i) * static_cast<size_t>(m_channels) + static_cast<size_t>(c)];
            }
            (void)m_rings[static_cast<size_t>(c)].push(scratch, chunk);
        }
        done += chunk;
        waits = 0;
    }
    m_written.fetch_add(frames, std::memory_order_acq_rel);
    return frames;
}

void ZYKAudioStreamPlayer::popInto(int32_t n, int16_t channels, float** buffers)
{
    for (int32_t c = 0; c < m_channels; ++c)
        (void)m_rings[static_cast<size_t>(c)].pop(c < channels ? buffers[c] : nullptr, n);
    for (int32_t c = m_channels; c < channels; ++c)
        std::memcpy(buffers[c], buffers[c % m_channels], sizeof(float) * static_cast<size_t>(n));
}

bool ZYKAudioStreamPlayer::fillBuffers(int64_t from, int64_t to, int16_t channels, float** buffers)
{
    const int64_t length = to - from;
    if (length < 0 || length > INT32_MAX || channels < 0 || (channels > 0 && !buffers))
        return false;
    if (length == 0)
        return true;
    const auto n = static_cast<int32_t>(length);
    for (int16_t c = 0; c < channels; ++c) {
        if (!buffers[c])
            return false;
    }
    auto silence = [&] {
        for (int16_t c = 0; c < channels; ++c)
            std::memset(buffers[c], 0, sizeof(float) * static_cast<size_t>(n));
    };
    if (isStopped() || !m_rings) {
        silence();
        if (isStopped())
            m_played.fetch_add(n, std::memory_order_acq_rel);
        return true;
    }
    const int32_t available = m_rings[0].count();
    if (available >= n) {
        popInto(n, channels, buffers);
        m_played.fetch_add(n, std::memory_order_acq_rel);
        return true;
    }
    silence();
    if (!isDraining())
        return true; // the position stalls until the producer catches up
    if (available > 0)
        popInto(available, channels, buffers);
    // While draining the block passes even when empty, so the latency after the last frame is played
    // out too.
    m_played.fetch_add(n, std::memory_order_acq_rel);
    return true;
}

void ZYKAudioStreamPlayer::flush()
{
    IAudioStreamPlayerHost* host = getHost();
    const int32_t block = host ? host->getBlockSize() : 0;
    if (block <= 0 || !m_rings)
        return;
    std::vector<float> silence(static_cast<size_t>(block) * static_cast<size_t>(m_channels), 0.0f);
    (void)write(block, silence.data());
    m_draining.store(true, std::memory_order_release);
    for (int32_t i = 0; i < kFlushWaits && storedFrames() > 0; ++i)
        sleepFor(kWaitMilliseconds);
    for (int32_t c = 0; c < m_channels; ++c)
        m_rings[static_cast<size_t>(c)].reset();
}

void ZYKAudioStreamPlayer::freeRings()
{
    m_rings.reset();
}

bool ZYKAudioStreamPlayer::close()
{
    if (!isOpen())
        return true;
    if (!isStopped())
        flush();
    m_stopped.store(true, std::memory_order_release);
    if (IAudioStreamPlayerHost* host = getHost())
        host->removeStreamTrack(this);
    if (m_notifier) {
        m_notifier->removeDependent(this);
        m_notifier = nullptr;
    }
    freeRings();
    m_open.store(false, std::memory_order_release);
    return true;
}

void ZYKAudioStreamPlayer::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (!sender || sender != m_notifier)
        return;
    stop();
    (void)close();
}
