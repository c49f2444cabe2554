#include "studio/engine/zykopwexiloutputbus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessenger.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/object/cminterfaces.h"
#include "studio/engine/izykbusdescriptor.h"
#include "studio/engine/zykaudioclick.h"
#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_driverbus_test {

using namespace enginetest;

namespace {

constexpr int32_t kDriverBlock = 256;   // at 48 kHz the slice is 240: ramp and hold both show

// The fade the output bus applies: the gain steps by 1/slice before each sample of the slice, then
// holds: from 1/slice up to 1 at sample slice - 1, or from 1 - 1/slice down to 0 there.
float fadedSample(float value, int32_t index, bool fadeIn, int32_t slice)
{
    const float step = fadeIn ? float(1.0 / slice) : -float(1.0 / slice);
    const int32_t n = std::min(index, slice - 1) + 1;
    const float gain = static_cast<float>((fadeIn ? 0.0 : 1.0) + double(step) * n);
    return value * gain;
}

// A card with ports the test makes; the device owns them.
struct FakeCard {
    PDevice device{"Card", "Card"};
    FakeDriverPort* addPlayback(const char* name, int32_t speaker)
    {
        auto* port = new FakeDriverPort(&device, name, true, kDriverBlock, speaker);
        (void)device.addInput(port, false);
        return port;
    }
    FakeDriverPort* addCapture(const char* name, int32_t speaker)
    {
        auto* port = new FakeDriverPort(&device, name, false, kDriverBlock, speaker);
        (void)device.addOutput(port, false);
        return port;
    }
};

// A descriptor as the mixer makes them: pins by speaker bit with their connections, the bus's number
// and child entries.
class FakeDescriptor : public CmObject, public Orvantide::Zyk::IBusDescriptor2, public IZykBusDescriptorTree {
public:
    explicit FakeDescriptor(bool mixers) : m_mixers(mixers) {}
    bool isA(const char* name) const override
    {
        return (m_mixers && std::strcmp(name, kDescriptorClassName) == 0) || CmObject::isA(name);
    }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this,
                                      {{Orvantide::Zyk::IBusDescriptor2::iid, static_cast<IBusDescriptor2*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    int32_t setSpeakers(uint64_t mask) override
    {
        pins.clear();
        for (int32_t bit = 0; bit < 64; ++bit)
            if (mask & (uint64_t(1) << bit))
                pins.push_back({uint64_t(1) << bit, nullptr});
        return 0;
    }
    int32_t getPinCount() override { return static_cast<int32_t>(pins.size()); }
    uint64_t getPinSpeaker(int32_t i) override { return i >= 0 && i < getPinCount() ? pins[size_t(i)].first : 0; }
    int32_t setPinConnection(int32_t i, Orvantide::FUnknown* c) override
    {
        if (i < 0 || i >= getPinCount())
            return 1;
        pins[size_t(i)].second = c;
        return 0;
    }
    Orvantide::FUnknown* getPinConnection(int32_t i) override
    {
        return i >= 0 && i < getPinCount() ? pins[size_t(i)].second : nullptr;
    }
    int32_t removeAll() override { pins.clear(); return 0; }
    int32_t getChildCount() override { return 0; }
    IBusDescriptor2* getChild(int32_t) override { return nullptr; }
    void setBusIdentifier(int32_t id) override { uid = id; }
    void addChildDescriptor(int32_t id, uint64_t mask) override { children.emplace_back(id, mask); }

    std::vector<std::pair<uint64_t, Orvantide::FUnknown*>> pins;   // connections not retained here
    std::vector<std::pair<int32_t, uint64_t>> children;
    int32_t uid = 0;

private:
    bool m_mixers;
};

} // namespace

TEST(EngineDriverBus, OutputFadesInAndOutAndSkipsTheUnconnectedPin)
{
    ZykProcessRoot root;
    FakeCard card;
    FakeDriverPort* left = card.addPlayback("Out 1", 1);
    ZykOpWexilOutputBus out("Stereo Out");
    out.configureArrangements(stereo(), stereo());
    ASSERT_EQ(out.getPinCount(), 2);
    ASSERT_TRUE(out.getPin(0)->connect(left));
    EXPECT_EQ(left->m_toldSpeaker, 1);
    Feeder channel("channel", stereo(), 1.0f, &out);
    ZykProcessUnit outUnit("output");
    outUnit.addChild(&out);
    startEngine(root, {&channel.unit, &outUnit}, kDriverBlock);
    ASSERT_EQ(root.getSliceSize(), 240);
    EXPECT_EQ(out.outputBuffer(0, 1), ZykProcessRoot::scratchBuffer());

    // First block: faded in over the slice.
    left->clear();
    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < kDriverBlock; ++i)
        ASSERT_EQ(left->m_buffer[size_t(i)], fadedSample(channel.source.value(0, i), i, true, 240)) << i;
    // Then plain.
    left->clear();
    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < kDriverBlock; ++i)
        ASSERT_EQ(left->m_buffer[size_t(i)], channel.source.value(0, kDriverBlock + i)) << i;
    // The last block fades out.
    root.requestStop();
    left->clear();
    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < kDriverBlock; ++i)
        ASSERT_EQ(left->m_buffer[size_t(i)], fadedSample(channel.source.value(0, 2 * kDriverBlock + i), i, false, 240)) << i;
    // Silence from the end of the slice on, within rounding far below hearing.
    for (int32_t i = 239; i < kDriverBlock; ++i)
        ASSERT_LT(std::fabs(left->m_buffer[size_t(i)]), 1e-4f) << i;
}

