#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/value/uvalue.h"
#include "midi/events/pmidievent.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicelist.h"
#include "studio/engine/wexil/wexilinterfaces.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/ports/pportregistry.h"
#include "transport/devices/pzslport.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/zslmidiinput.h"
#include "transport/devices/zslmidioutput.h"
#include "transport/devices/zyklinkdevice.h"
#include "transport/devices/zyklinkpacket.h"
#include "transport/time/tgtransport.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttime.h"

namespace zyklinkring_test {

namespace {

using namespace Orvantide;
using Bytes = std::vector<uint8_t>;
template <class T> using Ref = IPtr<T>;

// A channel of the test driver host: it carries the filters put on it and runs them over a block.
class TestChannel : public PPort, public Wexil::IChannelPort, public Wexil::IChannelLatency {
public:
    TestChannel(PDeviceNode* owner, const char* name, int32_t latency)
        : PPort(owner, name), m_latency(latency)
    {
    }
    const char* getMediaType() const override { return "audio"; }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj && sameIid(iid, Wexil::IChannelPort::iid)) {
            addRef();
            *obj = static_cast<Wexil::IChannelPort*>(this);
            return kResultOk;
        }
        if (obj && sameIid(iid, Wexil::IChannelLatency::iid)) {
            addRef();
            *obj = static_cast<Wexil::IChannelLatency*>(this);
            return kResultOk;
        }
        return PPort::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return PPort::addRef(); }
    uint32_t release() override { return PPort::release(); }
    tresult addFilter(Wexil::IPortFilter* filter, int32_t) override
    {
        if (!filter || std::find(filters.begin(), filters.end(), filter) != filters.end())
            return kResultFalse;
        filters.push_back(filter);
        return kResultOk;
    }
    tresult removeFilter(Wexil::IPortFilter* filter) override
    {
        const auto it = std::find(filters.begin(), filters.end(), filter);
        if (it == filters.end())
            return kResultFalse;
        filters.erase(it);
        return kResultOk;
    }
    int32_t getLatency() override { return m_latency; }
    void process(int64_t position, uint8_t* samples, int32_t frames, const Wexil::PortSampleFormat& format)
    {
        for (Wexil::IPortFilter* filter : filters)
            (void)filter->process(position, samples, frames, &format);
    }

    std::vector<Wexil::IPortFilter*> filters;

private:
    int32_t m_latency;
};

// Records the messages that travel on one wire.
class Sniffer : public IZslPacketReceiver {
public:
    struct Message {
        int32_t code;
        uint32_t source;
        Bytes payload;
    };
    void packetReceived(const uint8_t* packet, int64_t) override
    {
        if (Zsl::kindOf(packet) != Zsl::kKindMessage)
            return;
        const auto length = static_cast<int32_t>(Zsl::readU32(packet + Zsl::kOffsetLength));
        messages.push_back({static_cast<int32_t>(Zsl::readU32(packet + Zsl::kOffsetCode)),
                            Zsl::readU32(packet + Zsl::kOffsetSource),
                            Bytes(packet + Zsl::kHeaderSize, packet + Zsl::kHeaderSize + length)});
    }
    int32_t count(int32_t code, uint32_t source) const
    {
        return static_cast<int32_t>(std::count_if(messages.begin(), messages.end(), [&](const Message& m) {
            return m.code == code && m.source == source;
        }));
    }
    std::vector<Message> messages;
};

// Records what a port sends to it.
class CapturePort : public PPort {
public:
    struct Seen {
        int32_t status, channel, data1, data2;
        double time;
        uint16_t flags;
    };
    CapturePort() : PPort(nullptr, "Capture") { setFlag(kDeviceInput | kMulti, true); }
    const char* getMediaType() const override { return "midi"; }
    bool sendDirect(PEvent* event) override
    {
        auto* midi = castTo<PMidiEvent>(event);
        if (!midi)
            return false;
        seen.push_back({midi->getStatus(), midi->getChannel(), midi->getData1(), midi->getData2(),
                        midi->getTime(), midi->getFlags()});
        return true;
    }
    int32_t notify(FMessage& message) override
    {
        messages.emplace_back(message.getName().getText());
        return 1;
    }
    std::vector<Seen> seen;
    std::vector<std::string> messages;
};

// A sound card: the channels the link's ports are wired to. Device i's output channel feeds device
// i + 1's input channel; every wire has a sniffer. Each computer has its own engine.
class Studio {
public:
    static constexpr int32_t kBlock = 64;
    static constexpr int32_t kInLatency = 32;
    static constexpr int32_t kOutLatency = 48;

