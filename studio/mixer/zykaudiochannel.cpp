#include "studio/mixer/zykaudiochannel.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykoptrack.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/mixer/iaudiotracksource.h"

CM_REGISTER_CLASS(ZYKAudioChannel, 1)

ZYKAudioChannel::ZYKAudioChannel() : m_timeBuffer(this) {}

ZYKAudioChannel::ZYKAudioChannel(const char* name, const char* displayName, int32_t orderIndex)
    : ZYKChannel(name, displayName, kAudio, orderIndex), m_timeBuffer(this)
{
}

ZYKAudioChannel::~ZYKAudioChannel()
{
    // The unit outlives this part of the object: it must not keep the track as its head.
    if (ZykProcessChannel* unit = getProcessUnit(); unit && m_mainOperator &&
                                                    unit->getInputOperator() == m_mainOperator.get())
        unit->setInputOperator(nullptr);
}

ZykOpTrack* ZYKAudioChannel::createMainOperator(const ASpeakerArrangement& arrangement)
{
    auto track = Orvantide::IPtr<ZykOpTrack>::adopt(new ZykOpTrack("Track", this, nullptr));
    track->configureArrangements(arrangement, arrangement);
    track->setPlayMode(getPlaybackMode());
    m_timeBuffer.setSize(track->getMainOutputChannels(), -1);
    ZykProcessChannel* unit = getProcessUnit();
    if (unit && m_mainOperator && unit->getInputOperator() == m_mainOperator.get())
        unit->setInputOperator(nullptr);
    m_mainOperator = track;
    if (unit)
        unit->setInputOperator(track.get());
    return track.get();
}

ZykOperator* ZYKAudioChannel::getMainOperator() const
{
    return m_mainOperator.get();
}

ZykOpTrack* ZYKAudioChannel::getTrackOperator() const
{
    ZykOperator* op = m_mainOperator.get();
    return op && op->isA(ZykOpTrack::kClassName) ? static_cast<ZykOpTrack*>(op) : nullptr;
}

void ZYKAudioChannel::setInputSource(ZykOperator* source)
{
    if (ZykOpTrack* track = getTrackOperator())
        track->setInputSource(source);
}

void ZYKAudioChannel::setPlaybackMode(int32_t mode)
{
    m_playbackMode.store(mode, std::memory_order_release);
    if (ZykOpTrack* track = getTrackOperator())
        track->setPlayMode(mode);
}

void ZYKAudioChannel::setChannelFlag(uint32_t bit, bool on)
{
    if (on)
        m_channelFlags.fetch_or(bit, std::memory_order_acq_rel);
    else
        m_channelFlags.fetch_and(~bit, std::memory_order_acq_rel);
}

int32_t ZYKAudioChannel::trackChannelCount() const
{
    ZykOpTrack* track = getTrackOperator();
    return track ? track->getMainOutputChannels() : 0;
}

void ZYKAudioChannel::setBufferSeconds(double seconds, double engineRate)
{
    FScopedLock guard(&m_lock);
    m_bufferSeconds = seconds;
    const double frames = seconds * engineRate;
    const int32_t count = std::isfinite(frames) && frames > 0.0 && frames < 2147483647.0 - 4.0
                              ? static_cast<int32_t>(frames)
                              : 0;
    m_timeBuffer.setSize(trackChannelCount(), count);
}

int32_t ZYKAudioChannel::renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers)
{
    if (!m_trackSource || to <= from)
        return 0;
    return m_trackSource->renderTrack(from, to, channels, buffers);
}

bool ZYKAudioChannel::render(int64_t from, int64_t to, int16_t channels, float** buffers)
{
    if (!m_trackSource || channels > m_timeBuffer.getChannels())
        return false;
    if (getPlaybackMode() != 0)
        return false;
    return m_timeBuffer.read(from, to, buffers);
}

int32_t ZYKAudioChannel::loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers)
{
    if (!getTrackOperator() || channels != trackChannelCount())
        return -1;
    const int32_t rendered = renderTrack(position, position + frames, channels, buffers);
    if (rendered < 0)
        return rendered;
    // Whatever the source left short is silence, not what the ring held before.
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = rendered; i < frames; ++i)
            buffers[c][i] = 0.0f;
    return frames;
}

bool ZYKAudioChannel::reloadIfStale(int64_t start, int64_t end)
{
    if (!m_stale.exchange(false, std::memory_order_acq_rel))
        return false;
    return m_timeBuffer.reloadFrom(start, end);
}

int64_t ZYKAudioChannel::getPositionOffset()
{
    ZykOpTrack* track = getTrackOperator();
    if (!track)
        return 0;
    int64_t offset = std::llround(track->getTimeOffset() * track->getSampleRate());
    if (track->usesRootOffset() && track->getRoot())
        offset += track->getRoot()->getOffset();
    return offset;
}
