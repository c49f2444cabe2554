#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykprocessunit.h"
#include "studio/ports/aspeakerarrangement.h"

class IZykChannelSlot;
class IZykMixerChannel;
class IZykSlotList;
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
// A channel made with its slot lists adds the "output splitter" in front of the main output patcher
// (one output per output slot, then the record tap, then the listen tap), the insert stages (each
// insert slot's patcher, linked into the chain while its slot holds an enabled effect), the "eq
// patcher", the "freeze patcher" and the two listen patchers. Its sends are the send and foldback
// slots, by slot index (foldbacks after the sends). Each block it pulls its input first and leaves
// the chain stopped once the input has been silent for longer than the tails of its effects.
//
// Ownership: the splitters, the main output patcher and the send patchers are owned; the input
// operator and the buses are not (a destroyed input operator is forgotten). Slots own their
// patchers; the unit detaches them when it goes, and a slot that goes first takes its stage out.
// The mixer channel is not owned and outlives the unit. Threads: structure (buses, sends) on the user-interface thread while
// the root is suspended; gains, mute and send states from any thread (they take effect at the next
// block); process on an engine thread.
class ZykProcessChannel : public ZykProcessUnit {
    CM_DECLARE_CLASS(ZykProcessChannel, ZykProcessUnit)
public:
    ZykProcessChannel() : ZykProcessChannel(nullptr, nullptr, 0) {}
    ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, int32_t sendCount);
    // With the slots of the mixer channel (any list may be null). The output target is the main
    // output patcher's effect (the panner), or null.
    ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, IZykSlotList* inserts,
                      IZykSlotList* sends, ZykOperator* eq, ZykOperator* outputTarget, bool listenEnabled,
                      bool recordTap, IZykSlotList* outputs, IZykSlotList* foldbacks);
    ~ZykProcessChannel() override;

    // --- the block
    bool process() override;
    void start() override;
    void stop() override;
    int64_t getPosition() const { return m_position; }
    // Stops processing once the input stayed silent for longer than the effects' tails.
    void updateSilenceHold();
    int32_t getSilenceHold() const { return m_silenceHold; }
    bool isAlwaysProcessing() const { return m_alwaysProcess; }
    void setHoldOnInserts(bool on) { m_holdOnInserts = on; }
    bool areOperatorsStopped() const { return m_operatorsStopped; }
    static constexpr float kSilenceThreshold = 1e-10f;

    // --- the graph between units
    int32_t getSourceCount() const override;
    ZykProcessUnit* getSource(int32_t index) const override;
    int32_t getDestinationCount() const override;
    ZykProcessUnit* getDestination(int32_t index) const override;

    // --- latency (whole frames); a change asks the root for a rebuild
    int32_t getLatency() override;
    // The latency up to an output patcher (the main output for null).
    int32_t computeOutputLatency(ZykOpOutputPatcher* patcher);
    void constrainLatency(bool on) { m_latencyConstrained = on; }

    // --- slots: the message entry and the operations behind it
    void update(CmObject* sender, int32_t message) override;
    void insertChanged(IZykChannelSlot* slot, bool removed);
    void setInsertBypass(IZykChannelSlot* slot);
    void setEQ(ZykOperator* eq);
    void moveEQ(int32_t position);
    void reconnectSend(IZykChannelSlot* slot);
    void reconnectOutput(IZykChannelSlot* slot);
    void reconnectSendPanner(IZykChannelSlot* slot);
    void moveSendTap(IZykChannelSlot* slot);
    void setSendEnabled(IZykChannelSlot* slot, bool on);
    void setSendLevel(IZykChannelSlot* slot);
    void setOutputEnabled(IZykChannelSlot* slot, bool on);
    void setMainPanner(ZykOperator* effect);
    // The operator after which the stage of insert position n belongs.
    ZykOpPatcher* findInsertAnchor(int32_t position) const;
    virtual ZykOpPatcher* getInsertChainStart() const;
    int32_t getActiveInsertCount() const { return m_activeInserts; }
    int32_t getInsertSlotCount() const { return m_insertSlotCount; }
    ZykOpPatcher* getEQPatcher() const { return m_eqPatcher.get(); }
    int32_t getEQPosition() const { return m_eqPosition; }

    // --- listen, record tap, freeze, meters
    void setListenBus(ZykOpBus* bus);
    void setInputListen(bool on);
    void enableListen(bool on);
    ZykOpBus* getMonitorInputBus() const;
    ZykOpOutputPatcher* getPreListenPatcher() const { return m_preListen.get(); }
    ZykOpOutputPatcher* getPostListenPatcher() const { return m_postListen.get(); }
    // The bus a recording of this channel's output reads; null removes the tap.
    void setRecordTap(ZykOpBus* bus);
    void enableRecordTap(bool on);
    ZykOpOutputPatcher* getRecordTapPatcher() const { return m_recordTapPatcher.get(); }
    void freeze(ZykOperator* player);
    bool isFrozen() const { return m_frozen; }
    // A freeze renders the chain up to the freeze point into this bus; null takes it out again.
    // False while the channel is frozen or the edit bracket cannot be had.
    bool setFreezeBus(ZykOpBus* bus);
    ZykOpBus* getFreezeBus() const { return m_freezeBus; }
    int32_t getFreezePosition() const { return m_freezePosition; }
    ZykOpPatcher* getFreezePatcher() const { return m_freezePatcher.get(); }
    void setMeterTap(int32_t tap);
    int32_t getMeterTap() const { return m_meterTap; }
    // The peaks collected at the meter tap since the last call, one per channel; answers the count.
    int32_t takeMeterPeaks(float* peaks, int32_t capacity);
    ZykOpChannelPostSplitter* getOutputSplitter() const { return m_outputSplitter.get(); }
    // The output of the output splitter that carries output slot i, the record tap or the listen
    // tap; -1 when the channel has none.
    int32_t getOutputTapIndex(int32_t slot) const { return slot >= 0 && slot < m_outputSlotCount ? slot : -1; }
    int32_t getRecordTapIndex() const { return m_recordTapIndex; }
    int32_t getListenTapIndex() const { return m_listenTapIndex; }
    const std::vector<ZykOpOutputPatcher*>& getOutputPatchers() const { return m_outputPatchers; }
    const std::vector<ZykOperator*>& getOutputEffects() const { return m_outputEffects; }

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
    // The bus of the foldback of that index (its tap follows the sends'), or null.
    ZykOpBus* getFoldbackBus(int32_t index) const;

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
    virtual void setClick(bool enabled, float gainLeft, float gainRight);
    // Prepares the operators again after the chain grew (a child bus was created), under a
    // suspension of the root when there is one.
    void reprepare();