    explicit Studio(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            auto engine = Ref<TGTransport>::adopt(new TGTransport);
            engine->setTimeSource(&clock);
            engine->startClock(false);
            engines.push_back(engine);
            devices.push_back(Ref<ZykLinkDevice>::adopt(new ZykLinkDevice(engine.get())));
            outs.push_back(Ref<TestChannel>::adopt(new TestChannel(nullptr, "Out", kOutLatency)));
            ins.push_back(Ref<TestChannel>::adopt(new TestChannel(nullptr, "In", kInLatency)));
            EXPECT_TRUE(devices.back()->audioOutput()->connect(outs.back().get()));
            EXPECT_TRUE(devices.back()->audioInput()->connect(ins.back().get()));
            sniffers.push_back(std::make_unique<Sniffer>());
            wires.push_back(new ZykLinkInputFilter(sniffers.back().get()));
            m_channels.emplace_back(static_cast<size_t>(kBlock * 3), 0);
        }
    }
    ~Studio()
    {
        for (auto* wire : wires)
            wire->release();
        devices.clear();
        engines.clear();
        settle();
    }
    static void settle()
    {
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    void activateAll()
    {
        for (auto& d : devices)
            ASSERT_TRUE(d->setLinkActive(true));
    }
    void block()
    {
        Wexil::PortSampleFormat f;
        f.containerBits = 24;
        const size_t n = devices.size();
        for (size_t i = 0; i < n; ++i) {
            Bytes& channel = m_channels[i];
            std::fill(channel.begin(), channel.end(), 0);
            outs[i]->process(m_position, channel.data(), kBlock, f);
            (void)wires[i]->process(m_position, channel.data(), kBlock, &f);
            ins[(i + 1) % n]->process(m_position, channel.data(), kBlock, f);
        }
        m_position += kBlock;
    }
    // 10 ms of blocks, one engine tick, then an idle step on every computer.
    void run(int32_t steps)
    {
        for (int32_t s = 0; s < steps; ++s) {
            for (int32_t b = 0; b < 7; ++b)
                block();
            clock.advance(10'000'000);
            for (auto& e : engines)
                e->stepClock();
            settle();
            ticks += 10;
            for (auto& d : devices)
                d->idleStep(ticks);
        }
    }
    void clearSniffers()
    {
        for (auto& s : sniffers)
            s->messages.clear();
    }

    platform::ManualClock clock{1'000'000'000'000};
    std::vector<Ref<TGTransport>> engines;
    std::vector<Ref<ZykLinkDevice>> devices;
    std::vector<Ref<TestChannel>> outs, ins;
    std::vector<std::unique_ptr<Sniffer>> sniffers;
    std::vector<ZykLinkInputFilter*> wires;
    uint32_t ticks = 100000;

private:
    std::vector<Bytes> m_channels;
    int64_t m_position = 0;
};

Bytes midiPacket(uint32_t time, uint8_t status, uint8_t d1, uint8_t d2, uint8_t port, bool running)
{
    Bytes p(Zsl::kMidiSize, 0);
    p[0] = 0xB8;
    p[1] = 0x3E;
    p[2] = static_cast<uint8_t>(Zsl::kKindMidi | (running ? Zsl::kTypeRunning : 0));
    p[3] = 77;
    Zsl::writeU32(p.data() + 4, time);
    p[8] = status;
    p[9] = d1;
    p[10] = d2;
    p[11] = port;
    return p;
}

// --- the audio ports