TEST(EngineDriverBus, WithoutABlockTheOutputAnswersFalseAndAddsSilence)
{
    ZykProcessRoot root;
    FakeCard card;
    FakeDriverPort* left = card.addPlayback("Out 1", 1);
    FakeDriverPort* right = card.addPlayback("Out 2", 2);
    ZykOpWexilOutputBus out("Stereo Out");
    out.configureArrangements(stereo(), stereo());
    ASSERT_TRUE(out.getPin(0)->connect(left));
    ASSERT_TRUE(out.getPin(1)->connect(right));
    Feeder channel("channel", stereo(), 1.0f, &out);
    ZykProcessUnit outUnit("output");
    outUnit.addChild(&out);
    startEngine(root, {&channel.unit, &outUnit}, kDriverBlock);
    channel.unit.setRunInBlock(false);
    out.firstBlock();
    EXPECT_FALSE(out.process());
    EXPECT_FALSE(out.isFadeInPending());
    EXPECT_TRUE(allZero(left->m_buffer.data(), kDriverBlock));
    EXPECT_TRUE(allZero(right->m_buffer.data(), kDriverBlock));
}

TEST(EngineDriverBus, InputBusCopiesTheCapturedChannels)
{
    ZykProcessRoot root;
    FakeCard card;
    FakeDriverPort* in1 = card.addCapture("In 1", 1);
    card.addCapture("In 2", 2);
    ZykOpWexilInputBus in("Stereo In");
    in.configureArrangements(stereo(), stereo());
    ASSERT_TRUE(in.getPin(0)->connect(in1));
    Sink sink("sink", stereo());
    ZykProcessUnit unit("input");
    unit.addChild(&in);
    unit.addChild(&sink);
    wire(in, sink);
    for (int32_t i = 0; i < kDriverBlock; ++i)
        in1->m_buffer[size_t(i)] = float(i) * 0.25f;
    startEngine(root, {&unit}, kDriverBlock);
    EXPECT_TRUE(in.hasLiveInput());
    EXPECT_TRUE(in.isOutputLive(0, 1));
    EXPECT_FALSE(in.isOutputLive(0, 2));
    ASSERT_TRUE(root.driverCallback());
    EXPECT_NE(sink.inputBuffer(0, 0), in1->m_buffer.data());
    for (int32_t i = 0; i < kDriverBlock; ++i)
        ASSERT_EQ(sink.inputBuffer(0, 0)[i], float(i) * 0.25f);
    EXPECT_TRUE(sink.inputLive(0, 0));
    EXPECT_FALSE(sink.inputLive(0, 1));

    // Disabled: nothing is copied and the bus answers false.
    in.setEnabled(false);
    EXPECT_FALSE(in.process());
}

