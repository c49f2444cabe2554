#include <gtest/gtest.h>

#include <vector>

#include "foundation/object/cminterfaces.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/engine/izykbusdescriptor.h"
#include "studio/engine/zykexternaleffectmanager.h"
#include "studio/engine/zykopbypass.h"
#include "studio/engine/zykopexternalbuses.h"
#include "studio/engine/zykopexternalplugin.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/slots/zykctrlinternaleffect.h"
#include "studio/tests/engine_effect_fixtures.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_externalfx_test {

using namespace enginetest;

namespace {

constexpr int32_t kBlock = 64;

struct Card {
    PDevice device{"Card", "Card"};
    FakeDriverPort* playback(const char* name, int32_t speaker, int32_t latency)
    {
        auto* port = new FakeDriverPort(&device, name, true, kBlock, speaker);
        port->m_latency = latency;
        (void)device.addInput(port, false);
        return port;
    }
    FakeDriverPort* capture(const char* name, int32_t speaker, int32_t latency)
    {
        auto* port = new FakeDriverPort(&device, name, false, kBlock, speaker);
        port->m_latency = latency;
        (void)device.addOutput(port, false);
        return port;
    }
};

// A stereo bus description: left and right speaker bits, each with its port.
class StereoDescriptor : public CmObject, public Orvantide::Zyk::IBusDescriptor2 {
public:
    StereoDescriptor(PPort* left, PPort* right) : m_ports{left, right} {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{Orvantide::Zyk::IBusDescriptor2::iid, static_cast<IBusDescriptor2*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    int32_t setSpeakers(uint64_t) override { return 1; }
    int32_t getPinCount() override { return 2; }
    uint64_t getPinSpeaker(int32_t i) override { return i == 0 ? 1u : (i == 1 ? 2u : 0u); }
    int32_t setPinConnection(int32_t, Orvantide::FUnknown*) override { return 1; }
    Orvantide::FUnknown* getPinConnection(int32_t i) override
    {
        return i >= 0 && i < 2 ? static_cast<Orvantide::FUnknown*>(static_cast<CmObject*>(m_ports[i])) : nullptr;
    }
    int32_t removeAll() override { return 0; }
    int32_t getChildCount() override { return 0; }
    IBusDescriptor2* getChild(int32_t) override { return nullptr; }

private:
    PPort* m_ports[2];
};

// An outboard device: a plug-in that carries no audio but stands for gear.
class OutboardComponent : public GainComponent, public IZykExternalDevice {
public:
    float getReturnGain() override { return 0.5f; }
    IZykExternalDevice* getExternalDevice() override { return this; }
    bool processWithoutAudio(ZykProcessData& data, bool withParameters) override
    {
        ++m_eventBlocks;
        m_lastMask = data.inputSilence;
        m_withParameters = withParameters;
        return true;
    }
    int32_t m_eventBlocks = 0;
    uint32_t m_lastMask = 0;
    bool m_withParameters = false;
};

// source -> external effect -> sink, with a stereo send and return on a fake card.
struct ExternalRig {
    Card card;
    FakeDriverPort* sendL = card.playback("Out 3", 1, 64);
    FakeDriverPort* sendR = card.playback("Out 4", 2, 128);
    FakeDriverPort* returnL = card.capture("In 3", 1, 32);
    FakeDriverPort* returnR = card.capture("In 4", 2, 96);
    OutboardComponent plugin;
    Orvantide::IPtr<ZykCtrlInternalEffect> controller =
        Orvantide::IPtr<ZykCtrlInternalEffect>::adopt(new ZykCtrlInternalEffect(&plugin));
    std::unique_ptr<ZykOpEffect> op = controller->createOperator("Outboard");
    ZykOpExternalPlugin* fx = static_cast<ZykOpExternalPlugin*>(op.get());
    SignalSource source{"source", stereo()};
    Sink sink{"sink", stereo()};
    ZykProcessUnit unit{"channel"};
    ExternalRig()
    {
        EXPECT_TRUE(fx->configureArrangements(stereo(), stereo()));
        unit.addChild(&source);
        unit.addChild(fx);
        unit.addChild(&sink);
        wire(source, *fx);
        wire(*fx, sink);
        unit.setSampleRate(48000.0);
        unit.setBlockSize(kBlock, kBlock);
        fx->setEnabled(true);
        unit.prepareOperators();
    }
    ~ExternalRig() { unit.removeChild(fx); }
    void connectAll()
    {
        StereoDescriptor sends(sendL, sendR);
        StereoDescriptor returns(returnL, returnR);
        ASSERT_TRUE(controller->assignPorts(fx, {&sends}, {&returns}));
        unit.prepareOperators();
    }
};

} // namespace

TEST(EngineExternalEffect, PinsFollowTheSendAndReturnBuses)
{
    ExternalRig rig;
    ASSERT_TRUE(rig.fx->isA("ZykOpExternalPlugin"));
    EXPECT_EQ(rig.fx->getReturnGain(), 0.5f);
    EXPECT_EQ(rig.fx->getSendBusCount(), 1);
    EXPECT_EQ(rig.fx->getReturnBusCount(), 1);
    EXPECT_EQ(rig.fx->getInputPinCount(), 2);
    EXPECT_EQ(rig.fx->getOutputPinCount(), 2);
    EXPECT_EQ(rig.fx->getFirstReturnPin(), 1);
    EXPECT_EQ(rig.fx->getFirstSendPin(), 1);
    EXPECT_STREQ(rig.fx->getSendBus(0)->getName(), "Send Bus 1");
    EXPECT_STREQ(rig.fx->getReturnBus(0)->getName(), "Return Bus 1");
    EXPECT_STREQ(rig.fx->getBypassOperator()->getName(), "external device bypass");
    EXPECT_EQ(rig.fx->inputConnection(1, 1)->getPeer(), rig.fx->getReturnBus(0));
    for (int32_t t : stereo().types()) {
        ASSERT_NE(rig.fx->outputConnection(1, t), nullptr) << t;
        EXPECT_EQ(rig.fx->outputConnection(1, t)->getPeer(), rig.fx->getSendBus(0)) << t;
        EXPECT_EQ(rig.fx->inputConnection(1, t)->getPeer(), rig.fx->getReturnBus(0)) << t;
    }

    // One send, no return: the send input and two outputs, the first without channels.
    ZykOpExternalPlugin sendOnly("Send only");
    const ASpeakerArrangement sendLayout = stereo();
    ASSERT_TRUE(sendOnly.setPinArrangements({&sendLayout}, {}));
    EXPECT_EQ(sendOnly.getInputPinCount(), 1);
    EXPECT_EQ(sendOnly.getOutputPinCount(), 2);
    EXPECT_EQ(sendOnly.outputChannelCount(0), 0);
    EXPECT_EQ(sendOnly.outputChannelCount(1), 2);
    EXPECT_EQ(sendOnly.getFirstSendPin(), 1);
}

TEST(EngineExternalEffect, TheLatencyIsTheLargestSendPlusTheLargestReturn)
{
    // Two sends (64 and 128 samples out) and two returns (32 and 96 in).
    Card card;
    ZykOpExternalPlugin fx("Two way");
    const ASpeakerArrangement layout = stereo();
    ASSERT_TRUE(fx.setPinArrangements({&layout, &layout}, {&layout, &layout}));
    EXPECT_EQ(fx.getInputPinCount(), 4);
    EXPECT_EQ(fx.getOutputPinCount(), 4);
    EXPECT_EQ(fx.getFirstReturnPin(), 2);
    EXPECT_EQ(fx.getFirstSendPin(), 2);
    EXPECT_EQ(fx.getLatency(), 0);   // nothing assigned yet
    StereoDescriptor send1(card.playback("Out 1", 1, 64), card.playback("Out 2", 2, 64));
    StereoDescriptor send2(card.playback("Out 3", 1, 128), card.playback("Out 4", 2, 128));
    StereoDescriptor return1(card.capture("In 1", 1, 32), card.capture("In 2", 2, 32));
    StereoDescriptor return2(card.capture("In 3", 1, 96), card.capture("In 4", 2, 96));
    Orvantide::Zyk::IBusDescriptor2* sends[] = {&send1, &send2};
    Orvantide::Zyk::IBusDescriptor2* returns[] = {&return1, &return2};
    fx.assignPorts(sends, 2, returns, 2);
    EXPECT_FALSE(fx.isBypassed());
    EXPECT_EQ(fx.getLatency(), 224);
    // Unassigning every port bypasses again.
    fx.assignPorts(nullptr, 0, nullptr, 0);
    EXPECT_TRUE(fx.isBypassed());
    EXPECT_EQ(fx.getLatency(), 0);
}

TEST(EngineExternalEffect, UnassignedPortsBypassUntilTheNextBlockAfterAnAssignment)
{
    ExternalRig rig;
    EXPECT_TRUE(rig.fx->isBypassed());
    ASSERT_TRUE(rig.fx->process());
    EXPECT_FALSE(rig.fx->isBypassStopped());
    EXPECT_EQ(rig.plugin.m_eventBlocks, 0);

    // A port for the return bus alone: the next block takes the external path.
    StereoDescriptor returns(rig.returnL, nullptr);
    ASSERT_TRUE(rig.controller->assignPorts(rig.fx, {}, {&returns}));
    EXPECT_FALSE(rig.fx->isBypassed());
    rig.unit.prepareOperators();
    for (int32_t i = 0; i < kBlock; ++i)
        rig.returnL->m_buffer[size_t(i)] = float(i);
    rig.unit.process();
    EXPECT_TRUE(rig.fx->isBypassStopped());
    EXPECT_EQ(rig.plugin.m_eventBlocks, 1);
    EXPECT_EQ(rig.plugin.m_lastMask, 0xffffffffu);
    EXPECT_TRUE(rig.plugin.m_withParameters);
    for (int32_t i = 0; i < kBlock; ++i) {
        ASSERT_EQ(rig.sink.inputBuffer(0, 0)[i], float(i) * 0.5f) << i;
        ASSERT_EQ(rig.sink.inputBuffer(0, 1)[i], 0.0f) << i;   // no port: silence
    }
}

TEST(EngineExternalEffect, ALoopFromSendToReturnGivesTheDrySignalDelayedByTheLatency)
{
    ExternalRig rig;
    rig.connectAll();
    rig.fx->setReturnGain(1.0f);
    const int32_t latency = rig.fx->getLatency();
    // The gear: what leaves the send ports comes back `latency` samples later.
    std::vector<float> line[2];
    for (auto& l : line)
        l.assign(size_t(latency + kBlock * 8), 0.0f);
    FakeDriverPort* sends[2] = {rig.sendL, rig.sendR};
    FakeDriverPort* returns[2] = {rig.returnL, rig.returnR};
    for (int32_t b = 0; b < 8; ++b) {
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t i = 0; i < kBlock; ++i) {
                const int64_t t = int64_t(b) * kBlock + i;
                returns[c]->m_buffer[size_t(i)] = t >= latency ? line[c][size_t(t - latency)] : 0.0f;
            }
            sends[c]->clear();
        }
        rig.unit.process();
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i) {
                const int64_t t = int64_t(b) * kBlock + i;
                line[c][size_t(t)] = sends[c]->m_buffer[size_t(i)];
                const float expected = t >= latency ? rig.source.value(c, t - latency) : 0.0f;
                ASSERT_EQ(rig.sink.inputBuffer(0, c)[i], expected) << "channel " << c << " sample " << t;
            }
    }
}