TEST(LinkAudioPorts, FiltersFollowTheLinkSwitchAndTheConnections)
{
    Studio studio(1);
    ZykLinkDevice& d = *studio.devices[0];
    EXPECT_STREQ(d.audioInput()->getName().getText(), "ZSL In");
    EXPECT_STREQ(d.audioOutput()->getName().getText(), "ZSL Out");
    EXPECT_STREQ(d.audioInput()->getMediaType(), "audio");
    // Created inactive: connected, yet no channel carries a filter.
    EXPECT_TRUE(studio.outs[0]->filters.empty());
    EXPECT_TRUE(studio.ins[0]->filters.empty());
    ASSERT_TRUE(d.setLinkActive(true));
    ASSERT_EQ(studio.outs[0]->filters.size(), 1u);
    ASSERT_EQ(studio.ins[0]->filters.size(), 1u);
    EXPECT_EQ(studio.outs[0]->filters[0], static_cast<Wexil::IPortFilter*>(d.outputFilter()));
    EXPECT_EQ(studio.ins[0]->filters[0], static_cast<Wexil::IPortFilter*>(d.inputFilter()));
    EXPECT_EQ(d.inputLatency(), Studio::kInLatency);
    EXPECT_EQ(d.outputLatency(), Studio::kOutLatency);
    // Rewired: the filter moves to the new channel, the latency with it.
    auto other = Ref<TestChannel>::adopt(new TestChannel(nullptr, "Other", 7));
    ASSERT_TRUE(d.audioInput()->disconnect(studio.ins[0].get()));
    EXPECT_TRUE(studio.ins[0]->filters.empty());
    EXPECT_EQ(d.inputLatency(), 0);
    ASSERT_TRUE(d.audioInput()->connect(other.get()));
    EXPECT_EQ(other->filters.size(), 1u);
    EXPECT_EQ(d.inputLatency(), 7);
    ASSERT_TRUE(d.setLinkActive(false));
    EXPECT_TRUE(other->filters.empty());
    EXPECT_TRUE(studio.outs[0]->filters.empty());
    EXPECT_EQ(d.outputLatency(), 0);
    ASSERT_TRUE(d.audioInput()->disconnect(other.get()));
}

TEST(LinkAudioPorts, TwoComputersFindEachOtherThroughTheirChannels)
{
    Studio studio(2);
    studio.activateAll();
    studio.run(300);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(studio.devices[i]->remoteNodeCount(), 1) << i;
        const ZykLinkRemoteNode* node = studio.devices[i]->remoteNodeAt(0);
        EXPECT_EQ(node->identifier, studio.devices[1 - i]->getIdentifier());
        EXPECT_GE(node->ringPosition, 0);
        // Node info carries the sender's channel latencies.
        EXPECT_EQ(node->inputLatency, Studio::kInLatency);
        EXPECT_EQ(node->outputLatency, Studio::kOutLatency);
    }
}

// Re-announcing needs both channels wired: a computer alone, unwired, stays quiet.
TEST(LinkAudioPorts, AnUnwiredComputerDoesNotAnnounceAgain)
{
    Studio studio(2);
    studio.activateAll();
    ZykLinkDevice& lonely = *studio.devices[0];
    (void)lonely.audioOutput()->disconnectAll();
    studio.run(10);
    studio.clearSniffers();
    studio.run(600); // 6 s: announces are due every 4 s
    EXPECT_EQ(studio.sniffers[0]->count(ZykLinkDevice::kAnnounce, lonely.getIdentifier()), 0);
}

// A name that fills its 32 bytes has no terminating zero: it is read up to the field's end only.
TEST(LinkAudioPorts, NodeNamesOfThirtyTwoBytesEndWithTheirField)
{
    Studio studio(2);
    studio.activateAll();
    studio.run(300);
    Bytes payload(120, 'X');
    std::fill(payload.begin(), payload.begin() + 48, 0);
    std::fill(payload.begin() + 48, payload.begin() + 80, 'N');
    const uint32_t stranger = 0x0BADCAFE;
    ASSERT_TRUE(studio.devices[0]->outputFilter()->sender().queueMessage(ZykLinkDevice::kNodeInfo, stranger,
                                                                         payload.data(), 120, 0));
    studio.run(20);
    const ZykLinkDevice& b = *studio.devices[1];
    const ZykLinkRemoteNode* node = nullptr;
    for (int32_t i = 0; i < b.remoteNodeCount(); ++i)
        if (b.remoteNodeAt(i)->identifier == stranger)
            node = b.remoteNodeAt(i);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name, std::string(32, 'N'));
}

// --- the process timer

TEST(LinkClock, ActiveLinksHearTheProcessTimerAndOnlineOnesLeadIt)
{
    ZykProcessTimer& timer = ZykProcessTimer::getInstance();
    timer.reset();
    {
        Studio studio(1);
        ZykLinkDevice& d = *studio.devices[0];
        EXPECT_EQ(timer.countClockReceivers(), 0);
        ASSERT_TRUE(d.setLinkActive(true));
        EXPECT_EQ(timer.countClockReceivers(), 1);
        EXPECT_EQ(timer.getSyncClock(), nullptr);
        ASSERT_TRUE(d.setOnline(true));
        EXPECT_EQ(timer.getSyncClock(), static_cast<ISyncClock*>(&d.timecodeHandler()));
        // A block through the timer queues this computer's position: it shows on the wire.
        timer.setRunning(true, 0);
        timer.setRunningPosition(480000, true);
        studio.clearSniffers();
        for (int32_t b = 0; b < 40; ++b) {
            timer.clockBlock(b * Studio::kBlock, Studio::kBlock);
            studio.block();
        }
        EXPECT_EQ(timer.getRunningPosition(), 480000 + 40 * Studio::kBlock);
        EXPECT_GT(d.outputFilter()->sender().sentCount(), 0);
        ASSERT_TRUE(d.setOnline(false));
        EXPECT_EQ(timer.getSyncClock(), nullptr);
        EXPECT_TRUE(d.isLinkActive());
        ASSERT_TRUE(d.setLinkActive(false));
        EXPECT_EQ(timer.countClockReceivers(), 0);
        ASSERT_TRUE(d.setLinkActive(true));
    }
    // A device that goes while active leaves the timer.
    EXPECT_EQ(timer.countClockReceivers(), 0);
    timer.reset();
}

