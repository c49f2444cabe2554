// The effect, EQ, external-effect and ReWire blocks on the block thread: no heap call and no lock.
// Heap calls are counted through the sanitizer's allocation hooks (the test programs always run
// under a sanitizer), locks through the platform's lock observer.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// The sanitizers' hook installer; absent (null) in a build without a sanitizer.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

#include "platform/sync.h"
#include "studio/engine/izykbusdescriptor.h"
#include "studio/engine/zykopeffect.h"
#include "studio/engine/zykopeq.h"
#include "studio/engine/zykopexternalplugin.h"
#include "studio/engine/zykoprewire.h"
#include "studio/mixer/rewire/zykrewiredevice.h"
#include "studio/slots/zykctrlinternaleffect.h"
#include "studio/tests/engine_effect_fixtures.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_fxrealtime_test {

using namespace enginetest;

namespace {

thread_local bool t_fxWatch = false;
std::atomic<int64_t> s_fxHeapCalls{0};
std::atomic<int64_t> s_fxLockCalls{0};

void fxMallocHook(const volatile void*, size_t)
{
    if (t_fxWatch)
        s_fxHeapCalls.fetch_add(1);
}
void fxFreeHook(const volatile void*)
{
    if (t_fxWatch)
        s_fxHeapCalls.fetch_add(1);
}

void fxCountLock()
{
    if (t_fxWatch)
        s_fxLockCalls.fetch_add(1);
}

bool installHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(&fxMallocHook, &fxFreeHook) != 0;
    return installed;
}

// Runs blocks with the watch on; answers heap and lock counts.
template <class F>
std::pair<int64_t, int64_t> watch(F&& blocks)
{
    s_fxHeapCalls = 0;
    s_fxLockCalls = 0;
    platform::setLockObserver(&fxCountLock);
    t_fxWatch = true;
    blocks();
    t_fxWatch = false;
    platform::setLockObserver(nullptr);
    return {s_fxHeapCalls.load(), s_fxLockCalls.load()};
}

constexpr int32_t kBlock = 128;

class RenderingDevice : public ZYKReWireDevice {
public:
    using ZYKReWireDevice::ZYKReWireDevice;

protected:
    void renderApplication(float* const* channels, const uint8_t* requested, int32_t count, int32_t frames,
                           int64_t, bool) override
    {
        for (int32_t c = 0; c < count; ++c)
            if (requested[c])
                for (int32_t i = 0; i < frames; ++i)
                    channels[c][i] = 0.25f;
    }
};

// A stereo bus description: left and right speaker bits, each with its port.
class FxStereoDescriptor : public CmObject, public Orvantide::Zyk::IBusDescriptor2 {
public:
    FxStereoDescriptor(PPort* left, PPort* right) : m_ports{left, right} {}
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

class ExternalDeviceComponent : public GainComponent, public IZykExternalDevice {
public:
    float getReturnGain() override { return 1.0f; }
    IZykExternalDevice* getExternalDevice() override { return this; }
};

} // namespace

TEST(EngineFxRealtime, TheWatchSeesAnAllocation)
{
    if (!installHooks())
        GTEST_SKIP() << "heap calls are counted through the sanitizer's hooks";
    const auto [heap, locks] = watch([] {
        std::vector<int> v(100);
        v[3] = 1;
    });
    EXPECT_GE(heap, 1);
    EXPECT_EQ(locks, 0);
}

