#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykopbus.h"

class IAudioExportProcessor;
class VExportThread;

// The bus an export inserts between the exported channel and the mixer's "Export" channel. Each
// block it hands the part inside [rangeFirst, rangeEnd) to its writer thread through a ring of
// about five seconds of blocks (8 to 256), and the writer thread gives it to the processor.
//
// Threads: process on the engine thread (copies into the ring and signals, never allocates, never
// touches files); drainQueue on the writer thread; the rest on the exporting thread while the root
// is suspended. The ring has one producer and one consumer and takes no lock: the producer fills
// an entry before it moves writeIndex, the consumer reads an entry before it moves readIndex. A full
// ring is never overwritten: the block is refused and the export fails.
class ZykOpExportBus : public ZykOpBus {
    CM_DECLARE_CLASS(ZykOpExportBus, ZykOpBus)
public:
    ZykOpExportBus() : ZykOpExportBus(nullptr, kDefault, nullptr) {}
    ZykOpExportBus(const char* name, int32_t busType, IAudioExportProcessor* processor);
    ~ZykOpExportBus() override;
    // Two buses never share a thread and a ring: not copyable, so clone answers null.
    ZykOpExportBus(const ZykOpExportBus&) = delete;
    ZykOpExportBus& operator=(const ZykOpExportBus&) = delete;

    bool process() override;
    bool prepare(ABufferPool* pool) override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;

    void setRange(int64_t first, int64_t end)
    {
        m_rangeFirst = first;
        m_rangeEnd = end;
    }
    int64_t getRangeFirst() const { return m_rangeFirst; }
    int64_t getRangeEnd() const { return m_rangeEnd; }
    int64_t getBlockFirst() const { return m_blockFirst; }

    // Writer thread: hands every queued block to the processor.
    void drainQueue();
    // Any thread: lets the writer thread look at the ring.
    void wakeWriter();
    // Exporting thread: true once the ring holds fewer than a quarter of its entries; false (and
    // failed) when the writer does not get there within 5 s.
    [[nodiscard]] bool waitForQueueRoom();
    bool isQueueEmpty() const;
    int32_t getQueueSize() const { return m_queueSize; }

    bool hasFailed() const { return m_failed.load(std::memory_order_acquire); }
    void setFailed() { m_failed.store(true, std::memory_order_release); }
    bool isComplete() const { return m_complete.load(std::memory_order_acquire); }
    void setComplete(bool on) { m_complete.store(on, std::memory_order_release); }
    int32_t getSkipCount() const { return m_skipCount; }
    void setSkipCount(int32_t count) { m_skipCount = count; }

protected:
    // Stamps the block's project position, silences what lies before the range and hands the
    // output buffers' block to the ring.
    void captureBlock();
    void allocateQueue();

private:
    struct Entry {
        int64_t first = 0;
        int64_t end = 0;
        int64_t frames = 0;
        std::vector<std::vector<float>> channels;
        std::vector<float*> table;
    };

    void deliverBlock();
    [[nodiscard]] bool enqueueBlock(int64_t first, int64_t end, float** channels, int32_t frames);
    void resetDeliveryBuffers();
    int32_t queuedEntries() const;

    int32_t m_skipCount = -1;
    int64_t m_blockFirst = 0;
    int64_t m_rangeFirst = 0;
    int64_t m_rangeEnd = 0;
    std::vector<std::vector<float>> m_delivery;
    std::vector<float*> m_deliveryTable;
    std::vector<Entry> m_queue;
    std::atomic<int32_t> m_writeIndex{0};
    std::atomic<int32_t> m_readIndex{0};
    int32_t m_queueSize = 0;
    IAudioExportProcessor* m_processor = nullptr;   // not owned
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_complete{false};
    std::unique_ptr<VExportThread> m_thread;
};
