#include "studio/engine/export/zykopexportbus.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/fthread.h"
#include "foundation/thread/fthreadevent.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/engine/zykprocessroot.h"

CM_REGISTER_CLASS(ZykOpExportBus, 1)

// The writer thread of one export bus: waits for a signal, then drains the ring.
class VExportThread : public Orvantide::FThread {
public:
    explicit VExportThread(ZykOpExportBus& bus) : m_bus(bus) {}
    ~VExportThread() override { stop(); }

    int32_t run() override
    {
        for (;;) {
            m_event.wait();
            if (!m_running.load(std::memory_order_acquire))
                return 0;
            m_draining.store(true, std::memory_order_seq_cst);
            if (!m_held.load(std::memory_order_seq_cst))
                m_bus.drainQueue();
            m_draining.store(false, std::memory_order_seq_cst);
        }
    }
    void signal() { m_event.set(); }
    void stop()
    {
        if (!m_running.exchange(false, std::memory_order_acq_rel))
            return;
        m_event.set();
        (void)waitForEnd(-1);
    }
    void begin()
    {
        m_running.store(true, std::memory_order_release);
        (void)setPriority(3);
        if (!start("FThread"))
            m_running.store(false, std::memory_order_release);
    }
    // Holds the writer away from the ring while it is rebuilt (the root suspended): answers once no
    // drain runs.
    void holdRing()
    {
        m_held.store(true, std::memory_order_seq_cst);
        while (m_draining.load(std::memory_order_seq_cst))
            platform::sleepMilliseconds(1);
    }
    void releaseRing() { m_held.store(false, std::memory_order_release); }
    bool isActive() const { return m_running.load(std::memory_order_acquire); }

private:
    ZykOpExportBus& m_bus;
    FThreadEvent m_event;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_draining{false};
};

namespace {
int64_t exportBusNowMs()
{
    return platform::monotonicNanoseconds() / 1000000;
}
} // namespace

ZykOpExportBus::ZykOpExportBus(const char* name, int32_t busType, IAudioExportProcessor* processor)
    : ZykOpBus(name, busType), m_processor(processor), m_thread(std::make_unique<VExportThread>(*this))
{
    m_thread->begin();
}

ZykOpExportBus::~ZykOpExportBus()
{
    // The thread goes before the ring it reads.
    m_thread->stop();
}

int32_t ZykOpExportBus::queuedEntries() const
{
    if (m_queueSize <= 0)
        return 0;
    const int32_t w = m_writeIndex.load(std::memory_order_acquire);
    const int32_t r = m_readIndex.load(std::memory_order_acquire);
    return ((w - r) % m_queueSize + m_queueSize) % m_queueSize;
}

bool ZykOpExportBus::isQueueEmpty() const
{
    return m_writeIndex.load(std::memory_order_acquire) == m_readIndex.load(std::memory_order_acquire);
}

bool ZykOpExportBus::process()
{
    if (!ZykOpBus::process())
        clearOutputs();
    captureBlock();
    return true;
}

void ZykOpExportBus::captureBlock()
{
    const ZykProcessRoot* root = getRoot();
    if (!root)
        return;
    // The project position the block plays: the root's own offline, the transport's in real time.
    m_blockFirst = root->getPosition() + static_cast<int64_t>(m_timeOffset * m_sampleRate) +
                   (usesRootOffset() ? root->getOffset() : 0);
    if (m_blockFirst < m_rangeFirst) {
        const int64_t silent = std::min<int64_t>(m_rangeFirst - m_blockFirst, m_blockSize);
        for (int32_t c = 0; c < outputChannelCount(0); ++c)
            std::fill_n(outputBuffer(0, c), silent, 0.0f);
    }
    deliverBlock();
}

void ZykOpExportBus::deliverBlock()
{
    const ZykProcessRoot* root = getRoot();
    if (!root || !root->isPositionValid() || m_blockFirst >= m_rangeEnd)
        return;
    const int64_t blockEnd = std::min<int64_t>(m_blockFirst + m_blockSize, m_rangeEnd);
    const int32_t channels = std::min<int32_t>(outputChannelCount(0), int32_t(m_delivery.size()));
    int64_t first = m_blockFirst;
    int64_t offset = 0;
    if (m_blockFirst < m_rangeFirst) {
        if (blockEnd <= m_rangeFirst)
            return;
        first = m_rangeFirst;
        offset = m_rangeFirst - m_blockFirst;
    }
    const int64_t frames = blockEnd - first;
    if (frames <= 0)
        return;
    for (int32_t c = 0; c < channels; ++c)
        std::memcpy(m_delivery[size_t(c)].data(), outputBuffer(0, c) + offset, size_t(frames) * sizeof(float));
    if (!enqueueBlock(first, blockEnd, m_deliveryTable.data(), int32_t(frames)))
        setFailed();
}