TEST(EngineExternalEffect, WithNoPortAssignedTheChannelIsNeverCutOff)
{
    ExternalRig rig;
    for (int32_t b = 0; b < 3; ++b) {
        rig.unit.process();
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ(rig.sink.inputBuffer(0, c)[i], rig.source.value(c, int64_t(b) * kBlock + i)) << c << " " << i;
    }
    EXPECT_EQ(rig.fx->getLatency(), 0);
}

TEST(EngineExternalEffect, OldMixerRecordsAreReadOnlyWithoutEffects)
{
    struct Case {
        std::vector<int32_t> values;
        bool countOk;
        bool skipOk;
    };
    const Case cases[] = {
        {{0, 7, 8, 1, 2}, true, true},     // no effects; a block of 8 bytes
        {{2, 7, 8, 1, 2}, false, true},    // effects present
        {{0, 7, -1}, true, false},         // negative length
        {{0, 7, 400, 1}, true, false},     // longer than the record
        {{0, 7}, true, false},             // truncated
    };
    for (const auto& c : cases) {
        FMemoryStream stream;
        for (int32_t v : c.values)
            ASSERT_TRUE(stream.writeInt32(v));
        stream.rewind();
        EXPECT_EQ(ZykExternalEffectManager::readEffectCount(stream), c.countOk);
        EXPECT_EQ(ZykExternalEffectManager::skipEffectBlock(stream), c.skipOk);
    }
}

} // namespace engine_externalfx_test
