#include "studio/engine/zykaudioclick.h"

#include <cmath>

#include "files/path/fnpath.h"
#include "platform/thread.h"
#include "project/audio/audioaccessor.h"
#include "project/audiofiles/audiofile.h"
#include "studio/engine/zykoperator.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/kernels/zykfaderlaw.h"
#include "transport/time/tgtransport.h"

namespace {
std::atomic<ZykAudioClick*> s_click{nullptr};
} // namespace

ZykAudioClick::ZykAudioClick(TTransport* transport)
{
    ZykAudioClick* none = nullptr;
    (void)s_click.compare_exchange_strong(none, this, std::memory_order_acq_rel);
    if (!transport)
        transport = TGTransport::instance();
    if (transport && transport->addListener(this))
        m_transport = Orvantide::IPtr<TTransport>::share(transport);
}

ZykAudioClick::~ZykAudioClick()
{
    if (m_transport)
        (void)m_transport->removeListener(this);
    ZykAudioClick* self = this;
    (void)s_click.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // No rendering runs any more: the sounds go.
    delete m_accentSample.exchange(nullptr);
    delete m_normalSample.exchange(nullptr);
}

float ZykAudioClick::levelFor(double x)
{
    if (!(x >= 0.0))
        x = 0.0;
    if (x > 1.0)
        x = 1.0;
    return static_cast<float>(zykfader::faderPositionToGain(static_cast<int32_t>(x * 32767.0)));
}

int64_t ZykAudioClick::getAccentSampleLength() const
{
    const Sound* s = m_accentSample.load(std::memory_order_acquire);
    return s ? s->length : 0;
}

int64_t ZykAudioClick::getNormalSampleLength() const
{
    const Sound* s = m_normalSample.load(std::memory_order_acquire);
    return s ? s->length : 0;
}

void ZykAudioClick::publishSound(std::atomic<Sound*>& slot, std::unique_ptr<Sound> sound)
{
    std::unique_ptr<Sound> old(slot.exchange(sound.release(), std::memory_order_seq_cst));
    // A rendering that began before the exchange may still read the old sound.
    while (old && m_rendering.load(std::memory_order_seq_cst) != 0)
        platform::sleepMilliseconds(1);
}

bool ZykAudioClick::loadClickSample(const std::string& path, std::atomic<Sound*>& slot)
{
    publishSound(slot, nullptr);
    if (path.empty() || !(m_sampleRate > 0.0))
        return false;
    auto fsPath = Orvantide::IPtr<FNPath>::adopt(new FNPath(path.c_str(), FPath::kFile));
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(fsPath.get(), false));
    if (!file->isAvailable() || file->getStatus() != 0)
        return false;
    auto accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(file.get(), 1, true));
    if (!accessor->isOpen())
        return false;
    (void)accessor->setSampleRate(static_cast<float>(m_sampleRate));
    (void)accessor->setSampleSize(32);
    (void)accessor->setSampleFormat(2);
    (void)accessor->setChannelCount(1);
    (void)accessor->setFrameSize(4);
    int64_t frames = accessor->getFrameCount();
    const double fileRate = file->getSampleRate();
    if (fileRate > 0.0 && fileRate != m_sampleRate)
        frames = std::min<int64_t>(frames, static_cast<int64_t>(std::ceil(double(frames) * m_sampleRate / fileRate)));
    // Only the first tenth of a second ever sounds; a longer file is read no further.
    frames = std::min<int64_t>(frames, clickLength());
    if (frames <= 0)
        return false;
    auto sound = std::make_unique<Sound>();
    sound->samples = std::make_unique<float[]>(size_t(frames));
    int64_t done = 0;
    while (done < frames) {
        const int32_t n = accessor->read(static_cast<int32_t>(std::min<int64_t>(frames - done, 8192)),
                                         sound->samples.get() + done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done <= 0)
        return false;
    sound->length = done;
    publishSound(slot, std::move(sound));
    return true;
}

ZykAudioClick* ZykAudioClick::getInstance()
{
    return s_click.load(std::memory_order_acquire);
}

double ZykAudioClick::pitchFor(double base, double x)
{
    if (x < 0.5)
        return base / 2.0 + base * x;
    if (x > 0.5)
        return base + 2.0 * base * (x - 0.5);
    return base;
}

int32_t ZykAudioClick::toStored(float gain)
{
    // NaN falls to 0.
    const float clamped = gain > 1.0f ? 1.0f : (gain >= 0.0f ? gain : 0.0f);
    return static_cast<int32_t>(clamped * 32767.0f + 0.5f);
}

ZykAudioClick::Click ZykAudioClick::getEntry(bool countIn, int32_t index) const
{
    const Queue& q = countIn ? m_countIn : m_play;
    const Entry& entry = q.entries[((index % kQueueSize) + kQueueSize) % kQueueSize];
    return {entry.accent != 0, entry.position};
}