bool ZykOpExportBus::enqueueBlock(int64_t first, int64_t end, float** channels, int32_t frames)
{
    if (!m_processor)
        return false;
    if (m_queueSize <= 0 || !m_thread->isActive())
        return m_processor->processBlock(first, end, channels, frames, this);
    // Never over unread entries: a full ring refuses the block.
    if (queuedEntries() >= m_queueSize - 1)
        return false;
    const int32_t at = m_writeIndex.load(std::memory_order_relaxed);
    Entry& entry = m_queue[size_t(at)];
    entry.first = first;
    entry.end = end;
    entry.frames = frames;
    for (size_t c = 0; c < entry.channels.size(); ++c)
        std::memcpy(entry.channels[c].data(), channels[c], size_t(frames) * sizeof(float));
    m_writeIndex.store((at + 1) % m_queueSize, std::memory_order_release);
    m_thread->signal();
    return true;
}

void ZykOpExportBus::wakeWriter()
{
    m_thread->signal();
}

void ZykOpExportBus::drainQueue()
{
    while (m_queueSize > 0 && !isQueueEmpty()) {
        const int32_t at = m_readIndex.load(std::memory_order_relaxed);
        Entry& entry = m_queue[size_t(at)];
        if (!m_processor ||
            !m_processor->processBlock(entry.first, entry.end, entry.table.data(), int32_t(entry.frames), this)) {
            setFailed();
            return;
        }
        m_readIndex.store((at + 1) % m_queueSize, std::memory_order_release);
    }
}

bool ZykOpExportBus::waitForQueueRoom()
{
    const int64_t t0 = exportBusNowMs();
    int64_t nudge = t0 + 1000;
    for (;;) {
        // A refused block ends the export: no room is coming.
        if (hasFailed())
            return false;
        if (isQueueEmpty() || queuedEntries() < m_queueSize / 4)
            return true;
        const int64_t now = exportBusNowMs();
        if (now > nudge) {
            m_thread->signal();
            platform::sleepMilliseconds(100);
            nudge = exportBusNowMs() + 1000;
        } else if (now > t0 + 5000) {
            setFailed();
            return false;
        }
        platform::sleepMilliseconds(2);
    }
}

bool ZykOpExportBus::prepare(ABufferPool* pool)
{
    const bool ok = ZykOpBus::prepare(pool);
    allocateQueue();
    return ok;
}

bool ZykOpExportBus::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    const bool ok = ZykOpBus::configureArrangements(input, output);
    resetDeliveryBuffers();
    return ok;
}

void ZykOpExportBus::resetDeliveryBuffers()
{
    m_thread->holdRing();
    m_delivery.assign(size_t(std::max(0, outputChannelCount(0))), {});
    m_deliveryTable.clear();
    m_queue.clear();
    m_queueSize = 0;
    m_writeIndex.store(0, std::memory_order_release);
    m_readIndex.store(0, std::memory_order_release);
    m_thread->releaseRing();
}

void ZykOpExportBus::allocateQueue()
{
    // Suspended: the writer may still be busy with the last entry; it leaves before the ring changes.
    m_thread->holdRing();
    const size_t channels = size_t(std::max(0, outputChannelCount(0)));
    const size_t block = size_t(std::max(0, m_blockSize));
    m_delivery.assign(channels, std::vector<float>(block, 0.0f));
    m_deliveryTable.resize(channels);
    for (size_t c = 0; c < channels; ++c)
        m_deliveryTable[c] = m_delivery[c].data();
    int32_t size = m_blockSize < 1 ? 0 : static_cast<int32_t>(m_sampleRate * 5.0 / double(m_blockSize));
    m_queueSize = std::clamp(size, 8, 256);
    m_queue.assign(size_t(m_queueSize), Entry{});
    for (Entry& entry : m_queue) {
        entry.channels.assign(channels, std::vector<float>(block, 0.0f));
        entry.table.resize(channels);
        for (size_t c = 0; c < channels; ++c)
            entry.table[c] = entry.channels[c].data();
    }
    m_writeIndex.store(0, std::memory_order_release);
    m_readIndex.store(0, std::memory_order_release);
    m_thread->releaseRing();
}
