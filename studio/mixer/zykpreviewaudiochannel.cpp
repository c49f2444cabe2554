#include "studio/mixer/zykpreviewaudiochannel.h"

#include <cstring>

#include "files/path/fnpath.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/audiofiles/audiofile.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/engine/zykrenderer.h"

CM_REGISTER_CLASS(ZYKPreviewAudioChannel, 1)

const Orvantide::TUID Orvantide::IOfflineRecorder::iid = {0x7A, 0x33, 0xC0, 0x5D, 0x91, 0x2E, 0x4F, 0x86,
                                                          0xB4, 0x0A, 0x6C, 0x1B, 0xD2, 0x77, 0x58, 0xE3};

ZYKPreviewAudioChannel::ZYKPreviewAudioChannel()
    : ZYKAudioChannel("Preview", "Preview"), m_volume(Orvantide::IPtr<ZYKVolumeValue>::adopt(new ZYKVolumeValue))
{
    setPlaybackMode(kPreviewMode);
    getTimeBuffer().setLoader(this);
}

ZYKPreviewAudioChannel::~ZYKPreviewAudioChannel() = default;

void ZYKPreviewAudioChannel::setPreviewFlag(uint32_t bit, bool on)
{
    if (on)
        m_previewFlags.fetch_or(bit, std::memory_order_acq_rel);
    else
        m_previewFlags.fetch_and(~bit, std::memory_order_acq_rel);
}

void ZYKPreviewAudioChannel::silence(int16_t channels, float** buffers, int64_t frames)
{
    for (int16_t c = 0; c < channels; ++c)
        std::memset(buffers[c], 0, size_t(frames) * sizeof(float));
}

bool ZYKPreviewAudioChannel::render(int64_t from, int64_t to, int16_t channels, float** buffers)
{
    const int64_t n = to - from;
    if (n <= 0)
        return false;
    ZYKTimeBuffer& buffer = getTimeBuffer();
    if (channels > buffer.getChannels()) {
        silence(channels, buffers, n);
        return false;
    }
    const uint32_t flags = getPreviewFlags();
    if ((flags & kScrub) != 0) {
        // The scrub clock runs with the blocks; the buffer is filled around it by the preload.
        const int64_t p = m_scrubPosition.fetch_add(n, std::memory_order_acq_rel);
        m_position.store(p + n, std::memory_order_release);
        if (buffer.read(p, p + n, buffers))
            return true;
        silence(channels, buffers, n);
        return false;
    }
    if ((flags & kPaused) != 0 || getRenderer() == nullptr) {
        silence(channels, buffers, n);
        return true;
    }
    const int64_t p = m_position.load(std::memory_order_acquire);
    if (!buffer.read(p, p + n, buffers)) {
        silence(channels, buffers, n);
        return false;
    }
    m_position.store(p + n, std::memory_order_release);
    return true;
}

int32_t ZYKPreviewAudioChannel::loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers)
{
    if (channels <= 0)
        return 0;
    FScopedLock guard(&m_rendererLock);
    ZYKRenderer* renderer = getRenderer();
    if (renderer && !testPreviewFlag(kSynced))
        return renderer->render(position, position + frames, int16_t(channels), buffers) ? 1 : 0;
    return ZYKAudioChannel::loadAudio(position, frames, channels, buffers);
}

void ZYKPreviewAudioChannel::fillAhead(int64_t position, int64_t frames)
{
    ZYKTimeBuffer& buffer = getTimeBuffer();
    int64_t start = 0, end = 0;
    buffer.getRange(start, end);
    const int64_t wantedEnd = position + frames;
    const bool touches = end > start && start <= wantedEnd && end >= position;
    if (!touches) {
        (void)buffer.fill(position, wantedEnd);
        return;
    }
    if (end >= wantedEnd) {
        if (start - position > frames / 4)
            (void)buffer.fill(position, start);
    } else if (wantedEnd - end > frames / 4) {
        (void)buffer.fill(end, wantedEnd);
    }
}

void ZYKPreviewAudioChannel::topUp()
{
    ZYKRenderer* renderer = getRenderer();
    if (!renderer || testPreviewFlag(kScrub))
        return;
    const int64_t position = getPreviewPosition();
    bool ended = false;
    CmObject* owner = nullptr;
    {
        FScopedLock guard(&m_rendererLock);
        renderer = getRenderer();
        if (!renderer)
            return;
        ended = renderer->hasFlag(ZYKRenderer::kEnded) &&
                (testPreviewFlag(kSynced) || position >= renderer->getPosition());
        owner = renderer->getOwner();
    }
    if (ended && owner) {
        // Once per renderer: the previewer closes on the user-interface thread.
        if (!m_stopPosted.exchange(true, std::memory_order_acq_rel))
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(owner, new FMessage(kStopMessage), true);
        return;
    }
    const int64_t rate = int64_t(m_engineRate);
    if (rate > 0)
        fillAhead(position, rate);
}

void ZYKPreviewAudioChannel::setPreviewPosition(int64_t position)
{
    m_position.store(position, std::memory_order_release);
    getTimeBuffer().invalidate();
    m_scrubPosition.store(position, std::memory_order_release);
}

void ZYKPreviewAudioChannel::resetPreviewPosition()
{
    m_position.store(0, std::memory_order_release);
    getTimeBuffer().invalidate();
}

void ZYKPreviewAudioChannel::setScrubTime(int64_t position)
{
    if (position >= 0)
        m_scrubPosition.store(position, std::memory_order_release);
    else if (getPlaybackMode() != kPreviewMode)
        getTimeBuffer().invalidate();
}

void ZYKPreviewAudioChannel::setRenderer(ZYKRenderer* renderer)
{
    FScopedLock guard(&m_rendererLock);
    m_renderer.store(renderer, std::memory_order_release);
    m_stopPosted.store(false, std::memory_order_release);
}

Orvantide::tresult ZYKPreviewAudioChannel::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IOfflineRecorder::iid, static_cast<Orvantide::IOfflineRecorder*>(this)}}))
        return Orvantide::kResultOk;
    return ZYKAudioChannel::queryInterface(iid, obj);
}

bool ZYKPreviewAudioChannel::newestInputTime(double& seconds)
{
    ZykOpRecorder* recorder = getRecorder();
    int64_t windowStart = 0, offset = 0;
    int32_t frames = 0;
    if (!recorder || !(m_engineRate > 0.0) || !recorder->getRingWindow(windowStart, frames) ||
        !recorder->getTransportOffset(offset))
        return false;
    seconds = double(windowStart + frames - offset) / m_engineRate;
    return true;
}

Orvantide::FUnknown* ZYKPreviewAudioChannel::recordTo(Orvantide::FUnknown* object, int32_t sampleSize)
{
    if (testChannelFlag(kRecording))
        return nullptr;
    auto* path = object ? castTo<FPath>(cmObjectOf(object)) : nullptr;
    Orvantide::String text;
    if (!path || !path->getFullPath(text) || !text.getText())
        return nullptr;
    double now = 0.0;
    if (!newestInputTime(now))
        return nullptr;
    setRecordFile(text.getText(), sampleSize, m_engineRate);
    if (!prepareRecordFile() || !startRecordingAt(now))
        return nullptr;
    auto file = AudioFile::makeFile(*path, false, 0, nullptr);
    return file ? static_cast<Orvantide::IAudioStream*>(file.take()) : nullptr;
}

void ZYKPreviewAudioChannel::stopRecording()
{
    double now = 0.0;
    if (!newestInputTime(now))
        now = double(getRecordedFrames()) / (m_engineRate > 0.0 ? m_engineRate : 1.0);
    stopRecordingAt(now);
}
