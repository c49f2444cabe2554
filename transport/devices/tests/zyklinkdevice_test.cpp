#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessenger.h"
#include "transport/devices/zyklinkdevice.h"
#include "transport/devices/zyklinkpacket.h"

namespace zyklinkdevice_test {

namespace {

using namespace Orvantide;
using Bytes = std::vector<uint8_t>;
template <class T> using Ref = IPtr<T>;

class AlertRecorder : public IAlertHandler {
public:
    void runWarningAlert(const char* message) override { warnings.emplace_back(message); }
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return 0; }
    std::vector<std::string> warnings;
};

struct MidiLog {
    std::vector<Bytes> packets;
    static void sink(void* context, const uint8_t* packet)
    {
        static_cast<MidiLog*>(context)->packets.emplace_back(packet, packet + Zsl::kMidiSize);
    }
};

// Link devices wired in a ring over in-memory 24-bit channels: device i's output feeds device
// i + 1's input (a single device feeds itself when wired). Blocks and idle steps alternate.
class LinkRing {
public:
    explicit LinkRing(int32_t count, bool wired = true) : m_wired(wired)
    {
        for (int32_t i = 0; i < count; ++i) {
            devices.push_back(Ref<ZykLinkDevice>::adopt(new ZykLinkDevice));
            m_channels.emplace_back(static_cast<size_t>(kBlock * 3), 0);
        }
        logs.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            devices[static_cast<size_t>(i)]->setMidiSink(&MidiLog::sink, &logs[static_cast<size_t>(i)]);
    }
    ~LinkRing()
    {
        for (auto& d : devices)
            d->setMidiSink(nullptr, nullptr);
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    void activateAll()
    {
        for (auto& d : devices)
            ASSERT_TRUE(d->setLinkActive(true));
    }
    // One block on every channel.
    void block()
    {
        Wexil::PortSampleFormat f;
        f.containerBits = 24;
        const size_t n = devices.size();
        for (size_t i = 0; i < n; ++i) {
            Bytes& channel = m_channels[i];
            std::fill(channel.begin(), channel.end(), 0);
            (void)devices[i]->outputFilter()->process(m_position, channel.data(), kBlock, &f);
            if (m_wired)
                (void)devices[(i + 1) % n]->inputFilter()->process(m_position, channel.data(), kBlock, &f);
        }
        m_position += kBlock;
    }
    // Blocks worth 10 ms, then an idle step on every device.
    void run(int32_t steps)
    {
        for (int32_t s = 0; s < steps; ++s) {
            for (int32_t b = 0; b < 7; ++b)
                block();
            ticks += 10;
            for (auto& d : devices)
                d->idleStep(ticks);
        }
    }
    std::vector<uint32_t> nodeIds(size_t i) const
    {
        std::vector<uint32_t> ids;
        for (int32_t k = 0; k < devices[i]->remoteNodeCount(); ++k)
            ids.push_back(devices[i]->remoteNodeAt(k)->identifier);
        return ids;
    }

    int64_t position() const { return m_position; }

    static constexpr int32_t kBlock = 64;
    std::vector<Ref<ZykLinkDevice>> devices;
    std::vector<MidiLog> logs;
    uint32_t ticks = 100000;

private:
    bool m_wired;
    std::vector<Bytes> m_channels;
    int64_t m_position = 0;
};

TEST(LinkRingOrder, ThreeComputersLearnEachOtherInRingOrder)
{
    LinkRing ring(3);
    ring.activateAll();
    ring.run(300);
    for (size_t i = 0; i < 3; ++i) {
        const ZykLinkDevice& self = *ring.devices[i];
        ASSERT_EQ(self.remoteNodeCount(), 2) << i;
        // Sorted by ring position: the next computer downstream first.
        EXPECT_EQ(ring.nodeIds(i), (std::vector<uint32_t>{ring.devices[(i + 1) % 3]->getIdentifier(),
                                                          ring.devices[(i + 2) % 3]->getIdentifier()}))
            << i;
        // Positions in the last complete list, whichever computer started it.
        EXPECT_LT(self.remoteNodeAt(0)->ringPosition, self.remoteNodeAt(1)->ringPosition) << i;
        for (int32_t k = 0; k < 2; ++k) {
            EXPECT_GE(self.remoteNodeAt(k)->ringPosition, 0) << i;
            EXPECT_LE(self.remoteNodeAt(k)->ringPosition, 2) << i;
            EXPECT_EQ(self.remoteNodeAt(k)->sampleRate, 44100.0);
            EXPECT_EQ(self.remoteNodeAt(k)->name.rfind("Orvantide Win (", 0), 0u)
                << self.remoteNodeAt(k)->name;
        }
        EXPECT_EQ(self.inputFilter()->errorCount(), 0);
    }
}

TEST(LinkRingOrder, AComputerGoingOfflineEmptiesTheOthersLists)
{
    LinkRing ring(2);
    ring.activateAll();
    ring.run(300);
    ASSERT_EQ(ring.devices[0]->remoteNodeCount(), 1);
    // Its goodbye leaves with the blocks run meanwhile; here no audio runs during the wait.
    ASSERT_TRUE(ring.devices[1]->setLinkActive(false));
    EXPECT_FALSE(ring.devices[1]->isLinkActive());
    EXPECT_EQ(ring.devices[1]->remoteNodeCount(), 0);
    ring.run(20);
    EXPECT_EQ(ring.devices[0]->remoteNodeCount(), 0);
}

// A message whose creator is not on the ring is passed on a bounded number of times, then dropped.
TEST(LinkForwarding, ForeignMessagesStopAfterTheHopLimit)
{
    LinkRing ring(3);
    ring.activateAll();
    ring.run(300);
    const int32_t before = ring.devices[0]->getReceivedCount();
    uint8_t payload[8] = {};
    Zsl::writeU32(payload + 4, 1); // bandwidth 1: changes nothing
    ASSERT_TRUE(ring.devices[0]->outputFilter()->sender().queueMessage(ZykLinkDevice::kBandwidth, 0x0BADF00D,
                                                                       payload, 8, 0));
    ring.run(200);
    const int32_t received = ring.devices[0]->getReceivedCount() - before;
    // Each of the three receives it about a third of the hop limit's times, then the ring is quiet.
    EXPECT_GE(received, static_cast<int32_t>(ZykLinkDevice::kMaxHops / 3) - 1);
    EXPECT_LE(received, static_cast<int32_t>(ZykLinkDevice::kMaxHops / 3) + 1);
    const int32_t settled = ring.devices[0]->getReceivedCount();
    ring.run(50);
    EXPECT_EQ(ring.devices[0]->getReceivedCount(), settled);
}

TEST(LinkForwarding, OnlyChannelMessagesOfComputersOnTheRingArePassedOn)
{
    LinkRing ring(3);
    ring.activateAll();
    ring.run(300);
    ZslPacketSender& first = ring.devices[0]->outputFilter()->sender();
    struct Case {
        uint8_t status, d1, d2;
        int32_t origin; // 0: the first computer
        size_t deliveredTo1, deliveredTo2;
    };
    const Case cases[] = {
        {0x93, 60, 100, 0, 1, 1}, // travels the ring once, and stops at its creator
        {0xEF, 0x7F, 0x7F, 0, 1, 1},
        {0xF8, 0, 0, 0, 0, 0}, // system messages are not link MIDI
        {0x7F, 0, 0, 0, 0, 0},
        {0x90, 0x80, 1, 0, 0, 0}, // a data byte with its top bit set
        {0x90, 1, 0xFF, 0, 0, 0},
        {0x90, 1, 2, -1, 1, 0}, // an origin no computer on the ring has: played, not passed on
    };
    // Link id bytes come from random identifiers: pick one that none of the three has.
    int32_t stranger = 2;
    const auto taken = [&](int32_t id) {
        return std::any_of(ring.devices.begin(), ring.devices.end(),
                           [&](const auto& d) { return d->getLinkId() == id; });
    };
    while (taken(stranger))
        ++stranger;
    for (const Case& c : cases) {
        for (auto& log : ring.logs)
            log.packets.clear();
        const uint8_t bytes[4] = {c.status, c.d1, c.d2, 3};
        ASSERT_TRUE(first.queueMidi(4410, bytes, c.origin < 0 ? stranger : c.origin, true));
        ring.run(10);
        EXPECT_TRUE(ring.logs[0].packets.empty()) << int(c.status);
        EXPECT_EQ(ring.logs[1].packets.size(), c.deliveredTo1) << int(c.status);
        EXPECT_EQ(ring.logs[2].packets.size(), c.deliveredTo2) << int(c.status);
        if (!ring.logs[1].packets.empty()) {
            EXPECT_EQ(Bytes(ring.logs[1].packets[0].begin() + 8, ring.logs[1].packets[0].end()),
                      (Bytes{c.status, c.d1, c.d2, 3}));
        }
    }
}

// Peers' payloads shorter than their code needs are not read.
TEST(LinkMessages, ShortPayloadsAreIgnored)
{
    LinkRing ring(2);
    ring.activateAll();
    ring.run(300);
    ASSERT_EQ(ring.devices[1]->remoteNodeCount(), 1);
    const int32_t bandwidth = ring.devices[1]->getBandwidth();
    struct Case {
        int32_t code, length;
    };
    const Case cases[] = {{257, 79}, {258, 259}, {259, 23}, {280, 7}, {282, 15},
                          {283, 23}, {284, 127}, {285, 11}, {257, 0}, {258, 4}};
    Bytes payload(300, 0x11);
    for (const Case& c : cases) {
        ASSERT_TRUE(ring.devices[0]->outputFilter()->sender().queueMessage(c.code, 0x00C0FFEE, payload.data(),
                                                                           c.length, 0));
        ring.run(10);
        EXPECT_EQ(ring.devices[1]->remoteNodeCount(), 1) << c.code;
        EXPECT_EQ(ring.devices[1]->getBandwidth(), bandwidth) << c.code;
    }
}

TEST(LinkMessages, RingOrdersWithCountsOutsideTheRangeAreIgnored)
{
    LinkRing ring(2);
    ring.activateAll();
    ring.run(300);
    ASSERT_EQ(ring.devices[1]->remoteNodeCount(), 1);
    const int32_t position = ring.devices[1]->remoteNodeAt(0)->ringPosition;
    for (int16_t count : {int16_t(-1), int16_t(64), int16_t(1000)}) {
        uint8_t order[260] = {};
        order[0] = 1;
        std::memcpy(order + 2, &count, 2);
        for (int32_t i = 0; i < 64; ++i)
            Zsl::writeU32(order + 4 + 4 * i, ring.devices[0]->getIdentifier());
        ASSERT_TRUE(ring.devices[0]->outputFilter()->sender().queueMessage(258, 0x00C0FFEE, order, 260, 0));
        ring.run(10);
        EXPECT_EQ(ring.devices[1]->remoteNodeAt(0)->ringPosition, position) << count;
    }
}

TEST(LinkBandwidth, ClampedToTheDataBitsAndSentToTheOthers)
{
    LinkRing ring(2);
    ring.activateAll();
    ring.run(300);
    ZykLinkDevice& d = *ring.devices[0];
    d.setDataBits(24);
    EXPECT_EQ(d.getDataBits(), 24);
    d.setBandwidth(64);
    EXPECT_EQ(d.getBandwidth(), 24);
    ring.run(20);
    EXPECT_EQ(ring.devices[1]->getBandwidth(), 24);
    d.setBandwidth(0);
    EXPECT_EQ(d.getBandwidth(), 1);
    d.setMaxDataBits(24);
    d.setDataBits(32);
    EXPECT_EQ(d.outputFilter()->getDataBits(), -1);
    EXPECT_EQ(d.getDataBits(), 24);
    d.setDataBits(8);
    EXPECT_EQ(d.getDataBits(), 16);
}

TEST(LinkSupervision, SixUndecodableHeadersSwitchTheLinkOffFiveDoNot)
{
    for (int32_t bad : {5, 6}) {
        AlertRecorder alerts;
        setAlertHandler(&alerts);
        auto device = Ref<ZykLinkDevice>::adopt(new ZykLinkDevice);
        ASSERT_TRUE(device->setLinkActive(true));
        device->idleStep(1000);
        // Headers with a wrong magic, bit by bit into the input filter's base carrier (24 bits of 24).
        Bytes header(32, 0);
        header[0] = 0xB8;
        header[1] = 0x3E;
        header[2] = 7;
        Zsl::writeU32(&header[12], 0x554E3D02);
        Bytes samples;
        for (int32_t k = 0; k < bad; ++k)
            for (uint8_t byte : header)
                for (int32_t b = 0; b < 8; ++b) {
                    samples.push_back(static_cast<uint8_t>((byte >> b) & 1));
                    samples.push_back(0);
                    samples.push_back(0);
                }
        Wexil::PortSampleFormat f;
        f.containerBits = 24;
        (void)device->inputFilter()->process(0, samples.data(), static_cast<int32_t>(samples.size() / 3), &f);
        EXPECT_EQ(device->inputFilter()->errorCount(), bad);
        device->idleStep(2000);
        EXPECT_EQ(device->isLinkActive(), bad == 5);
        EXPECT_EQ(alerts.warnings.size(), bad == 5 ? 0u : 1u);
        if (bad == 6) {
            EXPECT_EQ(alerts.warnings[0],
                      "ZYK System Link has been deactivated because of too many receive errors!!");
        }
        setAlertHandler(nullptr);
        device = nullptr;
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
}

// The master's transport runs at 1000000 + the block position; the follower stands until the ring's
// positions reach it, then its engine is told where to continue. A message on the wire delays the
// position packets; the delay they gain must be scaled like their value at 96 kHz.
TEST(LinkTiming, AFollowerContinuesAtTheMastersPosition)
{
    for (double rate : {48000.0, 96000.0}) {
        LinkRing ring(2);
        ZykLinkDevice& master = *ring.devices[0];
        ZykLinkDevice& follower = *ring.devices[1];
        for (auto& d : ring.devices)
            d->setSampleRate(rate);
        ASSERT_TRUE(master.setLinkActive(true));
        ASSERT_TRUE(follower.setOnline(true));
        ASSERT_TRUE(follower.isLinkActive());
        ring.run(300);
        Bytes payload(300, 0x33);
        ASSERT_TRUE(
            master.outputFilter()->sender().queueMessage(283, master.getIdentifier(), payload.data(), 24, 0));
        ASSERT_TRUE(master.outputFilter()->sender().queueMessage(284, master.getIdentifier(), payload.data(),
                                                                 300, 0));
        ring.block(); // the message is on its way: the first position packet waits behind it
        int64_t answered = -1;
        int64_t at = -1;
        for (int64_t b = 0; b < 400 && answered < 0; ++b) {
            const int64_t blockPosition = ring.position();
            master.onClock(blockPosition, 1'000'000 + blockPosition, true);
            ring.block();
            follower.onClock(blockPosition, 0, false);
            int64_t out = 0;
            if (follower.timecodeHandler().getSyncPosition(blockPosition + 64, &out)) {
                answered = out;
                at = blockPosition + 64;
            }
        }
        ASSERT_GE(answered, 0) << rate;
        EXPECT_NEAR(static_cast<double>(answered), 1'000'000.0 + static_cast<double>(at),
                    rate > 64000 ? 2.0 : 0.0)
            << rate;
        EXPECT_TRUE(follower.timecodeHandler().getFlags() & TAudioTimeCodeHandler::kFollowing);
        EXPECT_FALSE(follower.timecodeHandler().getFlags() & TAudioTimeCodeHandler::kFollowing &&
                     master.timecodeHandler().getFlags() & TAudioTimeCodeHandler::kFollowing);
    }
}

TEST(LinkSelfTest, WiredItCountsAnswersUnwiredErrors)
{
    for (bool wired : {true, false}) {
        LinkRing ring(1, wired);
        ZykLinkDevice& d = *ring.devices[0];
        EXPECT_TRUE(d.setSelfTest(true));
        EXPECT_FALSE(d.setSelfTest(true));
        EXPECT_TRUE(d.isLinkActive());
        ring.run(251); // 2.5 s: five patterns
        const ZslSelfTestData* data = d.getSelfTestData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->transmitted, 6) << wired;
        EXPECT_EQ(data->received, wired ? 5 : 0) << wired;
        EXPECT_EQ(data->errors, wired ? 0 : 5) << wired;
        EXPECT_TRUE(d.setSelfTest(false));
        EXPECT_EQ(d.getSelfTestData(), nullptr);
    }
}

} // namespace

} // namespace zyklinkdevice_test