// --- the transport state

class LinkTransportState : public ::testing::Test {
protected:
    void SetUp() override
    {
        studio = std::make_unique<Studio>(2);
        for (auto& e : studio->engines) {
            auto track = Ref<TSingleTempoTrack>::adopt(new TSingleTempoTrack(120.0f));
            e->setTempoTrack(track.get());
        }
        studio->activateAll();
        studio->run(300);
        ASSERT_EQ(studio->devices[0]->remoteNodeCount(), 1);
        studio->clearSniffers();
    }
    void TearDown() override { studio.reset(); }
    ZykLinkDevice& a() { return *studio->devices[0]; }
    ZykLinkDevice& b() { return *studio->devices[1]; }
    TGTransport& ea() { return *studio->engines[0]; }
    TGTransport& eb() { return *studio->engines[1]; }
    // All messages the computer created, on its own wire.
    int32_t sentBy(size_t i, int32_t code)
    {
        return studio->sniffers[i]->count(code, studio->devices[i]->getIdentifier());
    }

    std::unique_ptr<Studio> studio;
};

TEST_F(LinkTransportState, CycleAndTempoReachTheOtherOnceAndAreNotSentBack)
{
    const double rate = ea().getSampleRate();
    (void)ea().cycleRangeChanged(TTime(gSecondsDomain, 2.0), TTime(gSecondsDomain, 4.0));
    ea().setCycle(true);
    ea().getTempoTrack()->setFixedTempo(90.0f);
    ea().getTempoTrack()->setFixedMode(true);
    studio->run(2);
    a().update(&ea(), 1); // the engine's change notice
    studio->run(100);
    EXPECT_EQ(sentBy(0, ZykLinkDevice::kCycle), 1);
    EXPECT_EQ(sentBy(0, ZykLinkDevice::kTempo), 1);
    EXPECT_NEAR(eb().getLeftLocatorSeconds(), 2.0, 1.0 / rate);
    EXPECT_NEAR(eb().getRightLocatorSeconds(), 4.0, 1.0 / rate);
    EXPECT_TRUE(eb().isCycleOn());
    EXPECT_EQ(eb().getTempoTrack()->getFixedTempo(), 90.0f);
    EXPECT_TRUE(eb().getTempoTrack()->isFixedMode());
    // The receiver's engine announced the change; nothing goes back.
    b().update(&eb(), 1);
    (void)b().cycleRangeChanged(TTime(), TTime());
    studio->run(100);
    EXPECT_EQ(sentBy(1, ZykLinkDevice::kCycle), 0);
    EXPECT_EQ(sentBy(1, ZykLinkDevice::kTempo), 0);
    // Nothing changed: nothing is sent again.
    a().update(&ea(), 1);
    studio->run(10);
    EXPECT_EQ(sentBy(0, ZykLinkDevice::kCycle), 1);
}