TEST(EngineDriverBus, AutoConnectPrefersFreePortsOfTheSpeaker)
{
    FakeCard card;
    FakeDriverPort* ports[4] = {card.addPlayback("Out 1", 1), card.addPlayback("Out 2", 2),
                                card.addPlayback("Out 3", 1), card.addPlayback("Out 4", 2)};
    ZykOpWexilOutputBus first("Main"), second("Phones"), third("Studio");
    for (ZykOpWexilOutputBus* bus : {&first, &second, &third})
        bus->configureArrangements(stereo(), stereo());
    first.autoConnect(&card.device);
    EXPECT_EQ(first.getPin(0)->getConnection(0), ports[0]);
    EXPECT_EQ(first.getPin(1)->getConnection(0), ports[1]);
    second.autoConnect(&card.device);
    EXPECT_EQ(second.getPin(0)->getConnection(0), ports[2]);
    EXPECT_EQ(second.getPin(1)->getConnection(0), ports[3]);
    // Nothing free: a matching port that is not held exclusively is shared.
    third.autoConnect(&card.device);
    EXPECT_EQ(third.getPin(0)->getConnection(0), ports[0]);
    EXPECT_EQ(third.getPin(1)->getConnection(0), ports[1]);
    // Exclusive ports are not shared.
    first.setExclusivePorts(true);
    third.autoConnect(nullptr);
    second.setExclusivePorts(true);
    third.autoConnect(&card.device);
    EXPECT_EQ(third.getPin(0)->getConnectionCount(), 0);
    third.autoConnect(nullptr);
    EXPECT_EQ(third.firstConnectedPort(), nullptr);
}

TEST(EngineDriverBus, ACloneHasUnconnectedPinsOfItsOwn)
{
    FakeCard card;
    card.addPlayback("Out 1", 1);
    card.addPlayback("Out 2", 2);
    card.addCapture("In 1", 1);
    card.addCapture("In 2", 2);
    ZykOpWexilOutputBus out("Main", true);
    ZykOpWexilInputBus in("Mic");
    for (ZykOpWexilBus* bus : {static_cast<ZykOpWexilBus*>(&out), static_cast<ZykOpWexilBus*>(&in)}) {
        SCOPED_TRACE(bus->getName());
        bus->configureArrangements(stereo(), stereo());
        bus->setExclusivePorts(true);
        bus->autoConnect(&card.device);
        ASSERT_NE(bus->getPin(1)->getConnection(0), nullptr);
        {
            auto copy = Orvantide::IPtr<CmObject>::adopt(bus->clone());
            ASSERT_NE(copy.get(), nullptr);
            ASSERT_TRUE(copy->isA(bus->getClassName()));
            auto& clone = *static_cast<ZykOpWexilBus*>(copy.get());
            EXPECT_EQ(clone.getBusUID(), bus->getBusUID());
            EXPECT_EQ(clone.isInputBus(), bus->isInputBus());
            EXPECT_TRUE(clone.getWexilFlags() & ZykOpWexilBus::kExclusivePorts);
            ASSERT_EQ(clone.getPinCount(), 2);
            for (int32_t i = 0; i < 2; ++i) {
                EXPECT_NE(clone.getPin(i), bus->getPin(i));
                EXPECT_EQ(clone.getPin(i)->getOwnerBus(), &clone);
                EXPECT_EQ(clone.getPin(i)->getSpeakerType(), bus->getPin(i)->getSpeakerType());
                EXPECT_EQ(clone.getPin(i)->getConnectionCount(), 0) << "ports are held exclusively";
            }
        }
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(bus->getPin(i)->getConnectionCount(), 1) << "the original keeps its routing";
    }
}

