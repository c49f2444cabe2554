#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykprocessunit.h"
#include "studio/ports/aspeakerarrangement.h"

class IZykMixerChannel;
class ZykOpBus;
class ZykOpChannelInputSplitter;
class ZykOpChannelPostSplitter;
class ZykOpChannelPreSplitter;
class ZykOpChannelSplitter;
class ZykOpOutputPatcher;
class ZykOpOutputSplitterPatcher;
class ZykOpPatcher;

// The process unit of a mixer channel. Its chain runs, in this order: the input operator (a bus,
// when the channel has one), the "input splitter" (input gain and meter), then four linked patchers:
// the "input splitter patcher", the "pre splitter patcher" with the "pre splitter" (mute, pre-fader
// sends) patched in, the "post splitter patcher" with the "post splitter" (post-fader sends, meter)
// patched in, and the "main output patcher", which hands each block to the channel's output bus.
// Each patcher is its predecessor's bypass patcher, so a speaker that a splitter does not take (or
// that the routing editor bypasses) goes around it, delayed by the node's latency, and one that is
// disabled falls straight through. Every splitter carries the channel's number of sends; send i sits
// on the pre or the post splitter and carries the tap through an output patcher of its own to its
// bus.
//
// Ownership: the splitters, the main output patcher and the send patchers are owned; the input
// operator and the buses are not (a destroyed input operator is forgotten). The mixer channel is not
// owned and outlives the unit. Threads: structure (buses, sends) on the user-interface thread while
// the root is suspended; gains, mute and send states from any thread (they take effect at the next
// block); process on an engine thread.
class ZykProcessChannel : public ZykProcessUnit {
    CM_DECLARE_CLASS(ZykProcessChannel, ZykProcessUnit)
public:
    ZykProcessChannel() : ZykProcessChannel(nullptr, nullptr, 0) {}
    ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, int32_t sendCount);
    ~ZykProcessChannel() override;

    IZykMixerChannel* getMixerChannel() const { return m_mixerChannel; }
    int32_t getSendCount() const { return m_sendCount; }

    // The speakers of the whole chain.
    void configureArrangement(const ASpeakerArrangement& arrangement);
    const ASpeakerArrangement* getArrangement() const;

    // The bus the chain starts from; null leaves the chain without input.
    void setInputOperator(ZykOpBus* bus);
    ZykOpBus* getInputOperator() const { return m_inputOperator; }
    // The bus the main output patcher feeds; null detaches it.
    void setOutputBus(ZykOpBus* bus);
    ZykOpBus* getOutputBus() const;
    ZykOpOutputSplitterPatcher* getMainOutputPatcher() const { return m_mainOutput.get(); }
    ZykOpChannelInputSplitter* getInputSplitter() const { return m_inputSplitter.get(); }
    ZykOpChannelPreSplitter* getPreSplitter() const { return m_preSplitter.get(); }
    ZykOpChannelPostSplitter* getPostSplitter() const { return m_postSplitter.get(); }
    ZykOpPatcher* getInputSplitterPatcher() const { return m_inputPatcher.get(); }
    ZykOpPatcher* getPreSplitterPatcher() const { return m_prePatcher.get(); }
    ZykOpPatcher* getPostSplitterPatcher() const { return m_postPatcher.get(); }

    // --- sends (structure: root suspended)
    // Routes send index to a bus from the pre- or post-fader tap; null removes the send.
    bool setSend(int32_t index, ZykOpBus* bus, bool preFader);
    // Moves a send between the pre- and the post-fader tap, keeping its level and state.
    bool moveSend(int32_t index, bool preFader);
    // The splitter that carries the send, or null.
    ZykOpChannelSplitter* findSendSplitter(int32_t index) const;
    // The output patcher of a send, or null while the send has no bus.
    ZykOpOutputPatcher* getSendPatcher(int32_t index) const;
    // The bus a slot's send reaches (the routed target of the slot), or null.
    ZykOpBus* getSendBus(int32_t index) const;

    // --- any thread: take effect at the next block
    void setSendActive(int32_t index, bool on);
    void setSendLevel(int32_t index, float gain);
    void setMuted(bool muted);
    void setMainGain(float gain);
    void setInputGain(float gain);
    void setMetering(bool on);

    // The offset the channel's output needs: what its input operator collects plus the latency of
    // the nodes patched into its chain, kept until the cache is marked invalid (by a change of the
    // input, an arrangement, a resume).
    int64_t getTimeOffset(ZykOperator* source) override;
    void invalidateTimeOffset() { m_timeOffsetValid = false; }
    void resume() override;

    // Whether a bus listens to this channel as its side chain (set by the mixer channel).
    void setSideChainInUse(bool inUse) { m_sideChainInUse = inUse; }
    bool isSideChainInUse() const { return m_sideChainInUse; }

    // A driver output bus this channel feeds adds the click with these gains.
    void setClick(bool enabled, float gainLeft, float gainRight);
    // Prepares the operators again after the chain grew (a child bus was created), under a
    // suspension of the root when there is one.
    void reprepare();

protected:
    void childRemoved(ZykProcessNode* node) override;
    // Splitters in chain order: input, pre, post.
    ZykOpChannelSplitter* splitter(int32_t which) const;
    void wireChain();

    IZykMixerChannel* m_mixerChannel;
    int32_t m_sendCount;
    ZykOpBus* m_inputOperator = nullptr;
    std::unique_ptr<ZykOpChannelInputSplitter> m_inputSplitter;
    std::unique_ptr<ZykOpChannelPreSplitter> m_preSplitter;
    std::unique_ptr<ZykOpChannelPostSplitter> m_postSplitter;
    // Declared after the splitters: a patcher lets go of its patched splitter before that goes.
    std::unique_ptr<ZykOpPatcher> m_inputPatcher;
    std::unique_ptr<ZykOpPatcher> m_prePatcher;
    std::unique_ptr<ZykOpPatcher> m_postPatcher;
    std::unique_ptr<ZykOpOutputSplitterPatcher> m_mainOutput;
    std::vector<std::unique_ptr<ZykOpOutputPatcher>> m_sendPatchers;
    int64_t m_timeOffset = 0;
    bool m_timeOffsetValid = false;
    bool m_collectingTimeOffset = false;
    bool m_sideChainInUse = false;
    bool m_clickEnabled = false;
    float m_clickGainLeft = 1.0f;
    float m_clickGainRight = 1.0f;
};
