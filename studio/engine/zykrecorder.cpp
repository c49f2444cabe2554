#include "studio/engine/zykrecorder.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(ZykDropTask, 1)
CM_REGISTER_ABSTRACT_CLASS(ZYKRecorder, 1)

namespace {

std::atomic<int32_t> s_dropIns{0};
std::atomic<int32_t> s_dropOuts{0};

} // namespace

ZykDropTask::ZykDropTask(double time, CmObject* channel, bool dropIn)
    : m_time(time), m_channel(channel), m_dropIn(dropIn)
{
    if (m_channel)
        m_channel->addReference();
    (m_dropIn ? s_dropIns : s_dropOuts).fetch_add(1);
}

ZykDropTask::~ZykDropTask()
{
    (m_dropIn ? s_dropIns : s_dropOuts).fetch_sub(1);
    if (m_channel)
        m_channel->releaseReference();
}

int32_t ZykDropTask::pendingDropIns()
{
    return s_dropIns.load();
}

int32_t ZykDropTask::pendingDropOuts()
{
    return s_dropOuts.load();
}

ZYKRecorder::ZYKRecorder(IZykRecordHost* host, IZykRecorderCallback* callback) : m_host(host), m_callback(callback)
{
    m_timeBuffers.reserve(10);
}

ZYKRecorder::~ZYKRecorder() = default;

void ZYKRecorder::queueDrop(double time, CmObject* channel, bool dropIn)
{
    m_pending.push_back(Orvantide::IPtr<ZykDropTask>::adopt(new ZykDropTask(time, channel, dropIn)));
    if (dropIn)
        m_host->setChannelFlag(channel, IZykRecordHost::kDropInPending, true);
    else {
        m_host->noteDropOut(channel, time);
        m_host->setChannelFlag(channel, IZykRecordHost::kDropOutPending, true);
    }
}

void ZYKRecorder::runPendingDrops()
{
    for (const auto& task : m_pending) {
        CmObject* channel = task->getChannel();
        if (task->isDropIn()) {
            m_host->startRecordingAt(channel, task->getTime());
            m_host->setChannelFlag(channel, IZykRecordHost::kDropInPending, false);
        } else {
            m_host->stopRecordingAt(channel, task->getTime());
            m_host->setChannelFlag(channel, IZykRecordHost::kDropOutPending, false);
        }
    }
    for (const auto& task : m_pending)
        if (!task->isDropIn() && !m_host->prepareRecordFile(task->getChannel()))
            m_host->setRecordEnable(task->getChannel(), 0);
    m_pending.clear();
}

bool ZYKRecorder::recordStart(double time)
{
    if (!m_host)
        return false;
    FScopedLock guard(&m_lock);
    for (int32_t i = 0; i < m_host->countRecordChannels(); ++i) {
        CmObject* channel = m_host->getRecordChannel(i);
        if (!channel || m_host->getRecordEnable(channel) <= 0 ||
            (m_host->getChannelFlags(channel) & IZykRecordHost::kRecording))
            continue;
        queueDrop(time, channel, true);
        if (m_callback)
            m_callback->channelDropped(channel, true);
    }
    runPendingDrops();
    return true;
}

bool ZYKRecorder::recordStop(double time)
{
    if (!m_host)
        return false;
    FScopedLock guard(&m_lock);
    for (int32_t i = 0; i < m_host->countRecordChannels(); ++i) {
        CmObject* channel = m_host->getRecordChannel(i);
        if (!channel || !(m_host->getChannelFlags(channel) & IZykRecordHost::kRecording))
            continue;
        queueDrop(time, channel, false);
        if (m_callback)
            m_callback->channelDropped(channel, false);
    }
    runPendingDrops();
    return true;
}

bool ZYKRecorder::recordEnableChanged(CmObject* channel)
{
    if (!m_host || !channel)
        return false;
    const double t = m_host->getTransportSeconds();
    if (m_host->getRecordEnable(channel) < 1) {
        FScopedLock guard(&m_lock);
        if (m_host->getChannelFlags(channel) & IZykRecordHost::kRecording) {
            queueDrop(t, channel, false);
            if (m_callback)
                m_callback->channelDropped(channel, false);
        }
    } else {
        if (!m_host->prepareRecordFile(channel)) {
            m_host->setRecordEnable(channel, 0);
            return false;
        }
        if (m_host->isTransportRecording()) {
            FScopedLock guard(&m_lock);
            queueDrop(t, channel, true);
            if (m_callback)
                m_callback->channelDropped(channel, true);
        }
    }
    if (m_callback)
        m_callback->recordEnableChanged(channel);
    FScopedLock guard(&m_lock);
    runPendingDrops();
    return true;
}

bool ZYKRecorder::isAnyChannelRecording()
{
    if (!m_host)
        return false;
    FScopedLock guard(&m_lock);
    for (int32_t i = 0; i < m_host->countRecordChannels(); ++i) {
        CmObject* channel = m_host->getRecordChannel(i);
        if (!channel)
            continue;
        const uint32_t flags = m_host->getChannelFlags(channel);
        if ((flags & IZykRecordHost::kRecording) && !(flags & IZykRecordHost::kDropOutPending))
            return true;
        if (flags & IZykRecordHost::kDropInPending)
            return true;
    }
    return false;
}

bool ZYKRecorder::setBufferSeconds(double seconds)
{
    if (!(seconds > 0.0 && std::isfinite(seconds)))
        return false;
    if (seconds == m_bufferSeconds.load())
        return true;
    m_bufferSeconds.store(seconds);
    if (!m_host)
        return true;
    m_host->suspendEngine();
    for (int32_t i = 0; i < m_host->countRecordChannels(); ++i)
        if (CmObject* channel = m_host->getRecordChannel(i))
            m_host->setBufferSeconds(channel, seconds);
    m_host->resumeEngine();
    return true;
}

void ZYKRecorder::addTimeBuffer(ZYKTimeBuffer* buffer)
{
    FScopedLock guard(&m_lock);
    if (buffer && std::find(m_timeBuffers.begin(), m_timeBuffers.end(), buffer) == m_timeBuffers.end())
        m_timeBuffers.push_back(buffer);
}

void ZYKRecorder::removeTimeBuffer(ZYKTimeBuffer* buffer)
{
    FScopedLock guard(&m_lock);
    m_timeBuffers.erase(std::remove(m_timeBuffers.begin(), m_timeBuffers.end(), buffer), m_timeBuffers.end());
}

std::vector<ZYKTimeBuffer*> ZYKRecorder::getTimeBuffers()
{
    FScopedLock guard(&m_lock);
    return m_timeBuffers;
}
