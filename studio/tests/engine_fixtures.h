#pragma once

// Small operators and helpers the engine tests share: arrangements by speaker types, a source that
// writes a known signal, a pass-through with free pin layouts, and buffer checks.

#include <cstdint>
#include <climits>
#include <initializer_list>
#include <vector>

#include "studio/engine/zykopbus.h"
#include "studio/engine/zykoperator.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/ports/aspeakerarrangement.h"

namespace enginetest {

inline ASpeakerArrangement speakers(std::initializer_list<int32_t> types)
{
    ASpeakerArrangement a(-1);
    for (int32_t t : types)
        a.appendSpeaker(t);
    return a;
}

inline ASpeakerArrangement stereo() { return speakers({1, 2}); }
inline ASpeakerArrangement mono() { return speakers({0}); }
inline ASpeakerArrangement surround51() { return speakers({1, 2, 3, 4, 5, 6}); }

// An operator with pins as given and no processing of its own: the wiring of the base.
class PlainOperator : public ZykOperator {
public:
    PlainOperator(const char* name, const ASpeakerArrangement& in, const ASpeakerArrangement& out)
        : ZykOperator(name)
    {
        setInputArrangement(0, in);
        setOutputArrangement(0, out);
    }
};

// Writes value(channel, frame) = base + channel * 1000 + position + frame into every output
// channel, so that any sample tells where it came from. Its outputs are always live.
class SignalSource : public ZykOperator {
public:
    SignalSource(const char* name, const ASpeakerArrangement& out, float base = 1.0f) : ZykOperator(name), m_base(base)
    {
        setOutputArrangement(0, out);
    }
    bool process() override
    {
        for (int32_t c = 0; c < outputChannelCount(0); ++c)
            for (int32_t i = 0; i < m_blockSize; ++i)
                outputBuffer(0, c)[i] = value(c, m_position + i);
        m_position += m_blockSize;
        return true;
    }
    float value(int32_t channel, int64_t frame) const
    {
        return m_base + float(channel) * 1000.0f + float(frame % 997);
    }
    bool isOutputLive(int32_t, int32_t speaker) override
    {
        return m_live && ASpeakerProperty::normalise(speaker) != ASpeakerProperty::normalise(m_deadSpeaker);
    }
    bool m_live = true;
    int32_t m_deadSpeaker = INT32_MAX;   // a speaker reported silent
    int64_t m_position = 0;

private:
    float m_base;
};

// Reads what arrives on its input pin 0 and wants every channel.
class Sink : public ZykOperator {
public:
    Sink(const char* name, const ASpeakerArrangement& in) : ZykOperator(name)
    {
        setInputArrangement(0, in);
        setOutputArrangement(0, ASpeakerArrangement(-1));
    }
    bool isInputWanted(int32_t, int32_t) override { return m_wanted; }
    bool m_wanted = true;
};

// Connects every speaker of a's output pin 0 to the same speaker of b's input pin 0.
inline void wire(ZykOperator& a, ZykOperator& b)
{
    const ASpeakerArrangement* out = a.getOutputArrangement(0);
    for (int32_t t : out->types())
        b.connectInput(&a, 0, t, 0, t);
}

// Sample k of a synthesized click (k from its start) at a rate, pitch and level, written from the
// click's definition: a square wave, low for the first half period plus one, decaying as (1 - k/T)^4
// over T = a tenth of a second.
inline double clickSample(int64_t k, double rate, double pitch, double level = 0.75)
{
    const int64_t length = static_cast<int64_t>(0.1 * rate);
    if (k < 0 || k >= length)
        return 0.0;
    const int64_t period = static_cast<int64_t>(rate / pitch);
    const bool high = k % period > static_cast<int64_t>(double(period) * 0.5);
    const double decay = 1.0 - double(k) / double(length);
    return level * 0.499999 * decay * decay * decay * decay * (high ? 1.0 : -1.0);
}

inline bool allZero(const float* buffer, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (buffer[i] != 0.0f)
            return false;
    return true;
}

// A unit whose source feeds a bus through its main output patcher, as a channel feeds its output.
struct Feeder {
    ZykProcessUnit unit;
    SignalSource source;
    ZykOpOutputPatcher patcher;
    Feeder(const char* name, const ASpeakerArrangement& out, float base, ZykOpBus* bus)
        : unit(name), source("source", out, base), patcher("main output patcher")
    {
        unit.addChild(&source);
        unit.addChild(&patcher);
        patcher.attachBus(bus);
        for (int32_t t : out.types())
            patcher.connectInput(&source, 0, t, 0, t);
    }
};

// Resumes a root at 48 kHz with the given block over the units, processing on.
inline void startEngine(ZykProcessRoot& root, const std::vector<ZykProcessUnit*>& units, int32_t block)
{
    root.setDriverFormat(48000.0, block);
    root.suspendEngine();
    root.setUnitList(units);
    (void)root.requestResume();
    root.setProcessing(true);
}

} // namespace enginetest

#include <memory>

#include "foundation/object/cminterfaces.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

namespace enginetest {

// A port of a fake audio device: a driver buffer of one block, a latency and a speaker type, as the
// driver layer publishes them. The test clears the output buffers before each block, as a driver.
class FakeDriverPort : public PPort, private Orvantide::IAudioPort {
public:
    FakeDriverPort(PDeviceNode* owner, const char* name, bool deviceInput, int32_t frames, int32_t speaker = 0)
        : PPort(owner, name), m_buffer(static_cast<size_t>(frames), 0.0f), m_speaker(speaker)
    {
        setFlag(kDeviceInput, deviceInput);
        setFlag(kMulti, true);
    }
    ~FakeDriverPort() override { (void)disconnectAll(); }
    const char* getMediaType() const override { return "audio"; }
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
    float* getBuffer() override { return m_hasBuffer ? m_buffer.data() : nullptr; }
    int32_t getLatency() override { return m_latency; }
    void setRole(int32_t type) override { m_toldSpeaker = type; }
    int32_t getRole() override { return m_speaker; }

    void clear() { std::fill(m_buffer.begin(), m_buffer.end(), 0.0f); }
    std::vector<float> m_buffer;
    int32_t m_speaker;
    int32_t m_latency = 0;
    int32_t m_toldSpeaker = -100;
    bool m_hasBuffer = true;
};

} // namespace enginetest