TEST(EngineDriverBus, PinChangesPostOneBufferUpdate)
{
    ZykProcessRoot root;
    ZYKMixerDevice mixer("Engine Test Mixer");
    ASSERT_EQ(ZYKMixerDevice::getMainMixer(), &mixer);
    mixer.setProcessRoot(&root);
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    {
        ZykOpWexilOutputBus out("Stereo Out");
        out.configureArrangements(stereo(), stereo());
        out.getPin(0)->setVisible(false);
        out.getPin(0)->setVisible(true);
        EXPECT_TRUE(out.getWexilFlags() & ZykOpWexilBus::kUpdatePending);
        messenger->dispatchPosted();
        EXPECT_EQ(mixer.getEngineRefreshCount(), 1);
        EXPECT_FALSE(out.getWexilFlags() & ZykOpWexilBus::kUpdatePending);
        EXPECT_TRUE(mixer.getMixerFlags() & ZYKMixerDevice::kChangedByDriverBus);
        // A bus that goes with a message pending takes it along.
        out.getPin(1)->setVisible(false);
    }
    messenger->dispatchPosted();
    EXPECT_EQ(mixer.getEngineRefreshCount(), 1);
}

TEST(EngineDriverBus, StoredConnectionsAreReadWithinTheirFields)
{
    // Attributes: an empty entry leaves its pin unconnected; an entry of another kind ends them.
    ZykOpWexilOutputBus stored("Out");
    stored.configureArrangements(stereo(), stereo());
    FAttributes attributes;
    ASSERT_TRUE(stored.storeAttributes(attributes));
    EXPECT_EQ(attributes.getListCount("Connections"), 2);
    ZykOpWexilOutputBus restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(restored.getPinCount(), 2);
    EXPECT_EQ(restored.firstConnectedPort(), nullptr);

    // More entries than pins, and entries of the wrong kind, are left alone.
    FAttributes odd;
    ASSERT_TRUE(stored.storeAttributes(odd));
    odd.addListString("Connections", "");
    odd.addListInt("Connections", 5);
    ZykOpWexilOutputBus tolerant;
    ASSERT_TRUE(tolerant.restoreAttributes(odd));
    EXPECT_EQ(tolerant.getPinCount(), 2);
    FAttributes wrongKind;
    wrongKind.setObject("Output Arrangement", Orvantide::IPtr<CmObject>::adopt(new ASpeakerArrangement(stereo())));
    wrongKind.addListInt("Connections", 7);
    wrongKind.addListString("Connections", "O|Nowhere|Port 1");
    ZykOpWexilOutputBus stopped;
    ASSERT_TRUE(stopped.restoreAttributes(wrongKind));
    EXPECT_EQ(stopped.firstConnectedPort(), nullptr);   // reading ended at the number

    // Binary: the bus form, an unused value, the count and the entries.
    auto write = [](FMemoryStream& s, int32_t entries, int32_t countField, int32_t version) {
        auto i32 = [&s](int32_t v) { ASSERT_TRUE(s.writeInt32(v)); };
        i32(7); i32(11); i32(2); i32(1); i32(2); i32(2); i32(1); i32(2);
        i32(4); ASSERT_EQ(s.write("Out", 4), 4);
        ASSERT_TRUE(s.writeUInt8(2)); ASSERT_TRUE(s.writeUInt8(0)); i32(0);
        i32(0); i32(countField);
        for (int32_t e = 0; e < entries; ++e) {
            i32(version); i32(0); i32(e); i32(2); i32(1); i32(2); i32(1);
            char name[256];
            std::memset(name, 'A', sizeof name);
            name[0] = '\\';   // a name no device may have: nothing is looked up
            ASSERT_EQ(s.write(name, 256), 256);
            i32(0);
            if (version > 3)
                i32(0);
        }
    };
    auto read = [](FMemoryStream& s, int64_t size, ZykOpWexilOutputBus& bus) {
        FMemoryStream in;
        EXPECT_TRUE(in.setSize(size));
        if (size > 0)
            std::memcpy(in.getData(), s.getData(), static_cast<size_t>(size));
        in.rewind();
        FObjectArchive archive(&in, false);
        const bool ok = bus.readObject(archive);
        return ok && in.tell() == size;
    };
    FMemoryStream good;
    write(good, 2, 2, 4);
    {
        ZykOpWexilOutputBus bus;
        EXPECT_TRUE(read(good, good.getSize(), bus));
        EXPECT_EQ(bus.getPinCount(), 2);
    }
    for (int64_t cut = 0; cut < good.getSize(); ++cut) {
        ZykOpWexilOutputBus bus;
        EXPECT_FALSE(read(good, cut, bus)) << "cut at " << cut;
    }
    struct Case { const char* what; int32_t entries; int32_t count; int32_t version; };
    const Case cases[] = {{"count past the data", 1, 500, 4}, {"negative count", 0, -3, 4}, {"old version", 1, 1, 2}};
    for (const auto& c : cases) {
        FMemoryStream bad;
        write(bad, c.entries, c.count, c.version);
        ZykOpWexilOutputBus bus;
        EXPECT_FALSE(read(bad, bad.getSize(), bus)) << c.what;
    }
}

