#include "studio/engine/zykoptrack.h"

#include <algorithm>
#include <cstring>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/engine/iaudioplaybackstream.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/kernels/optchannelsplitter.h"

CM_REGISTER_CLASS(ZykOpTrack, 1)

const Orvantide::TUID Orvantide::INativeMonitor::iid = WS_IID_BYTES(0x77FBFD4C, 0x858648EB, 0xAEAB5BE8, 0x63655B0D);

ZykOpTrack::ZykOpTrack() : ZykOpBus(nullptr, kDefault) {}

ZykOpTrack::ZykOpTrack(const char* name, IAudioPlaybackStream* stream, ZykOperator* inputSource)
    : ZykOpBus(name, kAudioTrack), m_playbackStream(stream), m_inputSource(inputSource)
{
}

ZykOpTrack::ZykOpTrack(const ZykOpTrack& other)
    : ZykOpBus(other),
      Orvantide::INativeMonitor(),
      m_playbackStream(other.m_playbackStream),
      m_inputSource(other.m_inputSource),
      m_playMode(other.getPlayMode()),
      m_monitorActive(other.m_monitorActive),
      m_monitorRequested(other.isMonitorRequested()),
      m_recordActive(other.m_recordActive),
      m_recordRequested(other.isRecordRequested()),
      m_switchPending(other.m_switchPending),
      m_fadeInPending(other.m_fadeInPending),
      m_directMonitoring(other.isDirectMonitoring())
{
}

Orvantide::tresult ZykOpTrack::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::INativeMonitor::iid, static_cast<Orvantide::INativeMonitor*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

bool ZykOpTrack::prepare(ABufferPool* pool)
{
    return ZykOpBus::prepare(pool);
}

void ZykOpTrack::start()
{
    if (!m_enabled)
        return;
    ZykOpBus::start();
    m_switchPending = false;
    m_fadeInPending = false;
    m_monitorActive = isMonitorRequested();
    m_recordActive = isRecordRequested();
}

void ZykOpTrack::applyTimeOffsets(int64_t offset)
{
    m_ownTimeOffset = offset + getLatency();
    if (ZykOperator* source = m_inputSource; source && source->isA(ZykOpBus::kClassName))
        static_cast<ZykOpBus*>(source)->applyTimeOffsets(offset);
    setTimeOffset(double(m_ownTimeOffset));
}

void ZykOpTrack::setInputSource(ZykOperator* source)
{
    m_inputSource = source;
    if (m_root)
        m_root->requestRebuild();
}

double ZykOpTrack::delaySeconds() const
{
    double d = m_timeOffset;
    if (m_useRootOffset && m_root)
        d += m_sampleDuration * double(m_root->getOffset());
    return d;
}

double ZykOpTrack::getMonitorDelay()
{
    return delaySeconds() + m_sampleDuration * double(m_sliceSize);
}

double ZykOpTrack::setMonitoring(bool on)
{
    setMonitorRequested(on);
    return delaySeconds() + m_sampleDuration * double(m_blockSize);
}

int64_t ZykOpTrack::blockPosition() const
{
    if (!m_root)
        return 0;
    int64_t p = m_root->getPosition() + static_cast<int64_t>(m_timeOffset * m_sampleRate);
    if (m_useRootOffset)
        p += m_root->getOffset();
    return p;
}

bool ZykOpTrack::readPlayback()
{
    if (!m_playbackStream)
        return false;
    const bool playing = m_root && m_root->isPlaying();
    if (!playing && getPlayMode() == 0)
        return false;
    const int32_t channels = m_mainOutputChannels;
    const int64_t p = blockPosition();
    if (!m_playbackStream->render(p, p + m_blockSize, static_cast<int16_t>(channels), outputTable(0)))
        return false;
    const OptAudioprimitives& prims = OptAudioprimitives::instance();
    if (channels > 0 && m_blockSize > 0) {
        uint32_t bits;
        std::memcpy(&bits, &outputBuffer(0, 0)[m_blockSize - 1], sizeof bits);
        const uint32_t exponent = bits & 0x7F800000u;
        const uint32_t mantissa = bits & 0x007FFFFFu;
        if (exponent == 0 && mantissa != 0) {
            for (int32_t c = 0; c < channels; ++c)
                prims.addDenormalOffset(m_blockSize, outputBuffer(0, c), 1e-10f);
        } else if (exponent == 0x7F800000u) {
            for (int32_t c = 0; c < channels; ++c)
                prims.fill(m_blockSize, outputBuffer(0, c), 0.0f);
        }
    }
    const ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    if (timer.isRunning()) {
        if (timer.clockWantsSilence()) {
            for (int32_t c = 0; c < channels; ++c)
                prims.fill(m_blockSize, outputBuffer(0, c), 0.0f);
            return true;
        }
        const int64_t t = timer.getStartPosition();
        if (t > p) {
            const int32_t silent = static_cast<int32_t>(std::min<int64_t>(t - p, m_blockSize));
            for (int32_t c = 0; c < channels; ++c)
                prims.fill(silent, outputBuffer(0, c), 0.0f);
        }
    }
    return true;
}

void ZykOpTrack::produceMonitor()
{
    const OptAudioprimitives& prims = OptAudioprimitives::instance();
    const int32_t sourceChannels = m_inputSource->getMainOutputChannels();
    int32_t gap = -1;
    for (int32_t i = 0; i < m_mainOutputChannels; ++i) {
        float* out = outputBuffer(0, i);
        const float* in = i < sourceChannels ? m_inputSource->outputBuffer(0, i) : nullptr;
        if (!in && i > 0) {
            if (gap < 0)
                gap = i;
            const int32_t k = i - gap;
            in = k < sourceChannels ? m_inputSource->outputBuffer(0, k) : nullptr;
        }
        if (in) {
            if (in != out)
                prims.copyFloats(m_blockSize, in, out);
        } else {
            prims.fill(m_blockSize, out, 0.0f);
        }
    }
}

void ZykOpTrack::fadeOutputs(float startGain, float step)
{
    const OptChannelSplitter& kernel = OptChannelSplitter::instance();
    for (int32_t c = 0; c < m_mainOutputChannels; ++c) {
        float* buffer = outputBuffer(0, c);
        kernel.rampCopy(m_blockSize, m_sliceSize, buffer, buffer, startGain, step);
    }
}

bool ZykOpTrack::process()
{
    const bool monitorRequested = isMonitorRequested();
    const bool recordRequested = isRecordRequested();
    if (monitorRequested != m_monitorActive || recordRequested != m_recordActive)
        m_switchPending = true;

    bool result;
    if (m_monitorActive) {
        result = m_inputSource && !isDirectMonitoring();
        if (result)
            produceMonitor();
    } else if (!m_recordActive) {
        result = readPlayback();
        if (!result)
            m_fadeInPending = false;
    } else {
        result = false;
        m_fadeInPending = false;
    }

    const float step = static_cast<float>(m_inverseSliceSize);
    if (m_switchPending) {
        if (result)
            fadeOutputs(1.0f, -step);
        m_monitorActive = monitorRequested;
        m_recordActive = recordRequested;
        m_switchPending = false;
        m_fadeInPending = true;
        return result;
    }
    if (m_fadeInPending && result) {
        fadeOutputs(0.0f, step);
        m_fadeInPending = false;
    }
    return result;
}
