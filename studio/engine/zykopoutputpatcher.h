#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "studio/engine/zykoppatcher.h"

class ZykOpBus;

// A patcher whose outputs a bus consumes: it stamps every block it finishes with the block's
// position and hands it on through a ring of buffer sets that the bus reads (selectBlock). It may
// delay its inputs (the "patcher output delay", set by the unit's delay compensation).
//
// The ring is single-writer, single-reader: the thread that processes the patcher advances the write
// index after the block's position is stored; the thread that runs the consuming bus advances the
// read index. Both are atomics with release and acquire; nothing locks.
class ZykOpOutputPatcher : public ZykOpPatcher {
    CM_DECLARE_CLASS(ZykOpOutputPatcher, ZykOpPatcher)
public:
    explicit ZykOpOutputPatcher(const char* name = nullptr);
    // A copy has a ring and an output delay of its own and feeds no bus: a bus sums each attached
    // source, so sharing the attachment would count the signal twice.
    ZykOpOutputPatcher(const ZykOpOutputPatcher& other);
    ~ZykOpOutputPatcher() override;

    bool setPatchArrangement(const ASpeakerArrangement& arrangement, bool rebuildBypass) override;
    void setBypassPatcher(ZykOpPatcher* patcher) override { (void)patcher; }
    void resetPatch() override;
    void rebuild() override;
    bool process() override;
    bool prepare(ABufferPool* pool) override;
    float* offerInputBuffer(int32_t pin, int32_t speaker) override;
    bool isInputWanted(int32_t pin, int32_t speaker) override;
    void selectBufferSet(int32_t index) override;
    void buildBufferTables() override;
    void releaseBufferSets() override;

    // Detaches the former bus (which forgets this source) and attaches the new one; clears the ring.
    void attachBus(ZykOpBus* bus);
    ZykOpBus* getAttachedBus() const { return m_attachedBus; }
    // Below 1 removes the delay.
    void setOutputDelay(int32_t samples);
    int32_t getOutputDelay() const;
    ZykOpDelay* getOutputDelayOperator() const { return m_outputDelay.get(); }

    // Delay compensation, as the bus asks and hands on.
    int64_t collectTimeOffset();
    void applyTimeOffsets(int64_t offset);
    void applyOutputDelay(int64_t offset);
    void resetTimeOffsets();

    // --- the block ring (bus side; engine threads)
    // True when a block for the position is next in the ring; stale earlier blocks are skipped.
    bool selectBlock(int64_t position);
    int32_t getSelectedSet() const { return m_selectedSet; }
    // The selected set's main output table (null when missing) with its wanted flags and channel
    // count: what the bus mixes, in one call.
    float** getSelectedOutputs(const uint8_t*& wanted, int32_t& channels) const;
    void consumeBlock() { m_readIndex.fetch_add(1, std::memory_order_acq_rel); }
    void markStarted();
    void markStopped();
    // --- unit side (configuration thread)
    // Adopts a changed start counter (dropping pending blocks after a stop); true when drained.
    bool checkSettled();
    int32_t getWriteIndex() const { return m_writeIndex.load(std::memory_order_acquire); }
    int32_t getReadIndex() const { return m_readIndex.load(std::memory_order_acquire); }
    int32_t getStartCounter() const { return m_startCounter.load(std::memory_order_acquire); }
    int32_t getExpectedCounter() const { return m_expectedCounter.load(std::memory_order_acquire); }

protected:
    // The operators between the sources and the patcher's inputs: the output delay here; the output
    // splitter patcher puts its splitter node ahead of it.
    virtual void wireFrontNode();
    virtual void prepareFrontNode(ABufferPool* pool) { (void)pool; }
    virtual void processFrontNode() {}
    void wireOutputDelay();
    // Puts an operator between every connected input speaker and its source.
    void insertInFront(ZykOperator* node);
    void publishBlock();

    ZykOpBus* m_attachedBus = nullptr;
    std::unique_ptr<ZykOpDelay> m_outputDelay;
    std::vector<int64_t> m_blockPositions;
    std::vector<int32_t> m_indexMap;
    std::atomic<int32_t> m_writeIndex{0};
    std::atomic<int32_t> m_readIndex{0};
    std::atomic<int32_t> m_startCounter{0};
    std::atomic<int32_t> m_expectedCounter{0};
    int32_t m_selectedSet = 0;
    int64_t m_ownOffset = 0;
    int64_t m_appliedOffset = 0;
};