TEST(EngineDriverBus, FourSourcesThroughAGroupReachTheDriverAsTheirSum)
{
    ZykProcessRoot root;
    FakeCard card;
    FakeDriverPort* left = card.addPlayback("Out 1", 1);
    FakeDriverPort* right = card.addPlayback("Out 2", 2);
    ZykOpWexilOutputBus out("Main");
    out.configureArrangements(stereo(), stereo());
    ASSERT_TRUE(out.getPin(0)->connect(left));
    ASSERT_TRUE(out.getPin(1)->connect(right));
    ZykOpBus group("Group", ZykOpBus::kGroup);
    group.configureArrangements(stereo(), stereo());
    Feeder a("a", stereo(), 1.0f, &group), b("b", stereo(), 10.0f, &group), c("c", stereo(), 100.0f, &group),
        d("d", stereo(), 0.5f, &group);
    ZykProcessUnit groupUnit("group");
    ZykOpOutputPatcher groupOut("main output patcher");
    groupUnit.addChild(&group);
    groupUnit.addChild(&groupOut);
    groupOut.attachBus(&out);
    wire(group, groupOut);
    ZykProcessUnit outUnit("output");
    outUnit.addChild(&out);
    startEngine(root, {&a.unit, &b.unit, &c.unit, &d.unit, &groupUnit, &outUnit}, kDriverBlock);
    for (int32_t block = 0; block < 3; ++block) {
        left->clear();
        right->clear();
        ASSERT_TRUE(root.driverCallback());
        if (block == 0)
            continue;   // faded in
        for (int32_t ch = 0; ch < 2; ++ch) {
            const float* driver = ch == 0 ? left->m_buffer.data() : right->m_buffer.data();
            for (int32_t i = 0; i < kDriverBlock; ++i) {
                const int64_t t = int64_t(block) * kDriverBlock + i;
                const float sum = ((a.source.value(ch, t) + b.source.value(ch, t)) + c.source.value(ch, t)) +
                                  d.source.value(ch, t);
                ASSERT_EQ(driver[i], sum) << "channel " << ch << " sample " << t;
            }
        }
    }
}

