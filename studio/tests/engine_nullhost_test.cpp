// The engine played by the null driver host: the host's ports are the driver buffers of the
// engine's driver buses, and what the host captures is compared with the analytic mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "studio/devices/pdevice.h"
#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_nullhost_test {

using namespace enginetest;
using platform::audio::Direction;
using platform::audio::InputSignal;
using platform::audio::NullHost;

namespace {

constexpr int32_t kBlock = 64;

// A driver port whose buffer is one of the host's.
class HostPort : public FakeDriverPort {
public:
    HostPort(PDeviceNode* owner, const char* name, bool playback, float* buffer, int32_t speaker)
        : FakeDriverPort(owner, name, playback, kBlock, speaker), m_hostBuffer(buffer)
    {
    }
    float* getBuffer() override { return m_hostBuffer; }

private:
    float* m_hostBuffer;
};

// The host's block is the root's.
class RootProcessor : public platform::audio::BlockProcessor {
public:
    explicit RootProcessor(ZykProcessRoot& root) : m_root(root) {}
    void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t) override
    {
        (void)m_root.processBlock(systemNanoseconds, samplePosition, 0);
    }

private:
    ZykProcessRoot& m_root;
};

// Input channel (gain g1, a send at level s to the effect bus) into a group (g2); the effect
// return (g3) into the group too; the group into the driver output.
struct HostGraph {
    platform::ManualClock clock;
    NullHost host{clock};
    ZykProcessRoot root;
    PDevice card{"Null", "Null"};
    ZykOpWexilInputBus in{"In"};
    ZykOpWexilOutputBus out{"Main"};
    ZykOpBus group{"Group", ZykOpBus::kGroup};
    ZykOpBus fx{"FX", ZykOpBus::kEffect};
    ZykProcessChannel input{"input", nullptr, 1};
    ZykProcessChannel fxReturn{"fx", nullptr, 0};
    ZykProcessChannel groupChannel{"group", nullptr, 0};
    ZykProcessUnit outUnit{"output"};
    RootProcessor processor{root};

    HostGraph(float g1, float s, float g2, float g3)
    {
        platform::audio::Format format;
        format.sampleRate = 48000.0;
        format.blockSize = kBlock;
        EXPECT_TRUE(host.open(format, nullptr));
        for (int32_t c = 0; c < 2; ++c) {
            auto* capture = new HostPort(&card, c ? "In 2" : "In 1", false,
                                         host.getPort(Direction::kInput, c)->buffer, c + 1);
            (void)card.addOutput(capture, false);
            auto* playback = new HostPort(&card, c ? "Out 2" : "Out 1", true,
                                          host.getPort(Direction::kOutput, c)->buffer, c + 1);
            (void)card.addInput(playback, false);
            in.configureArrangements(stereo(), stereo());
            out.configureArrangements(stereo(), stereo());
            EXPECT_TRUE(in.getPin(c)->connect(capture));
            EXPECT_TRUE(out.getPin(c)->connect(playback));
        }
        group.configureArrangements(stereo(), stereo());
        fx.configureArrangements(stereo(), stereo());
        input.setInputOperator(&in);
        input.configureArrangement(stereo());
        input.setOutputBus(&group);
        input.setSend(0, &fx, false);
        input.setSendLevel(0, s);
        input.setSendActive(0, true);
        input.setMainGain(g1);
        fxReturn.setInputOperator(&fx);
        fxReturn.configureArrangement(stereo());
        fxReturn.setOutputBus(&group);
        fxReturn.setMainGain(g3);
        groupChannel.setInputOperator(&group);
        groupChannel.configureArrangement(stereo());
        groupChannel.setOutputBus(&out);
        groupChannel.setMainGain(g2);
        outUnit.addChild(&out);
        startEngine(root, {&input, &fxReturn, &groupChannel, &outUnit}, kBlock);
        host.setProcessor(&processor);
    }
    ~HostGraph()
    {
        host.setProcessor(nullptr);
        host.close();
        (void)root.setProcessing(false);
        input.setSend(0, nullptr, false);
    }
};

} // namespace

TEST(EngineNullHost, TheCaptureIsTheAnalyticMixOfDcImpulseAndSine)
{
    const float g1 = 0.5f, s = 0.25f, g2 = 0.8f, g3 = 2.0f;
    HostGraph graph(g1, s, g2, g3);
    ASSERT_TRUE(graph.host.setInputSignal(0, InputSignal::kDc, 0.5f));
    ASSERT_TRUE(graph.host.setInputSignal(1, InputSignal::kSine, 0.75f, 997.0));
    // The first block fades in; the mix is compared from the second one on.
    ASSERT_TRUE(graph.host.step());
    graph.host.startCapture(8 * kBlock);
    for (int32_t b = 0; b < 8; ++b)
        ASSERT_TRUE(graph.host.step());
    ASSERT_EQ(graph.host.getCapturedFrames(), 8 * kBlock);
    // Dry through g1 and g2, wet through g1, s, g3 and g2.
    const double gain = double(g1) * g2 + double(g1) * s * g3 * g2;
    for (int32_t i = 0; i < 8 * kBlock; ++i) {
        const double sine = 0.75 * std::sin(2.0 * M_PI * 997.0 * double(kBlock + i) / 48000.0);
        ASSERT_NEAR(graph.host.getCapture(0)[i], gain * 0.5, 1e-5) << i;
        ASSERT_NEAR(graph.host.getCapture(1)[i], gain * sine, 1e-5) << i;
    }
}

TEST(EngineNullHost, AnImpulseComesOutOnceAtItsFrame)
{
    HostGraph graph(1.0f, 0.5f, 1.0f, 1.0f);
    graph.host.injectReset();
    ASSERT_TRUE(graph.host.step()); // fade-in block
    // The impulse stands at the host's frame 0; a reset takes the host back there.
    ASSERT_TRUE(graph.host.setInputSignal(0, InputSignal::kImpulse, 1.0f));
    graph.host.injectReset();
    graph.host.startCapture(4 * kBlock);
    for (int32_t b = 0; b < 4; ++b)
        ASSERT_TRUE(graph.host.step());
    for (int32_t i = 0; i < 4 * kBlock; ++i)
        ASSERT_NEAR(graph.host.getCapture(0)[i], i == 0 ? 1.5 : 0.0, 1e-6) << i;
}

TEST(EngineNullHost, AStoppedEngineGivesExactZerosAfterItsFadeOut)
{
    HostGraph graph(1.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(graph.host.setInputSignal(0, InputSignal::kDc, 1.0f));
    for (int32_t b = 0; b < 3; ++b)
        ASSERT_TRUE(graph.host.step());
    graph.root.requestStop();
    graph.host.startCapture(3 * kBlock);
    for (int32_t b = 0; b < 3; ++b)
        ASSERT_TRUE(graph.host.step());
    const float* left = graph.host.getCapture(0);
    const int32_t ramp = graph.root.getSliceSize();
    ASSERT_GT(ramp, 0);
    // Falling over the ramp, then silence; stopped blocks are silent too.
    EXPECT_GT(left[0], 0.9f);
    EXPECT_LT(left[ramp / 2], left[0]);
    EXPECT_GT(left[ramp / 2], 0.0f);
    for (int32_t i = ramp; i < 3 * kBlock; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
}

} // namespace engine_nullhost_test