TEST_F(LinkTransportState, AChangeOfTheOthersWithinThreeHundredMillisecondsOfOurOwnIsIgnored)
{
    (void)ea().cycleRangeChanged(TTime(gSecondsDomain, 1.0), TTime(gSecondsDomain, 3.0));
    (void)eb().cycleRangeChanged(TTime(gSecondsDomain, 5.0), TTime(gSecondsDomain, 6.0));
    studio->run(1);
    a().update(&ea(), 1);
    b().update(&eb(), 1);
    studio->run(20); // 200 ms: both arrive while the other's own send is recent
    EXPECT_EQ(sentBy(0, ZykLinkDevice::kCycle), 1);
    EXPECT_EQ(sentBy(1, ZykLinkDevice::kCycle), 1);
    EXPECT_DOUBLE_EQ(ea().getLeftLocatorSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(eb().getLeftLocatorSeconds(), 5.0);
}

TEST_F(LinkTransportState, PreRollGoesOutWithItsSwitchesAndScrubsOnlyWhileOnline)
{
    TempFolder folder;
    platform::Settings settings{folder.file("settings.conf")};
    auto* device = new TransportDevice(&eb(), &settings);
    const double rate = eb().getSampleRate();
    device->setPreRollTime(TTime(gSecondsDomain, 0.5));
    device->findValue("usePreRoll")->setValue(1);
    a().sendTransportState(false);
    studio->run(50);
    ASSERT_EQ(sentBy(0, ZykLinkDevice::kPreRoll), 1);
    const Sniffer::Message* preRoll = nullptr;
    for (const auto& m : studio->sniffers[0]->messages)
        if (m.code == ZykLinkDevice::kPreRoll)
            preRoll = &m;
    ASSERT_TRUE(preRoll);
    EXPECT_EQ(static_cast<int32_t>(Zsl::readU32(preRoll->payload.data())),
              static_cast<int32_t>(0.5 * rate + 0.5));
    EXPECT_EQ(Zsl::readU32(preRoll->payload.data() + 8), 1u);
    b().sendTransportState(false);
    studio->run(50);
    EXPECT_EQ(sentBy(1, ZykLinkDevice::kPreRoll), 0);

    // A scrub from the ring moves the display only while online and stopped.
    uint8_t scrub[24] = {};
    const double position = 3.0 * rate;
    std::memcpy(scrub, &position, sizeof position);
    ASSERT_TRUE(
        a().outputFilter()->sender().queueMessage(ZykLinkDevice::kScrub, a().getIdentifier(), scrub, 24, 0));
    studio->run(20);
    EXPECT_FALSE(b().getFlags() & ZykLinkDevice::kScrubFromRing);
    ASSERT_TRUE(b().setOnline(true));
    ASSERT_TRUE(
        a().outputFilter()->sender().queueMessage(ZykLinkDevice::kScrub, a().getIdentifier(), scrub, 24, 0));
    studio->run(20);
    EXPECT_TRUE(b().getFlags() & ZykLinkDevice::kScrubFromRing);
    EXPECT_NEAR(device->getDisplayTime().getSeconds(), 3.0, 1e-9);
    // While the ring's scrub is applied, the display does not send one back; a transport notice ends it.
    studio->clearSniffers();
    b().setDisplayPosition(3.0);
    studio->run(10);
    EXPECT_EQ(sentBy(1, ZykLinkDevice::kScrub), 0);
    (void)b().transportStopped();
    EXPECT_FALSE(b().getFlags() & ZykLinkDevice::kScrubFromRing);
    ASSERT_TRUE(b().setOnline(false));
    device->release();
}

// --- online and the transport device's timecode source

TEST(LinkOnline, TheTimecodeSourceIsAskedForOnlyWhenAnotherLeads)
{
    struct Answer : IAlertHandler {
        void runWarningAlert(const char*) override {}
        void showMessageBox(const char*, const char*, Icon) override {}
        int32_t runQuestionAlert(const char* message, const char* const* buttons, int32_t count) override
        {
            questions.emplace_back(message);
            if (count == 2)
                labels = {buttons[0], buttons[1]};
            return choice;
        }
        int32_t choice = 0;
        std::vector<std::string> questions, labels;
    };
    for (int32_t choice : {0, 1}) {
        Answer answer;
        answer.choice = choice;
        setAlertHandler(&answer);
        TempFolder folder;
        platform::Settings settings{folder.file("settings.conf")};
        Studio studio(1);
        auto* transportDevice = new TransportDevice(studio.engines[0].get(), &settings);
        auto krestan = Ref<PDevice>::adopt(new PDevice("Krestan", "Krestan"));
        transportDevice->setSyncDevices(krestan.get(), nullptr);
        ZykLinkDevice& d = *studio.devices[0];
        ASSERT_TRUE(d.setOnline(true));
        ASSERT_EQ(answer.questions.size(), 1u) << choice;
        EXPECT_EQ(answer.questions[0], "Please select the timecode source.");
        EXPECT_EQ(answer.labels, (std::vector<std::string>{"ZYK System Link", "Krestan"}));
        std::string stored;
        const bool hasSource = settings.getText(TransportDevice::settingsSection(), "TimecodeSource", stored);
        if (choice == 0) {
            EXPECT_TRUE(hasSource);
            EXPECT_EQ(stored, "ZYK System Link");
        } else {
            EXPECT_FALSE(hasSource && stored == "ZYK System Link");
            EXPECT_EQ(transportDevice->getTimecodeSource(), krestan.get());
        }
        ASSERT_TRUE(d.setOnline(false));
        // Asked by the transport device itself: no question.
        FMessage activate("SyncActivate");
        activate.setInt64Arg("Krestan Slave", 1);
        EXPECT_EQ(d.notify(activate), 1);
        EXPECT_TRUE(d.isOnline());
        EXPECT_TRUE(d.getFlags() & ZykLinkDevice::kSyncRequested);
        EXPECT_EQ(answer.questions.size(), 1u);
        FMessage deactivate("SyncDeactivate");
        EXPECT_EQ(d.notify(deactivate), 1);
        EXPECT_FALSE(d.isOnline());
        EXPECT_TRUE(d.isLinkActive());
        transportDevice->setSyncDevices(nullptr, nullptr);
        transportDevice->release();
        setAlertHandler(nullptr);
    }
}

// --- settings

TEST(LinkSettings, StoredAndRestoredThroughTheSettingsSet)
{
    FDefaultPool& pool = FDefaultPool::global();
    pool.removeDefaults(ZykLinkDevice::kName, 0);
    {
        Studio studio(1);
        ZykLinkDevice& d = *studio.devices[0];
        d.setMidiPortCount(true, 3);
        d.setMidiPortCount(false, 2);
        d.setTransmitTimeOffset(-12);
        ASSERT_TRUE(d.setLinkActive(true));
        d.setBandwidth(5);
        d.applyDriverSettings();
        FDefaults* set = pool.getDefaults(ZykLinkDevice::kName, 0, false);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->getInt("Active"), 1);
        EXPECT_EQ(set->getInt("MidiOutCount"), 3);
        EXPECT_EQ(set->getInt("MidiInCount"), 2);
        EXPECT_EQ(set->getInt("Bandwidth"), 5);
        EXPECT_EQ(set->getInt("DataBits"), 24);
        EXPECT_EQ(set->getInt("TransmitTimeOffset"), -12);
        // The test channels belong to no device: they have no identifier to store.
        EXPECT_FALSE(set->contains("AudioOutput"));
        EXPECT_FALSE(set->contains("AudioInput"));
    }
    {
        Studio studio(1);
        ZykLinkDevice& d = *studio.devices[0];
        ASSERT_TRUE(d.activate());
        EXPECT_TRUE(d.isLinkActive());
        EXPECT_EQ(d.getMidiPortCount(true), 3);
        EXPECT_EQ(d.getMidiPortCount(false), 2);
        EXPECT_EQ(d.getBandwidth(), 5);
        EXPECT_EQ(d.getTransmitTimeOffset(), -12);
        EXPECT_TRUE(d.deactivate());
    }
    pool.removeDefaults(ZykLinkDevice::kName, 0);
}