void ZykAudioClick::queue(Queue& q, bool accent, int64_t position)
{
    const int32_t at = q.write.load(std::memory_order_relaxed);
    q.entries[at] = {position, accent ? 1 : 0, 0};
    q.write.store((at + 1) % kQueueSize, std::memory_order_release);
}

void ZykAudioClick::queuePlayClick(bool accent, int64_t position)
{
    queue(m_play, accent, position);
}

void ZykAudioClick::queueCountInClick(bool accent, int64_t position)
{
    queue(m_countIn, accent, position);
}

bool ZykAudioClick::transportStopped()
{
    for (Queue* q : {&m_play, &m_countIn}) {
        q->write.store(0, std::memory_order_release);
        q->read.store(0, std::memory_order_release);
    }
    return true;
}

void ZykAudioClick::renderClicks(int64_t blockPosition, int32_t count, bool playing, float leftGain,
                                 float rightGain, float* left, float* right)
{
    const int64_t length = clickLength();
    if (length <= 0 || count <= 0 || !left || !right)
        return;
    // Counted, so that a replaced sound is freed only after this call.
    struct Rendering {
        std::atomic<int32_t>& count;
        explicit Rendering(std::atomic<int32_t>& c) : count(c) { count.fetch_add(1, std::memory_order_seq_cst); }
        ~Rendering() { count.fetch_sub(1, std::memory_order_seq_cst); }
    } rendering(m_rendering);
    int64_t remaining = count;
    for (;;) {
        // Count-in clicks come first; the play queue sounds only while playing.
        Queue* q = !m_countIn.empty() ? &m_countIn : (playing && !m_play.empty() ? &m_play : nullptr);
        if (!q)
            return;
        const int32_t at = q->read.load(std::memory_order_relaxed);
        const Entry& entry = q->entries[at];
        for (;;) {
            const int64_t d = blockPosition - entry.position;
            const int64_t e = d + remaining;
            if (e < 0)
                return; // starts after this block
            if (d >= length) {
                q->read.store((at + 1) % kQueueSize, std::memory_order_release);
                break; // over: the next entry
            }
            if (d < 0) {
                // Starts inside the block: the outputs move on to its first sample.
                if (e <= 0)
                    return;
                left += -d;
                right += -d;
                remaining = e;
                blockPosition = entry.position;
                continue;
            }
            if (e <= length) {
                renderClick(left, right, leftGain, rightGain, d, remaining, entry.accent != 0);
                return;
            }
            const int64_t n = length - d;
            renderClick(left, right, leftGain, rightGain, d, n, entry.accent != 0);
            left += n;
            right += n;
            remaining -= n;
            blockPosition = entry.position + length;
        }
    }
}

void ZykAudioClick::renderClick(float* left, float* right, float leftGain, float rightGain, int64_t offset,
                                int64_t count, bool accent) const
{
    if (m_soundFiles.load(std::memory_order_relaxed)) {
        const Sound* sound = (accent ? m_accentSample : m_normalSample).load(std::memory_order_seq_cst);
        if (sound && sound->samples) {
            const float level =
                2.0f * (accent ? m_accentSoundGain : m_normalSoundGain).load(std::memory_order_relaxed);
            for (int64_t i = 0; i < count && offset + i < sound->length; ++i) {
                const float v = level * sound->samples[size_t(offset + i)];
                left[i] += v * leftGain;
                right[i] += v * rightGain;
            }
            return;
        }
    }
    const double length = double(clickLength());
    const double level =
        double((accent ? m_accentGain : m_normalGain).load(std::memory_order_relaxed)) * 0.499999;
    const double pitch = accent ? m_accentPitch : m_normalPitch;
    const int64_t period = pitch > 0.0 ? static_cast<int64_t>(m_sampleRate / pitch) : 0;
    if (period <= 0)
        return;
    const int64_t half = static_cast<int64_t>(double(period) * 0.5);
    int64_t phase = offset % period;
    for (int64_t i = 0; i < count; ++i) {
        const double decay = 1.0 - double(offset + i) / length;
        const double value = level * decay * decay * decay * decay * (phase > half ? 1.0 : -1.0);
        left[i] += static_cast<float>(value * leftGain);
        right[i] += static_cast<float>(value * rightGain);
        if (++phase == period)
            phase = 0;
    }
}

void ZykAudioClick::renderFor(const ZykOperator& output, float* left, float* right, float leftGain,
                              float rightGain)
{
    const ZykProcessRoot* root = output.getRoot();
    if (!root || !left)
        return;
    int64_t position = root->clickFollowsPosition() ? root->getPosition() : root->getRunningPosition();
    position += static_cast<int64_t>(output.getTimeOffset());
    if (output.usesRootOffset())
        position += root->getOffset();
    if (!right) {
        right = ZykOperator::scratchBuffer();
        leftGain = rightGain = (leftGain + rightGain) * 0.5f;
    }
    renderClicks(position, output.getBlockSize(), root->isPlaying(), leftGain, rightGain, left, right);
}
