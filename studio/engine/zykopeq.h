#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "studio/engine/zykoperator.h"
#include "studio/kernels/zykeqband.h"

// The channel EQ of a mixer channel's chain: four biquad bands set from the channel's EQ controller
// by parameter tags. Bands that are on run in order 0 to 3 on every main channel; the first reads
// the input, the later ones filter the output in place.
//
// A non-finite sample anywhere in a block would stay in a band's memory for good; the block checks
// each channel's memory after filtering (16 values, cheap) and, when it is no longer finite, clears
// it and silences that channel for the block, so the EQ recovers by the next one.
//
// Threads: parameters, bands and arrangements on the configuration thread (the controller's
// changes reach it while the engine runs only as plain stores of settings the block reads whole);
// process on an engine thread, never allocating.
class ZykOpEQ : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpEQ, ZykOperator)
public:
    static constexpr int32_t kBands = 4;
    enum Tag : int32_t {
        kTagLevel = 1025,
        kTagBypass = 4099,
        kTagBandOn = 4119,
        kTagBandType = 4123,
        kTagBandGain = 4127,
        kTagBandFrequency = 4131,
        kTagBandQ = 4135,
    };
    using ChannelState = std::array<ZykBiquadState, kBands>;

    explicit ZykOpEQ(const char* name = nullptr);

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool process() override;
    void start() override;
    void resume() override;
    void markChanged(int32_t bit) override;
    bool takeChanged(int32_t bit) override;
    bool isInputWanted(int32_t pin, int32_t speaker) override;
    bool isOutputLive(int32_t pin, int32_t speaker) override;

    void resetBands();
    void setParameter(float value, int32_t tag);
    // Clears that band's memory first. False for an index outside 0 to 3.
    bool setBand(int32_t index, int32_t type, bool on, float gain, float frequency, float q);
    // -1 recomputes all four.
    void updateBand(int32_t index);
    void clearMemory();

    const ZykEQBand& getBand(int32_t index) const { return m_bands[static_cast<size_t>(index)]; }
    bool isBypassed() const { return m_bypassed; }
    float getLevel() const { return m_level; }
    const ChannelState* getChannelState(int32_t channel) const;

private:
    void clearBandMemory(int32_t band);
    bool anyBandOn() const;

    std::array<ZykEQBand, kBands> m_bands;
    float m_level = 1.0f;
    float m_secondLevel = 1.0f;
    std::vector<ChannelState> m_channelStates;
    bool m_bypassed = false;
    bool m_changed = false;
};