// --- MIDI over the link

TEST(LinkMidiPorts, CountsNamesAndNumbers)
{
    Studio studio(1);
    ZykLinkDevice& d = *studio.devices[0];
    struct Step {
        int32_t asked, expected;
    };
    for (bool toLink : {true, false}) {
        for (const Step& s : {Step{4, 4}, Step{2, 2}, Step{16, 16}, Step{17, 16}, Step{-3, 0}, Step{1, 1}}) {
            d.setMidiPortCount(toLink, s.asked);
            ASSERT_EQ(d.getMidiPortCount(toLink), s.expected) << toLink << " " << s.asked;
            for (int32_t i = 0; i < s.expected; ++i) {
                PPort* port = toLink ? d.getInputPort(i, "midi") : d.getOutputPort(i, "midi");
                ASSERT_TRUE(port);
                const std::string name = std::string(toLink ? "ZSL-Out " : "ZSL-In ") + std::to_string(i + 1);
                EXPECT_EQ(std::string(port->getName().getText()), name);
                EXPECT_STREQ(port->getSubType(), "extern");
                const uint32_t flags =
                    PPort::kMulti | PPort::kNoPassThrough | (toLink ? PPort::kDeviceInput : 0u);
                EXPECT_EQ(port->getFlags() & 0x43u, flags);
                const int32_t number = toLink ? castTo<ZslMidiInput>(port)->getPortNumber()
                                              : castTo<ZslMidiOutput>(port)->getPortNumber();
                EXPECT_EQ(number, i);
            }
        }
    }
    // The audio ports are not counted among them.
    EXPECT_EQ(d.getInputCount(), 2);
}

class LinkMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        studio = std::make_unique<Studio>(2);
        studio->activateAll();
        studio->run(300);
        ASSERT_EQ(studio->devices[0]->remoteNodeCount(), 1);
        a().setMidiPortCount(true, 2);
        b().setMidiPortCount(false, 2);
        capture = Ref<CapturePort>::adopt(new CapturePort);
        ASSERT_TRUE(out(1)->connect(capture.get()));
        rate = eb().getSampleRate();
    }
    void TearDown() override
    {
        (void)out(1)->disconnect(capture.get());
        studio.reset();
    }
    ZykLinkDevice& a() { return *studio->devices[0]; }
    ZykLinkDevice& b() { return *studio->devices[1]; }
    TGTransport& eb() { return *studio->engines[1]; }
    ZslMidiInput* in(int32_t i) { return castTo<ZslMidiInput>(a().getInputPort(i, "midi")); }
    ZslMidiOutput* out(int32_t i) { return castTo<ZslMidiOutput>(b().getOutputPort(i, "midi")); }
    bool send(int32_t status, int32_t channel, int32_t d1, int32_t d2, double time, double length = 0.0,
              uint16_t flags = 0)
    {
        auto event = Ref<PMidiEvent>::adopt(new PMidiEvent(status, channel, d1, d2));
        event->setTime(time);
        event->setLength(length);
        event->setFlags(flags);
        event->setData3(33);
        return in(1)->sendDirect(event.get());
    }

    std::unique_ptr<Studio> studio;
    Ref<CapturePort> capture;
    double rate = 44100.0;
};

TEST_F(LinkMidi, ANoteWithLengthTravelsAsOnAndOffAtItsSampleTimes)
{
    a().setMidiPortCount(true, 2);
    (void)out(1)->transportRunning(true);
    ASSERT_TRUE(send(PMidiEvent::kNoteOn, 3, 60, 100, 1.0, 0.5));
    studio->run(5);
    ASSERT_EQ(capture->seen.size(), 2u);
    EXPECT_EQ(capture->seen[0].status, PMidiEvent::kNoteOn);
    EXPECT_EQ(capture->seen[0].channel, 3);
    EXPECT_DOUBLE_EQ(capture->seen[0].time, std::trunc(1.0 * rate) / rate);
    EXPECT_EQ(capture->seen[1].status, PMidiEvent::kNoteOff);
    EXPECT_EQ(capture->seen[1].data2, 33); // the release velocity
    EXPECT_DOUBLE_EQ(capture->seen[1].time, std::trunc(1.5 * rate) / rate);
    EXPECT_TRUE(capture->seen[1].flags & PMidiEvent::kAtTime);
    // Nothing arrives on the port of another number.
    EXPECT_EQ(out(0)->getConnectionCount(), 0);
}

TEST_F(LinkMidi, SystemMessagesAreAcceptedButNotSentAndAnInactiveLinkRefuses)
{
    const int32_t before = a().outputFilter()->sender().sentCount();
    EXPECT_TRUE(send(PMidiEvent::kTimingClock, 0, 0, 0, 1.0));
    studio->run(5);
    EXPECT_EQ(a().outputFilter()->sender().sentCount(), before);
    EXPECT_TRUE(capture->seen.empty());
    auto sysex = Ref<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kStart, 0, 0));
    EXPECT_TRUE(in(1)->sendDirect(sysex.get()));
    ASSERT_TRUE(a().setLinkActive(false));
    EXPECT_FALSE(send(PMidiEvent::kNoteOn, 0, 60, 100, 1.0));
}

TEST_F(LinkMidi, HeldEventsWaitForTheStartAndLocatingSendsTheirNoteOffs)
{
    b().setMidiPortCount(true, 1);
    auto track = Ref<CapturePort>::adopt(new CapturePort);
    ASSERT_TRUE(b().getInputPort(0, "midi")->connect(track.get()));
    // Running bit clear, the receiving transport stands: held.
    ASSERT_TRUE(send(PMidiEvent::kNoteOn, 0, 60, 100, 10.0));
    ASSERT_TRUE(send(PMidiEvent::kNoteOff, 0, 60, 0, 10.5));
    ASSERT_TRUE(send(PMidiEvent::kNoteOff, 0, 61, 0, 50.0));
    ASSERT_TRUE(send(PMidiEvent::kController, 0, 7, 90, 51.0));
    studio->run(5);
    EXPECT_TRUE(capture->seen.empty());
    EXPECT_EQ(out(1)->heldEvents().size(), 4u);
    // Locating to 10 s keeps what lies within 2 s, sends the other note-off at once, drops the rest.
    (void)b().positionSet(TTime(gSecondsDomain, 10.0));
    ASSERT_EQ(capture->seen.size(), 1u);
    EXPECT_EQ(capture->seen[0].data1, 61);
    EXPECT_TRUE(capture->seen[0].flags & PMidiEvent::kPlayNow);
    EXPECT_EQ(out(1)->heldEvents().size(), 2u);
    // What listens on this computer's link outputs (MIDI tracks) is asked for its output again.
    studio->run(1);
    EXPECT_EQ(track->messages, (std::vector<std::string>{"Trigger Output Events"}));
    // Starting plays what is held, at its own time.
    (void)b().transportStarted();
    ASSERT_EQ(capture->seen.size(), 3u);
    EXPECT_DOUBLE_EQ(capture->seen[1].time, std::trunc(10.0 * rate) / rate);
    EXPECT_TRUE(out(1)->heldEvents().empty());
    EXPECT_TRUE(out(1)->isTransportRunning());
    (void)b().transportStopped();
    EXPECT_FALSE(out(1)->isTransportRunning());
    (void)b().getInputPort(0, "midi")->disconnect(track.get());
}

