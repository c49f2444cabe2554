// What the engine benchmarks share: a sound-card port with a buffer of its own, the stereo
// arrangement their channels use and a pass-through insert.

#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "studio/engine/zykoperator.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

namespace benchaudioport {

inline ASpeakerArrangement stereo()
{
    ASpeakerArrangement a(-1);
    a.appendSpeaker(1);
    a.appendSpeaker(2);
    return a;
}

// The insert: copies its input to its output.
class PassThrough : public ZykOperator {
public:
    PassThrough() : ZykOperator("pass-through")
    {
        setInputArrangement(0, stereo());
        setOutputArrangement(0, stereo());
    }
    bool process() override
    {
        const OptAudioprimitives& dsp = OptAudioprimitives::instance();
        const int32_t n = std::min(getMainInputChannels(), getMainOutputChannels());
        for (int32_t c = 0; c < n; ++c)
            if (outputBuffer(0, c) != inputBuffer(0, c))
                dsp.copyFloats(m_blockSize, inputBuffer(0, c), outputBuffer(0, c));
        return true;
    }
};

// `playback` marks a device input (the engine writes it); `multi` lets several buses share it.
class Port : public PPort, private Orvantide::IAudioPort {
public:
    Port(PDeviceNode* owner, const char* name, bool playback, int32_t speaker, int32_t frames, float fill, bool multi)
        : PPort(owner, name), m_buffer(static_cast<size_t>(frames), fill), m_speaker(speaker)
    {
        setFlag(kDeviceInput, playback);
        if (multi)
            setFlag(kMulti, true);
    }
    ~Port() override { (void)disconnectAll(); }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{Orvantide::IAudioPort::iid, static_cast<Orvantide::IAudioPort*>(this)}}))
            return Orvantide::kResultOk;
        return PPort::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return PPort::addRef(); }
    uint32_t release() override { return PPort::release(); }
    const char* getRoleName() override { return ""; }
    float* getBuffer() override { return m_buffer.data(); }
    int32_t getRole() override { return m_speaker; }
    std::vector<float> m_buffer;
    int32_t m_speaker;
};

} // namespace benchaudioport
