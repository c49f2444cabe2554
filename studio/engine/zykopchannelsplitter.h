#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykoperator.h"

class ZykOpBus;
class ZykOpOutputPatcher;
class ZykOpPatcher;

// A tap point of a channel's chain: the main output passes the signal on, and one further output
// per send feeds a small patcher pair that carries the tapped signal to the send's bus. Every gain
// it applies moves along a ramp over one slice; a send switched off keeps running for a few blocks
// so that its tail and any delay on its path drain before it stops costing time.
//
// Threads: the owning channel writes target gains, mute and send requests from the user-interface
// thread while the engine runs (each a single atomic word; the request and apply counters make a
// change of send states take effect at a block boundary). Structure (sends, arrangements, prepare)
// changes while the root is suspended. process runs on an engine thread and allocates nothing.
class ZykOpChannelSplitter : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpChannelSplitter, ZykOperator)
public:
    ZykOpChannelSplitter() : ZykOpChannelSplitter(nullptr, 0) {}
    ZykOpChannelSplitter(const char* name, int32_t sendCount);
    // A copy has the send count, gains and send states of the original and tap tables of its own
    // (built by its prepare); it feeds no send: the send patchers belong to the original's paths.
    ZykOpChannelSplitter(const ZykOpChannelSplitter& other);
    ZykOpChannelSplitter& operator=(const ZykOpChannelSplitter&) = delete;
    ~ZykOpChannelSplitter() override;

    void start() override;
    void selectBufferSet(int32_t index) override;
    bool prepare(ABufferPool* pool) override;
    void markChanged(int32_t bit) override { (void)bit; m_changed = true; }
    bool takeChanged(int32_t bit) override;
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool isInputWanted(int32_t pin, int32_t speaker) override;
    bool isOutputLive(int32_t pin, int32_t speaker) override { (void)pin; return isInputLive(0, speaker); }

    // Any thread: takes effect at the next block.
    void setSendActive(int32_t index, bool on);
    void setTargetGain(int32_t index, float gain);
    float getTargetGain(int32_t index) const;
    float getCurrentGain(int32_t index) const;
    bool isLastSendActive() const;
    // Structure (root suspended).
    void setSendTarget(int32_t index, ZykOpOutputPatcher* outputPatcher, ZykOpBus* bus);
    void moveSend(int32_t index, ZykOpChannelSplitter* other);
    void removeSend(int32_t index);
    ZykOpBus* getSendBus(int32_t index) const;
    ZykOpOutputPatcher* getSendPatcher(int32_t index) const;
    ZykOpPatcher* getSendSourcePatcher(int32_t index) const;
    int32_t getSendLatency(int32_t index) const;
    int32_t getSendOutputDelay(int32_t index) const;
    int32_t getExtraTailBlocks() const { return m_tailBlocks - 2; }
    int32_t getTailBlocks() const { return m_tailBlocks; }
    int32_t getTailCounter(int32_t index) const;
    int32_t getSendCount() const { return m_sendCount; }
    bool hasSends() const { return m_hasSends; }

protected:
    // One tap of a channel: the buffer of a send's output pin and the send's index.
    struct Tap {
        float* buffer;
        int32_t send;
    };
    struct ChannelTaps {
        std::vector<std::vector<Tap>> sets;   // per buffer set
        std::vector<Tap>* current = nullptr;
    };

    void childRemoved(ZykProcessNode* node) override
    {
        for (auto& out : m_sendPatchers)
            if (reinterpret_cast<ZykProcessNode*>(out) == node)
                out = nullptr;
    }
    // The taps of a channel selected for this block, with their start gains and steps; answers
    // their count. followMute selects only draining sends, fading them out.
    // The checks that settle most blocks stay inline: a splitter without running sends costs the
    // block no calls.
    int32_t selectTaps(int32_t channel, bool changing, bool followMute)
    {
        return changing ? selectRunningTaps(channel, followMute) : 0;
    }
    // Leaves the selection in m_selectedBuffers, m_selectedStarts and m_selectedSteps.
    int32_t selectRunningTaps(int32_t channel, bool followMute);
    // Clears the main output and the selected taps of a channel whose input is not live.
    void clearChannel(int32_t channel, int32_t taps);
    // Starts a block: whether it changes send states.
    bool beginBlock()
    {
        const int32_t changes = m_changeCount.load(std::memory_order_acquire);
        if (!m_tailing && changes == m_appliedChangeCount)
            return false;
        takeRequestedFlags(changes);
        return true;
    }
    void takeRequestedFlags(int32_t changes);
    void closeBlock(bool changing, bool followMute)
    {
        if (changing)
            closeRunningBlock(followMute);
    }
    void closeRunningBlock(bool followMute);
    // The selection of every channel for blocks in which nothing moves, made once on the block
    // thread in the arrays sized with the tap tables.
    void buildSteadySelection();
    void reconnectSend(int32_t index);
    void recomputeHasSends();
    void freeTapTables();
    void allocateTapTables();

    int32_t m_sendCount;
    std::atomic<int32_t> m_changeCount{0};
    int32_t m_appliedChangeCount = 0;
    std::vector<std::unique_ptr<ZykOpPatcher>> m_sendSourcePatchers;
    std::vector<ZykOpOutputPatcher*> m_sendPatchers;
    std::vector<float> m_currentGains;
    std::unique_ptr<std::atomic<float>[]> m_targetGains;
    std::vector<int32_t> m_tailCounters;
    std::vector<uint8_t> m_activeFlags;
    std::unique_ptr<std::atomic<uint8_t>[]> m_requestedFlags;
    int32_t m_tailBlocks = 2;
    std::vector<ChannelTaps> m_tapTable;
    std::vector<float*> m_tapBuffers;
    std::vector<float> m_tapStartGains;
    std::vector<float> m_tapGainSteps;
    float* const* m_selectedBuffers = nullptr;
    const float* m_selectedStarts = nullptr;
    const float* m_selectedSteps = nullptr;
    // A block is steady when no send changes state, fades or drains and no level moves: every
    // channel then selects what it selected the block before, at constant gains.
    std::vector<float*> m_steadyBuffers;   // per channel, m_sendCount entries each
    std::vector<float> m_steadyGains;
    std::vector<float> m_steadySteps;      // zeros
    std::vector<int32_t> m_steadyCounts;
    bool m_steadyReady = false;            // the last block ended steady and the selection holds
    bool m_steadyBlock = false;            // this block uses it
    // The last block found every wanted main output in place, with the same tables as now (reset
    // with the steady selection): a splitter at unity gain with nothing to tap may skip its pass.
    bool m_mainInPlace = false;
    bool m_tailing = false;
    bool m_changed = false;
    bool m_hasSends = false;
};
