#include "platform/audio.h"

#include <cmath>

namespace platform::audio {

Host::Host() = default;
Host::~Host() = default;

bool Host::checkFormat(const Format& format, std::string* error)
{
    const char* reason = nullptr;
    if (!std::isfinite(format.sampleRate) || !(format.sampleRate > 0.0))
        reason = "The sample rate must be a positive number.";
    else if (format.blockSize < 1 || format.blockSize > kMaxBlockSize)
        reason = "The block size is out of range.";
    else if (format.inputs < 0 || format.inputs > kMaxChannels || format.outputs < 0 ||
             format.outputs > kMaxChannels)
        reason = "The channel count is out of range.";
    if (reason && error)
        *error = reason;
    return reason == nullptr;
}

bool Host::isSampleRateSupported(double rate) const
{
    return std::isfinite(rate) && rate > 0.0;
}

void Host::setNoticeWakeup(void (*wakeup)(void*), void* context)
{
    m_wakeup.store(nullptr, std::memory_order_release);
    m_wakeupContext.store(context, std::memory_order_release);
    m_wakeup.store(wakeup, std::memory_order_release);
}

void Host::postNotice(NoticeKind kind, double value)
{
    const uint32_t write = m_writeIndex.load(std::memory_order_relaxed);
    if (write - m_readIndex.load(std::memory_order_acquire) >= uint32_t(kNoticeCapacity)) {
        m_lostNotices.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    m_ring[write % kNoticeCapacity] = Notice{kind, value};
    m_writeIndex.store(write + 1, std::memory_order_release);
    if (auto* wakeup = m_wakeup.load(std::memory_order_acquire))
        wakeup(m_wakeupContext.load(std::memory_order_acquire));
}

int32_t Host::dispatchNotices()
{
    int32_t count = 0;
    for (;;) {
        const uint32_t read = m_readIndex.load(std::memory_order_relaxed);
        if (read == m_writeIndex.load(std::memory_order_acquire))
            break;
        const Notice notice = m_ring[read % kNoticeCapacity];
        m_readIndex.store(read + 1, std::memory_order_release);
        ++count;
        if (m_receiver)
            m_receiver->onAudioNotice(notice);
    }
    return count;
}

} // namespace platform::audio