protected:
    // inputTaps: outputs of the input splitter beyond the sends (the pre-listen tap).
    ZykProcessChannel(const char* name, IZykMixerChannel* mixerChannel, int32_t sendCount, int32_t inputTaps);
    void childRemoved(ZykProcessNode* node) override;
    // Chain editing: X between A and B, or out of the chain; both rewire the neighbours.
    void linkBetween(ZykOpPatcher* x, ZykOpPatcher* a, ZykOpPatcher* b);
    void unlink(ZykOpPatcher* x);
    // The children in chain order, so that each operator prepares after the ones it reads.
    void orderChildren();
    void startChain();
    void stopChain();
    void countActiveInserts();
    void rebuildOutputPatchers();
    void rebuildOutputEffects();
    int32_t sendTapIndex(IZykChannelSlot* slot) const;
    void rebuildIfLatencyChanged(int32_t before);
    void detachSlots();
    // A frozen chain hears only the freeze player: no speaker goes around it.
    void dropFreezeBypass();
    // Puts a node into the freeze patcher at the freeze position (made and linked on first use);
    // null takes the patcher out of the chain.
    void patchFreezePoint(ZykOperator* node);
    void requestGraphRebuild();
    ZykOpPatcher* nextInChain(ZykOpPatcher* p) const;
    ZykOpChannelSplitter* meterSplitter() const;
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

    IZykSlotList* m_inserts = nullptr;
    IZykSlotList* m_sends = nullptr;
    IZykSlotList* m_outputs = nullptr;
    IZykSlotList* m_foldbacks = nullptr;
    std::unique_ptr<ZykOpChannelPostSplitter> m_outputSplitter;
    std::unique_ptr<ZykOpPatcher> m_eqPatcher;
    std::unique_ptr<ZykOpPatcher> m_freezePatcher;
    std::unique_ptr<ZykOpOutputPatcher> m_preListen;
    std::unique_ptr<ZykOpOutputPatcher> m_postListen;
    std::unique_ptr<ZykOpOutputPatcher> m_recordTapPatcher;
    ZykOperator* m_eqOperator = nullptr;
    ZykOperator* m_freezePlayer = nullptr;
    ZykOpBus* m_freezeBus = nullptr;
    std::vector<ZykOpOutputPatcher*> m_outputPatchers;
    std::vector<ZykOperator*> m_outputEffects;
    int64_t m_position = 0;
    int32_t m_insertSlotCount = 0;
    int32_t m_meterTap = 3;
    int32_t m_eqPosition = 0;
    int32_t m_freezePosition = -1;
    int32_t m_activeInserts = 0;
    int32_t m_silenceHold = 0;
    int32_t m_silentBlocks = 0;
    int32_t m_outputSlotCount = 0;
    int32_t m_recordTapIndex = -1;
    int32_t m_listenTapIndex = -1;
    int32_t m_inputListenIndex = -1;
    bool m_alwaysProcess = true;
    bool m_holdOnInserts = true;
    bool m_operatorsStopped = true;
    bool m_latencyConstrained = false;
    bool m_listenEnabled = false;
    bool m_inputListen = false;
    bool m_listening = false;
    bool m_recordTap = false;
    bool m_frozen = false;
    int32_t m_editLatency = 0;
    ZykProcessRoot* m_blockRoot = nullptr;
    bool m_muted = false;
};