TEST(EngineDriverBus, DescriptorsCarryPinsConnectionsAndChildBuses)
{
    FakeCard card;
    FakeDriverPort* left = card.addPlayback("Out 1", 1);
    FakeDriverPort* right = card.addPlayback("Out 2", 2);
    ZykOpWexilOutputBus out("Main");
    out.configureArrangements(surround51(), surround51());
    ASSERT_TRUE(out.getPin(0)->connect(left));
    ASSERT_TRUE(out.getPin(2)->connect(right));
    ZykOpBus* front = out.createChildBus("front", stereo());

    for (const bool mixers : {true, false}) {
        FakeDescriptor described(mixers);
        ASSERT_TRUE(out.describeInto(&described));
        ASSERT_EQ(described.getPinCount(), 6);
        EXPECT_EQ(described.pins[0].first, uint64_t(surround51().getChannelMask() & -surround51().getChannelMask()));
        EXPECT_EQ(described.getPinConnection(0), static_cast<Orvantide::FUnknown*>(static_cast<CmObject*>(left)));
        EXPECT_EQ(described.getPinConnection(1), nullptr);
        EXPECT_EQ(described.getPinConnection(2), static_cast<Orvantide::FUnknown*>(static_cast<CmObject*>(right)));
        if (mixers) {
            EXPECT_EQ(described.uid, out.getBusUID());
            ASSERT_EQ(described.children.size(), 1u);
            EXPECT_EQ(described.children[0].first, front->getBusUID());
            EXPECT_EQ(described.children[0].second, uint64_t(stereo().getChannelMask()));
        } else {
            EXPECT_EQ(described.uid, 0);
            EXPECT_TRUE(described.children.empty());
        }
    }
    EXPECT_EQ(ZykOpWexilBus::speakerMaskOf(mono()), 0x80000u);

    // Applying: pins for the union of the entries, each on its entry's port or on none.
    FakeDescriptor wanted(true);
    wanted.setSpeakers(stereo().getChannelMask());
    FakeDescriptor notAPort(false);
    ASSERT_EQ(wanted.setPinConnection(0, static_cast<CmObject*>(right)), 0);
    ASSERT_EQ(wanted.setPinConnection(1, static_cast<CmObject*>(&notAPort)), 0);
    ZykOpWexilOutputBus fresh("Studio");
    ASSERT_TRUE(fresh.applyBusDescriptor(&wanted));
    ASSERT_EQ(fresh.getPinCount(), 2);
    EXPECT_EQ(fresh.getPin(0)->getConnection(0), right);
    EXPECT_EQ(fresh.getPin(1)->getConnection(0), nullptr);
    EXPECT_FALSE(out.applyBusDescriptor(&wanted)) << "pins are made once";
    FakeDescriptor single(true);
    single.setSpeakers(0x80000);
    ZykOpWexilInputBus monoIn("Mic");
    ASSERT_TRUE(monoIn.applyBusDescriptor(&single));
    ASSERT_EQ(monoIn.getPinCount(), 1);
    fresh.disconnectAllPins();
    out.disconnectAllPins();
}

TEST(EngineDriverBus, AMonoOutputAddsTheClickAtTheMeanGain)
{
    ZykAudioClick click;
    ZykProcessRoot root;
    root.setClickFollowsPosition(true);
    FakeCard card;
    FakeDriverPort* port = card.addPlayback("Out 1", 0);
    ZykOpWexilOutputBus out("Mono");
    out.configureArrangements(mono(), mono());
    ASSERT_TRUE(out.getPin(0)->connect(port));
    out.setClick(true, 1.0f, 0.5f);
    ZykProcessUnit unit("output");
    unit.addChild(&out);
    click.queueCountInClick(false, 300);   // the engine is not playing: count-in clicks sound
    startEngine(root, {&unit}, kDriverBlock);
    for (int32_t block = 0; block < 4; ++block) {
        port->clear();
        ASSERT_TRUE(root.driverCallback());
        for (int32_t i = 0; i < kDriverBlock; ++i) {
            const int64_t n = int64_t(block) * kDriverBlock + i;
            double expected = clickSample(n - 300, 48000.0, 500.0) * 0.75;
            if (block == 0)
                expected = fadedSample(float(expected), i, true, root.getSliceSize());
            // The click keeps its level in 16-bit steps: a wrong gain or position is far off.
            ASSERT_NEAR(port->m_buffer[size_t(i)], expected, 1e-4) << "sample " << n;
        }
    }
    root.setProcessing(false);
    port->disconnectAll();
}

}  // namespace engine_driverbus_test
