#pragma once

#include <atomic>
#include <memory>

#include "studio/engine/zykoperator.h"

class ZykOpBus;

// The control room's channel merger ("listen/talkback merger"): passes its main input through and
// adds the sum of its own merger bus, into which listen and talkback signals are routed, moving the
// merge gain along a ramp over one slice. Owns its merger bus.
class ZykOpChannelMerger : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpChannelMerger, ZykOperator)
public:
    explicit ZykOpChannelMerger(const char* name = nullptr);
    // A copy has a merger bus of its own with the same speakers; the listen and talkback paths
    // that feed the original's bus are not moved.
    ZykOpChannelMerger(const ZykOpChannelMerger& other);
    ~ZykOpChannelMerger() override;

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool prepare(ABufferPool* pool) override;
    bool process() override;
    bool isInputWanted(int32_t pin, int32_t speaker) override { (void)pin; return isOutputWanted(0, speaker); }
    int32_t getInnerOperator() override { return 1; }
    ZykProcessNode* getInnerNode(int32_t key) override;

    ZykOpBus* getMergerBus() const { return m_mergerBus.get(); }
    // Any thread.
    void setMergeGain(float gain) { m_mergeGain.store(gain, std::memory_order_release); }
    void setClick(bool enabled, float gainLeft, float gainRight)
    {
        // Any thread: the next block reads them.
        m_clickGainLeft.store(gainLeft, std::memory_order_release);
        m_clickGainRight.store(gainRight, std::memory_order_release);
        m_clickEnabled.store(enabled, std::memory_order_release);
    }

private:
    std::unique_ptr<ZykOpBus> m_mergerBus;
    std::atomic<float> m_mergeGain{1.0f};
    float m_lastMergeGain = 1.0f;
    std::atomic<float> m_clickGainLeft{1.0f};
    std::atomic<float> m_clickGainRight{1.0f};
    std::atomic<bool> m_clickEnabled{false};
};