TEST_F(LinkMidi, TheSendersRunningBitPlaysAtOnceButLateEventsOnARunningTransportAreHeld)
{
    struct Case {
        bool portRunning, packetRunning;
        double at;
        bool played;
    };
    // The receiving engine's eternal time stands at 0 here; late means more than 0.75 s before it.
    const Case cases[] = {
        {false, true, 1.0, true},
        {false, false, 1.0, false},
        {true, false, 1.0, true},
    };
    for (const Case& c : cases) {
        capture->seen.clear();
        (void)out(1)->transportLocated(100.0); // clears the running flag and the list
        if (c.portRunning)
            out(1)->transportRunning(true);
        const Bytes p = midiPacket(static_cast<uint32_t>(c.at * rate), 0x91, 64, 80, 1, c.packetRunning);
        out(1)->receivePacket(p.data());
        EXPECT_EQ(capture->seen.size(), c.played ? 1u : 0u) << c.portRunning << c.packetRunning;
        if (c.played) {
            EXPECT_DOUBLE_EQ(capture->seen[0].time, static_cast<uint32_t>(c.at * rate) / rate);
        }
    }
    // Late: a running transport whose eternal time is far ahead.
    eb().transportStarted();
    for (int32_t i = 0; i < 1000 && eb().getEternalTime() < 3.0; ++i) {
        studio->clock.advance(10'000'000);
        eb().stepClock();
    }
    ASSERT_GE(eb().getEternalTime(), 3.0);
    capture->seen.clear();
    (void)out(1)->transportLocated(100.0);
    out(1)->transportRunning(true);
    const double late = eb().getLocatedPositionSeconds() - 1.0;
    const Bytes p = midiPacket(static_cast<uint32_t>(late * rate), 0x91, 64, 80, 1, true);
    out(1)->receivePacket(p.data());
    EXPECT_TRUE(capture->seen.empty());
    EXPECT_EQ(out(1)->heldEvents().size(), 1u);
    eb().transportStopped();
}

TEST_F(LinkMidi, ResetMidiGoesOutAsUntimedPackets)
{
    FMessage reset("Reset MIDI");
    reset.setInt64Arg("Channel", 2);
    EXPECT_EQ(in(1)->notify(reset), 1);
    studio->run(5);
    ASSERT_FALSE(capture->seen.empty());
    for (const auto& s : capture->seen) {
        EXPECT_EQ(s.channel, 1);
        EXPECT_TRUE(s.flags & PMidiEvent::kPlayNow);
    }
}

// Packets for port numbers the receiver does not have are only passed on.
TEST_F(LinkMidi, UnknownPortNumbersAreOnlyForwarded)
{
    ZslPacketSender& sender = a().outputFilter()->sender();
    for (int32_t port = 2; port < 256; ++port) {
        const uint8_t bytes[4] = {0x90, 60, 100, static_cast<uint8_t>(port)};
        ASSERT_TRUE(sender.queueMidi(0xFFFFFFFFu, bytes, 0, false));
        if (port % 100 == 0)
            studio->run(5);
    }
    studio->run(300); // one bit per sample: 96 samples a packet
    EXPECT_TRUE(capture->seen.empty());
    const uint8_t bytes[4] = {0x90, 60, 100, 1};
    ASSERT_TRUE(sender.queueMidi(0xFFFFFFFFu, bytes, 0, false));
    studio->run(5);
    EXPECT_EQ(capture->seen.size(), 1u);
}

} // namespace

} // namespace zyklinkring_test
