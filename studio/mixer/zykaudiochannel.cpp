#include "studio/mixer/zykaudiochannel.h"

#include <algorithm>
#include <cmath>

#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "project/audio/audioaccessor.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/engine/zykoprecorder.h"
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
    (void)finishRecordFile();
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
    m_recorder = source && source->isA(ZykOpRecorder::kClassName) ? static_cast<ZykOpRecorder*>(source) : nullptr;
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

// --- the record-file writer

void ZYKAudioChannel::setRecordFile(const std::string& path, int32_t sampleSize, double engineRate)
{
    m_nextRecordPath = path;
    m_recordSampleSize = sampleSize;
    m_recordRate = engineRate;
}

bool ZYKAudioChannel::prepareRecordFile()
{
    if (m_recordFile)
        return true;
    const size_t slash = m_nextRecordPath.find_last_of('/');
    if (m_nextRecordPath.empty() || slash == std::string::npos || slash + 1 == m_nextRecordPath.size())
        return false;
    const bool sizeKnown = m_recordSampleSize == 16 || m_recordSampleSize == 24 || m_recordSampleSize == 32;
    return sizeKnown && m_recordRate > 0.0 && m_recorder && m_recorder->getRingChannels() > 0 &&
           platform::folderExists(m_nextRecordPath.substr(0, slash));
}

bool ZYKAudioChannel::startRecordingAt(double time)
{
    if (testChannelFlag(kRecording) || !prepareRecordFile() || !std::isfinite(time))
        return false;
    WaveFileHandler::registerHandler();
    const int32_t channels = m_recorder->getRingChannels();
    auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(m_nextRecordPath.c_str(), FPath::kFile));
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(path.get(), true));
    file->setSampleRate(static_cast<float>(m_recordRate));
    file->setSampleSize(m_recordSampleSize);
    file->setChannelCount(channels);
    AudioAccessStream* stream = file->createAccess(15);
    if (!stream)
        return false;
    m_recordFile = file;
    m_recordStream = stream;
    m_recordAccessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream, true, false));
    (void)m_recordAccessor->setSampleRate(static_cast<float>(m_recordRate));
    (void)m_recordAccessor->setSampleSize(32);
    (void)m_recordAccessor->setSampleFormat(2);
    (void)m_recordAccessor->setChannelCount(static_cast<int16_t>(channels));
    (void)m_recordAccessor->setFrameSize(static_cast<int16_t>(channels * 4));
    m_recordPath = m_nextRecordPath;
    m_recordFailure = "";
    m_recordScratch.assign(size_t(channels) * 4096, 0.0f);
    const int64_t start = static_cast<int64_t>(std::llround(time * m_recordRate));
    m_recordStart.store(start, std::memory_order_release);
    m_recordEnd.store(INT64_MAX, std::memory_order_release);
    m_writePosition.store(INT64_MIN, std::memory_order_release);
    m_recordedFrames.store(0, std::memory_order_release);
    setChannelFlag(kDropInPending, false);
    setChannelFlag(kRecording, true);
    return true;
}

void ZYKAudioChannel::stopRecordingAt(double time)
{
    if (!testChannelFlag(kRecording) || !std::isfinite(time))
        return;
    m_recordEnd.store(std::max<int64_t>(m_recordStart.load(std::memory_order_acquire), std::llround(time * m_recordRate)),
                      std::memory_order_release);
    setChannelFlag(kDropOutPending, true);
}

bool ZYKAudioChannel::failRecording()
{
    m_recordFailure = kRecordWriteFailed;
    (void)finishRecordFile();
    runWarningAlert(kRecordWriteFailed);
    return false;
}

bool ZYKAudioChannel::finishRecordFile()
{
    bool ok = true;
    m_recordAccessor = nullptr;
    if (m_recordStream) {
        ok = m_recordStream->close();
        m_recordStream->releaseAccess();
        m_recordStream = nullptr;
    }
    m_recordFile = nullptr;
    setChannelFlag(kRecording, false);
    setChannelFlag(kDropOutPending, false);
    return ok;
}

bool ZYKAudioChannel::writeRecordedAudio()
{
    if (!testChannelFlag(kRecording) || !m_recordStream || !m_recorder)
        return false;
    const int32_t channels = m_recorder->getRingChannels();
    const int64_t end = m_recordEnd.load(std::memory_order_acquire);
    int64_t offset = 0, windowStart = 0;
    int32_t windowFrames = 0;
    // The ring may not have reached the end yet: a little patience, never more than a second.
    for (int32_t round = 0;; ++round) {
        const bool timed = m_recorder->getTransportOffset(offset);
        (void)m_recorder->getRingWindow(windowStart, windowFrames);
        const bool covered = timed && (end == INT64_MAX || windowStart + windowFrames - offset >= end);
        if (covered || end == INT64_MAX || round >= 500)
            break;
        platform::sleepMilliseconds(2);
    }
    if (!m_recorder->getTransportOffset(offset))
        return true;   // not playing yet: nothing to write
    const int64_t available = windowStart + windowFrames - offset;   // transport frames
    int64_t position = m_writePosition.load(std::memory_order_acquire);
    if (position == INT64_MIN) {
        // The pre-record time before the start, as far as the ring still holds it.
        const int64_t preRecord = static_cast<int64_t>(ZykOpRecorder::getPreRecordSeconds() * m_recordRate);
        position = std::max(m_recordStart.load(std::memory_order_acquire) - preRecord, windowStart - offset);
    }
    // Frames the ring has lost (the writer fell behind) cannot come back; the file goes on.
    position = std::max(position, windowStart - offset);
    const int64_t last = std::min(available, end);
    const int32_t piece = int32_t(m_recordScratch.size() / size_t(std::max(1, channels)));
    while (position < last) {
        const int32_t n = int32_t(std::min<int64_t>(piece, last - position));
        if (!m_recorder->readRing(position + offset, n, m_recordScratch.data()))
            break;
        // Float files take the ring's frames as they are; the others through the converter.
        if (m_recordedFrames.load(std::memory_order_acquire) + n > m_recordFrameLimit)
            return failRecording();
        const int32_t written = m_recordSampleSize == 32 ? m_recordStream->write(n, m_recordScratch.data())
                                                          : m_recordAccessor->write(n, m_recordScratch.data(), false);
        if (written != n)
            return failRecording();
        position += n;
        m_recordedFrames.fetch_add(n, std::memory_order_acq_rel);
    }
    m_writePosition.store(position, std::memory_order_release);
    if (end != INT64_MAX && position >= end) {
        if (!finishRecordFile()) {
            m_recordFailure = kRecordWriteFailed;
            runWarningAlert(kRecordWriteFailed);
        }
        return false;
    }
    return true;
}