TEST(EngineFxRealtime, EffectEQExternalAndReWireBlocksNeitherAllocateNorLock)
{
    if (!installHooks())
        GTEST_SKIP() << "heap calls are counted through the sanitizer's hooks";

    // An effect with a controller, then the channel EQ, in one unit.
    GainComponent plugin(0.5f, 32);
    plugin.prepareLines(2);
    plugin.m_poisonChannel = 1;   // the output guard's clearing runs too
    auto controller = Orvantide::IPtr<ZykCtrlInternalEffect>::adopt(new ZykCtrlInternalEffect(&plugin));
    SignalSource source("source", stereo());
    ZykOpEffect effect("Insert");
    effect.setPlugin(&plugin);
    effect.setController(controller.get());
    ASSERT_TRUE(effect.configureArrangements(stereo(), stereo()));
    ZykOpEQ eq("EQ");
    eq.configureArrangements(stereo(), stereo());
    ASSERT_TRUE(eq.setBand(1, ZykEQBand::kPeak, true, 6.0f, 1000.0f, 1.0f));
    ASSERT_TRUE(eq.setBand(3, ZykEQBand::kHighShelf, true, -3.0f, 9000.0f, 0.7f));
    Sink sink("sink", stereo());
    ZykProcessUnit unit("channel");
    unit.addChild(&source);
    unit.addChild(&effect);
    unit.addChild(&eq);
    unit.addChild(&sink);
    wire(source, effect);
    wire(effect, eq);
    wire(eq, sink);

    // An external effect on its own path.
    ExternalDeviceComponent outboard;
    outboard.prepareLines(2);
    auto outboardController = Orvantide::IPtr<ZykCtrlInternalEffect>::adopt(new ZykCtrlInternalEffect(&outboard));
    std::unique_ptr<ZykOpEffect> external = outboardController->createOperator("Outboard");
    ASSERT_TRUE(external->configureArrangements(stereo(), stereo()));
    SignalSource source2("source 2", stereo());
    Sink sink2("sink 2", stereo());
    ZykProcessUnit unit2("outboard channel");
    unit2.addChild(&source2);
    unit2.addChild(external.get());
    unit2.addChild(&sink2);
    wire(source2, *external);
    wire(*external, sink2);

    // A second external effect wired to a card: the send and return path itself.
    PDevice card("Card", "Card");
    auto port = [&card](const char* name, bool playback, int32_t speaker) {
        auto* p = new FakeDriverPort(&card, name, playback, kBlock, speaker);
        p->m_latency = 16;
        (void)(playback ? card.addInput(p, false) : card.addOutput(p, false));
        return p;
    };
    ExternalDeviceComponent gear;
    gear.prepareLines(2);
    auto gearController = Orvantide::IPtr<ZykCtrlInternalEffect>::adopt(new ZykCtrlInternalEffect(&gear));
    std::unique_ptr<ZykOpEffect> path = gearController->createOperator("Gear");
    ASSERT_TRUE(path->configureArrangements(stereo(), stereo()));
    FakeDriverPort* sendLeft = port("Out 1", true, 1);
    FxStereoDescriptor sends(sendLeft, port("Out 2", true, 2));
    FxStereoDescriptor returns(port("In 1", false, 1), port("In 2", false, 2));
    ASSERT_TRUE(gearController->assignPorts(path.get(), {&sends}, {&returns}));
    SignalSource source4("source 4", stereo());
    Sink sink4("sink 4", stereo());
    ZykProcessUnit unit4("gear channel");
    unit4.addChild(&source4);
    unit4.addChild(path.get());
    unit4.addChild(&sink4);
    wire(source4, *path);
    wire(*path, sink4);

    // A ReWire application.
    RenderingDevice rewire("Rack", 4);
    rewire.setPairLinked(0, true);
    rewire.getOperator()->configurePins();
    Sink sink3("sink 3", stereo());
    ZykProcessUnit unit3("rewire");
    unit3.addChild(rewire.getOperator());
    unit3.addChild(&sink3);
    for (int32_t t : stereo().types())
        sink3.connectInput(rewire.getOperator(), 0, t, 0, t);

    for (ZykProcessUnit* u : {&unit, &unit2, &unit3, &unit4}) {
        u->setSampleRate(48000.0);
        u->setBlockSize(kBlock, kBlock);
    }
    effect.setEnabled(true);
    external->setEnabled(true);
    path->setEnabled(true);
    eq.updateBand(-1);
    for (ZykProcessUnit* u : {&unit, &unit2, &unit3, &unit4})
        u->prepareOperators();

    auto runBlocks = [&] {
        for (int32_t b = 0; b < 20; ++b) {
            unit.process();
            unit2.process();   // bypassed: the bypass operator's delay runs
            unit3.process();
            unit4.process();   // the send and return path
            effect.markBlock();
            effect.processEventsOnly();
        }
    };
    const auto [heap, locks] = watch(runBlocks);
    EXPECT_EQ(heap, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_GT(plugin.m_blocks, 0);
    EXPECT_EQ(sink3.inputBuffer(0, 0)[0], 0.25f);
    EXPECT_EQ(sendLeft->m_buffer[5], source4.value(0, 19 * kBlock + 5));   // the last block went out
    unit2.removeChild(external.get());
    unit4.removeChild(path.get());
}

} // namespace engine_fxrealtime_test
