#pragma once

// In-process plug-in components for the effect operator tests: a gain with latency and tail, and
// one with an auxiliary (side-chain) input. Each records what the host handed it.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "studio/pluginhost/zykaudiocomponent.h"
#include "studio/ports/aspeakerarrangement.h"

namespace enginetest {

// out = in * gain, delayed by `latency` samples. Takes any arrangement offered, the same on both
// sides, unless it is fixed to one (then it refuses every other).
class GainComponent : public ZykAudioComponent {
public:
    explicit GainComponent(float gain = 1.0f, int32_t latency = 0, int32_t tail = 0)
        : m_gain(gain), m_latency(latency), m_tail(tail)
    {
    }
    int32_t getBusCount(int32_t mediaType, int32_t) override { return mediaType == kAudio ? 1 : 0; }
    bool getBusInfo(int32_t mediaType, int32_t, int32_t index, BusInfo& info) override
    {
        if (mediaType != kAudio || index != 0)
            return false;
        info.channelCount = m_arrangement.getSpeakerCount();
        info.busType = kMainBus;
        return true;
    }
    bool setupProcessing(const ZykProcessSetup& setup) override
    {
        m_setup = setup;
        ++m_setups;
        return true;
    }
    bool setProcessing(int32_t state) override
    {
        m_processing = state;
        return true;
    }
    bool setBusArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                            const std::vector<const ASpeakerArrangement*>& outputs) override
    {
        if (inputs.size() != 1 || outputs.size() != 1 || inputs[0]->differsFrom(*outputs[0]))
            return false;
        if (m_fixed && inputs[0]->differsFrom(m_arrangement))
            return false;
        m_arrangement.assign(*inputs[0]);
        return true;
    }
    bool getInputBusArrangement(int32_t index, ASpeakerArrangement& a) override
    {
        if (index != 0)
            return false;
        a.assign(m_arrangement);
        return true;
    }
    bool getOutputBusArrangement(int32_t index, ASpeakerArrangement& a) override
    {
        return getInputBusArrangement(index, a);
    }
    bool process(ZykProcessData& data) override
    {
        ++m_blocks;
        m_inputSilence = data.inputSilence;
        if (data.inputBusCount < 1 || data.outputBusCount < 1)
            return false;
        const ZykAudioBusBuffers& in = data.inputs[0];
        const ZykAudioBusBuffers& out = data.outputs[0];
        const int32_t n = data.sampleCount;
        const int32_t channels = std::min(in.channelCount, out.channelCount);
        if (m_delay.size() < size_t(channels))
            return false;   // set up for fewer channels: never allocate here
        for (int32_t c = 0; c < channels; ++c) {
            if (c == 0 && !m_seenInput.empty())
                for (int32_t i = 0; i < n && i < int32_t(m_seenInput.size()); ++i)
                    m_seenInput[size_t(i)] = in.channels[0][i];
            std::vector<float>& line = m_delay[size_t(c)];
            for (int32_t i = 0; i < n; ++i) {
                const float x = in.channels[c][i] * m_gain;
                if (m_latency == 0) {
                    out.channels[c][i] = x;
                    continue;
                }
                const size_t at = size_t((m_cursor + i) % m_latency);
                out.channels[c][i] = line[at];
                line[at] = x;
            }
        }
        if (m_latency > 0)
            m_cursor = (m_cursor + n) % m_latency;
        if (m_poisonChannel >= 0 && m_poisonChannel < out.channelCount)
            out.channels[m_poisonChannel][n - 1] = std::numeric_limits<float>::quiet_NaN();
        data.outputSilence = m_reportSilence;
        return true;
    }
    bool processWithoutAudio(ZykProcessData& data, bool withParameters) override
    {
        (void)withParameters;
        ++m_eventOnlyBlocks;
        m_eventOnlyBuses = data.inputBusCount + data.outputBusCount;
        return true;
    }
    // Delay lines for up to `channels`, made before processing (the host's set-up time).
    void prepareLines(int32_t channels, int32_t seen = 0)
    {
        m_delay.assign(size_t(channels), std::vector<float>(size_t(std::max(m_latency, 1)), 0.0f));
        m_seenInput.assign(size_t(seen), 0.0f);
        m_cursor = 0;
    }
    void fixArrangement(const ASpeakerArrangement& a)
    {
        m_arrangement.assign(a);
        m_fixed = true;
    }

    float m_gain;
    int32_t m_latency;
    int32_t m_tail;
    int32_t m_cursor = 0;
    std::vector<std::vector<float>> m_delay;
    std::vector<float> m_seenInput;
    ASpeakerArrangement m_arrangement{ASpeakerArrangement::kStereo};
    bool m_fixed = false;
    ZykProcessSetup m_setup;
    int32_t m_setups = 0;
    int32_t m_processing = -1;
    int32_t m_blocks = 0;
    uint32_t m_inputSilence = 0;
    uint32_t m_reportSilence = 0;
    int32_t m_poisonChannel = -1;
    int32_t m_eventOnlyBlocks = 0;
    int32_t m_eventOnlyBuses = -1;

protected:
    int32_t reportLatency() override { return m_latency; }
    int32_t reportTail() override { return m_tail; }
};

// A main stereo input, a stereo auxiliary input and a stereo output: out = main in; it remembers
// the input silence mask, the first side-chain sample and which buses were switched.
class AuxComponent : public ZykAudioComponent {
public:
    int32_t getBusCount(int32_t mediaType, int32_t direction) override
    {
        return mediaType != kAudio ? 0 : (direction == kInput ? 2 : 1);
    }
    bool getBusInfo(int32_t mediaType, int32_t direction, int32_t index, BusInfo& info) override
    {
        if (mediaType != kAudio || index < 0 || index >= getBusCount(mediaType, direction))
            return false;
        info.channelCount = 2;
        info.busType = direction == kInput && index == 1 ? kAuxBus : kMainBus;
        return true;
    }
    bool activateBus(int32_t, int32_t direction, int32_t index, bool state) override
    {
        if (direction == kInput && index == 1)
            m_auxActive = state;
        return true;
    }
    bool setBusArrangements(const std::vector<const ASpeakerArrangement*>&,
                            const std::vector<const ASpeakerArrangement*>&) override
    {
        return false;   // keeps its own stereo layout
    }
    bool getInputBusArrangement(int32_t index, ASpeakerArrangement& a) override
    {
        if (index < 0 || index > 1)
            return false;
        a.setArrangementType(ASpeakerArrangement::kStereo);
        return true;
    }
    bool getOutputBusArrangement(int32_t index, ASpeakerArrangement& a) override
    {
        if (index != 0)
            return false;
        a.setArrangementType(ASpeakerArrangement::kStereo);
        return true;
    }
    bool process(ZykProcessData& data) override
    {
        m_inputSilence = data.inputSilence;
        m_sideSample = data.inputBusCount > 1 ? data.inputs[1].channels[0][0] : -1.0f;
        for (int32_t c = 0; c < data.outputs[0].channelCount; ++c)
            for (int32_t i = 0; i < data.sampleCount; ++i)
                data.outputs[0].channels[c][i] = data.inputs[0].channels[c][i];
        return true;
    }

    uint32_t m_inputSilence = 0;
    float m_sideSample = 0.0f;
    bool m_auxActive = false;
};

} // namespace enginetest
