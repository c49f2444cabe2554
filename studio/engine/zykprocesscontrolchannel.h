#pragma once

#include <cstdint>
#include <memory>

#include "studio/engine/zykprocesschannel.h"

class ZykOpChannelMerger;
class ZykOpDownmixPatcher;

// The process unit of a control-room channel: a channel without sends, EQ, listen or record tap
// that merges the listen and talkback signals right after its input ("listen/talkback merger",
// patched by the "merger patcher") and may mix its signal down or up through a "downmix patcher"
// after the input splitter patcher (position 0), the merger patcher (1) or the post splitter
// patcher (2).
//
// Threads: as the channel.
class ZykProcessControlChannel : public ZykProcessChannel {
    CM_DECLARE_CLASS(ZykProcessControlChannel, ZykProcessChannel)
public:
    ZykProcessControlChannel() : ZykProcessControlChannel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    ZykProcessControlChannel(const char* name, IZykMixerChannel* mixerChannel, IZykSlotList* inserts,
                             ZykOperator* outputTarget, IZykSlotList* outputs, IZykSlotList* foldbacks);
    ~ZykProcessControlChannel() override;

    ZykOpPatcher* getInsertChainStart() const override;
    // The metronome's click is mixed by the merger.
    void setClick(bool enabled, float gainLeft, float gainRight) override;

    // A source with the speakers to mix to, at a position (0..2); null removes the stage.
    void setDownmixSource(ZykOperator* source, const ASpeakerArrangement& arrangement, int32_t position);
    // Mutes the channel for a block, then drops the downmix target inside an edit bracket that
    // setDownmixTarget closes.
    void clearDownmixTarget();
    void setDownmixTarget(ZykOperator* target);

    ZykOpChannelMerger* getMerger() const { return m_merger.get(); }
    ZykOpPatcher* getMergerPatcher() const { return m_mergerPatcher.get(); }
    ZykOpDownmixPatcher* getDownmixPatcher() const { return m_downmix.get(); }
    int32_t getDownmixPosition() const { return m_downmixPosition; }

private:
    void relinkAfter(ZykOpPatcher* stage);

    std::unique_ptr<ZykOpChannelMerger> m_merger;
    std::unique_ptr<ZykOpPatcher> m_mergerPatcher;
    std::unique_ptr<ZykOpDownmixPatcher> m_downmix;
    int32_t m_downmixPosition = 0;
    bool m_targetEditOpen = false;
};
