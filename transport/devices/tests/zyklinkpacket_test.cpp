#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/tests/tempfolder.h"
#include "transport/devices/zyklinkfilters.h"
#include "transport/devices/zyklinkpacket.h"

namespace zyklinkpacket_test {

namespace {

using namespace Orvantide;
using Bytes = std::vector<uint8_t>;
using Wexil::PortSampleFormat;

struct Delivered {
    Bytes bytes;
    int64_t start = 0;
};

class Collector : public IZslPacketReceiver {
public:
    void packetReceived(const uint8_t* packet, int64_t startPosition) override
    {
        const int32_t length = Zsl::packetLength(packet);
        packets.push_back({Bytes(packet, packet + length), startPosition});
    }
    std::vector<Delivered> packets;
};

// Hands out fixed byte strings, as a peer with a faulty or hostile sender would put them on the wire.
class ScriptedSender : public IZslPacketSender {
public:
    const uint8_t* nextPacket(uint16_t, int64_t) override
    {
        if (next >= script.size())
            return nullptr;
        return script[next++].data();
    }
    void packetSent() override { ++sent; }
    std::vector<Bytes> script;
    size_t next = 0;
    int32_t sent = 0;
};

PortSampleFormat formatOf(int32_t container, bool bigEndian, uint32_t padding = 0, bool isFloat = false)
{
    PortSampleFormat f;
    f.containerBits = container;
    f.topPadding = padding;
    f.bigEndian = bigEndian ? 1 : 0;
    f.isFloat = isFloat ? 1 : 0;
    return f;
}

Bytes message(int32_t code, uint32_t source, uint32_t magic, int32_t length, int32_t payloadBytes, uint8_t fill = 0x5A)
{
    Bytes p(static_cast<size_t>(32 + payloadBytes), fill);
    p[0] = 0xB8;
    p[1] = 0x3E;
    p[2] = 7;
    p[3] = 9;
    Zsl::writeU32(&p[4], 0);
    Zsl::writeU32(&p[8], static_cast<uint32_t>(length));
    Zsl::writeU32(&p[12], magic);
    Zsl::writeU32(&p[16], 0);
    Zsl::writeU32(&p[20], source);
    Zsl::writeU32(&p[24], static_cast<uint32_t>(code));
    Zsl::writeU32(&p[28], 4);
    return p;
}

// Bits least significant first, one per position, as a peer puts them on the base carrier.
void feedBytes(ZslPacketDecoder& decoder, const Bytes& bytes, int64_t& position)
{
    for (uint8_t b : bytes)
        for (int32_t i = 0; i < 8; ++i)
            decoder.feedBit(((b >> i) & 1) != 0, position++);
}

// Runs the output filter over a channel block by block and the input filter over the same bytes.
void pump(ZykLinkOutputFilter& out, ZykLinkInputFilter& in, Bytes& audio, const PortSampleFormat& f, int64_t start,
          int32_t frames, int32_t block = 64)
{
    const int32_t stride = f.containerBits / 8;
    for (int32_t done = 0; done < frames; done += block) {
        const int32_t n = std::min(block, frames - done);
        uint8_t* p = audio.data() + static_cast<size_t>(done) * static_cast<size_t>(stride);
        (void)out.process(start + done, p, n, &f);
        (void)in.process(start + done, p, n, &f);
    }
}

struct FilterPair {
    FilterPair()
    {
        out = new ZykLinkOutputFilter;
        in = new ZykLinkInputFilter(&collector);
    }
    ~FilterPair()
    {
        out->release();
        in->release();
    }
    Collector collector;
    ZykLinkOutputFilter* out;
    ZykLinkInputFilter* in;
};

// Queues one packet of each kind and answers them as they must arrive.
std::vector<Bytes> queueOneOfEach(ZslPacketSender& sender)
{
    sender.setLinkId(0x42);
    EXPECT_TRUE(sender.queueTiming(0, 123456789u, 0));
    const uint8_t midi[4] = {0x93, 60, 100, 5};
    EXPECT_TRUE(sender.queueMidi(44100, midi, 0, true));
    const uint8_t payload[5] = {1, 2, 3, 4, 250};
    EXPECT_TRUE(sender.queueMessage(259, 0xCAFEF00Du, payload, 5, -3));
    Bytes timing = {0xB8, 0x3E, 0x01, 0x42, 0x15, 0xCD, 0x5B, 0x07};
    Bytes midiPacket = {0xB8, 0x3E, 0x0E, 0x42, 0x44, 0xAC, 0x00, 0x00, 0x93, 60, 100, 5};
    Bytes msg = message(259, 0xCAFEF00Du, Zsl::kMessageMagic, 5, 5);
    msg[3] = 0x42;
    std::memcpy(&msg[32], payload, 5);
    return {timing, midiPacket, msg};
}

// --- the codec over every layout

TEST(LinkCodec, PacketsSurviveEveryIntegerLayoutWithTheirStartPositions)
{
    std::mt19937 random(7);
    for (int32_t c : {16, 24, 32})
        for (bool be : {false, true})
            for (int32_t d : {16, 24, 32})
                for (uint32_t pad : {0u, 8u})
                    for (int32_t x : {0, 3}) {
                        if (d + static_cast<int32_t>(pad) > c)
                            continue;
                        SCOPED_TRACE(testing::Message() << "C" << c << (be ? " BE" : " LE") << " D" << d << " P"
                                                        << pad << " X" << x);
                        const PortSampleFormat f = formatOf(c, be, pad);
                        FilterPair pair;
                        pair.out->setDataBits(d);
                        pair.in->setDataBits(d);
                        ASSERT_TRUE(pair.out->setExtendedBits(x));
                        ASSERT_TRUE(pair.in->setExtendedBits(x));
                        const std::vector<Bytes> expected = queueOneOfEach(pair.out->sender());
                        const int32_t frames = 64 * 20;
                        Bytes audio(static_cast<size_t>(frames * c / 8));
                        for (auto& b : audio)
                            b = static_cast<uint8_t>(random());
                        const Bytes before = audio;
                        const int64_t start = 1'000'000;
                        pump(*pair.out, *pair.in, audio, f, start, frames);
                        ASSERT_EQ(pair.collector.packets.size(), 3u);
                        for (size_t i = 0; i < 3; ++i)
                            EXPECT_EQ(pair.collector.packets[i].bytes, expected[i]) << i;
                        EXPECT_EQ(pair.collector.packets[0].start, start);
                        // Extended MIDI starts at once, three bits a frame: its 16th bit is in frame 5.
                        EXPECT_EQ(pair.collector.packets[1].start, x == 0 ? start + 64 : start + 5 - 15);
                        EXPECT_EQ(pair.collector.packets[2].start, x == 0 ? start + 64 + 96 : start + 64);
                        // Only the carriers changed.
                        int32_t offset = 0;
                        uint8_t mask = 0;
                        ASSERT_TRUE(Zsl::baseCarrier(f, d, offset, mask));
                        Bytes carriers(static_cast<size_t>(c / 8), 0);
                        carriers[static_cast<size_t>(offset)] = mask;
                        if (x > 0) {
                            // Bits 1..3 of the extended field: the lowest byte of it.
                            const size_t low = be ? (c == 32 ? 2u : static_cast<size_t>(c / 8 - 1)) : (c == 32 ? 1u : 0u);
                            carriers[low] = static_cast<uint8_t>(carriers[low] | 0x0E);
                        }
                        for (size_t i = 0; i < audio.size(); ++i)
                            ASSERT_EQ(audio[i] & ~carriers[i % carriers.size()], before[i] & ~carriers[i % carriers.size()])
                                << "byte " << i;
                    }
}

TEST(LinkCodec, FloatBlocksCarryPacketsAndOddFloatBlocksStayUntouched)
{
    {
        FilterPair pair;
        const std::vector<Bytes> expected = queueOneOfEach(pair.out->sender());
        const PortSampleFormat f = formatOf(32, false, 0, true);
        std::vector<float> audio(64 * 20);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = 0.25f * std::sin(static_cast<float>(i) * 0.01f);
        for (int32_t done = 0; done < static_cast<int32_t>(audio.size()); done += 64) {
            (void)pair.out->process(done, audio.data() + done, 64, &f);
            (void)pair.in->process(done, audio.data() + done, 64, &f);
        }
        ASSERT_EQ(pair.collector.packets.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(pair.collector.packets[i].bytes, expected[i]) << i;
    }
    struct Case {
        int32_t container, frames;
    };
    for (const Case& c : {Case{32, 10241}, Case{24, 64}}) {
        FilterPair pair;
        (void)queueOneOfEach(pair.out->sender());
        const PortSampleFormat f = formatOf(c.container, false, 0, true);
        std::vector<float> audio(static_cast<size_t>(c.frames), 0.5f);
        audio[0] = 3.0f;
        const std::vector<float> before = audio;
        (void)pair.out->process(0, audio.data(), c.frames, &f);
        EXPECT_EQ(std::memcmp(audio.data(), before.data(), audio.size() * sizeof(float)), 0) << c.frames;
    }
}

TEST(LinkCodec, FloatsBeyondFullScaleAreClampedBeforeConversion)
{
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {
        {1.0f, 2147483646}, {1.5f, 2147483646}, {1e30f, 2147483646}, {-1.0f, -2147483646},
        {-7.0f, -2147483646}, {0.0f, 0}, {std::nanf(""), 0}, {0.5f, 1073741823},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZslFloat::toInt(c.in), c.out) << c.in;
}

TEST(LinkCodec, PythonReadsThePacketFields)
{
    TempFolder folder;
    ZslPacketSender sender;
    sender.setLinkId(17);
    ASSERT_TRUE(sender.queueTiming(0, 4000000000u, Zsl::kTypeRunning | Zsl::kTypeScaled));
    const uint8_t midi[4] = {0xB1, 7, 127, 15};
    ASSERT_TRUE(sender.queueMidi(0xFFFFFFFFu, midi, 99, false));
    const uint8_t payload[3] = {0xAB, 0xCD, 0xEF};
    ASSERT_TRUE(sender.queueMessage(282, 0x01020304u, payload, 3, -1, 6));
    Bytes all;
    for (const uint8_t* p = sender.nextPacket(0xFFFF, 0); p; p = sender.nextPacket(0xFFFF, 0))
        all.insert(all.end(), p, p + Zsl::packetLength(p));
    const std::string file = folder.file("packets.bin");
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(out);
    ASSERT_EQ(std::fwrite(all.data(), 1, all.size(), out), all.size());
    ASSERT_EQ(std::fclose(out), 0);
    const std::string command = "python3 '" + std::string(WS_TEST_DATA) + "/zslpacket.py' '" + file + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(text, "timing kind=1 running=1 command=0 scaled=1 origin=17 value=4000000000\n"
                    "midi running=0 origin=99 time=4294967295 bytes=b1 07 7f port=15\n"
                    "message origin=17 hops=6 length=3 magic=554e3d01 target=0 source=01020304 code=282 "
                    "word=4 payload=abcdef\n");
}

// --- the decoder

TEST(LinkDecoder, BadMessageHeadersCountAnErrorAndTheSearchGoesOn)
{
    const Bytes good = message(256, 5, Zsl::kMessageMagic, 0, 0);
    struct Case {
        const char* what;
        Bytes bad;
    };
    const Case cases[] = {
        {"magic", message(256, 5, 0x554E3D02, 0, 0)},
        {"length above", message(256, 5, Zsl::kMessageMagic, 16321, 0)},
        {"negative length", message(256, 5, Zsl::kMessageMagic, -1, 0)},
    };
    for (const Case& c : cases) {
        Collector collector;
        ZslPacketDecoder decoder(&collector);
        int64_t at = 0;
        feedBytes(decoder, Bytes(5, 0), at);
        feedBytes(decoder, c.bad, at);
        const int64_t goodStart = at;
        feedBytes(decoder, good, at);
        EXPECT_EQ(decoder.errorCount(), 1) << c.what;
        ASSERT_EQ(collector.packets.size(), 1u) << c.what;
        EXPECT_EQ(collector.packets[0].bytes, good) << c.what;
        EXPECT_EQ(collector.packets[0].start, goodStart) << c.what;
    }
}

TEST(LinkDecoder, EmptyAndLargestPayloadsAreDelivered)
{
    for (int32_t length : {0, 1, Zsl::kMaxPayload}) {
        ScriptedSender script;
        Bytes m = message(284, 5, Zsl::kMessageMagic, length, length);
        for (int32_t i = 0; i < length; ++i)
            m[static_cast<size_t>(32 + i)] = static_cast<uint8_t>(i * 7);
        script.script = {m};
        ZslPacketEncoder encoder(&script);
        Collector collector;
        ZslPacketDecoder decoder(&collector);
        const int64_t bits = (32 + length) * 8;
        for (int64_t i = 0; i < bits; ++i)
            decoder.feedBit(encoder.nextBit(i), i);
        ASSERT_EQ(collector.packets.size(), 1u) << length;
        EXPECT_EQ(collector.packets[0].bytes, m) << length;
        EXPECT_EQ(script.sent, 1);
    }
}

TEST(LinkDecoder, AnIdleChannelHasItsCarrierClearedAndOnePacketGivesOneDelivery)
{
    FilterPair pair;
    const PortSampleFormat f = formatOf(24, false);
    Bytes audio(64 * 3 * 10, 0xFF);
    pump(*pair.out, *pair.in, audio, f, 0, 640);
    for (size_t i = 0; i < audio.size(); i += 3)
        ASSERT_EQ(audio[i], 0xFE) << i; // 24 data bits of 24: the lowest bit of the first byte
    EXPECT_TRUE(pair.collector.packets.empty());
    Bytes zeros(64 * 3 * 10, 0);
    ASSERT_TRUE(pair.out->sender().queueTiming(0, 1, 0));
    pump(*pair.out, *pair.in, zeros, f, 640, 640);
    EXPECT_EQ(pair.collector.packets.size(), 1u);
}

TEST(LinkDecoder, AMinuteOfRandomBitsIsSurvivedAndErrorsAreCounted)
{
    Collector collector;
    auto* in = new ZykLinkInputFilter(&collector);
    ASSERT_TRUE(in->setExtendedBits(8));
    const PortSampleFormat f = formatOf(24, false);
    std::mt19937 random(21);
    Bytes block(static_cast<size_t>(512 * 3));
    const int64_t frames = 48000 * 60;
    for (int64_t at = 0; at < frames; at += 512) {
        for (auto& b : block)
            b = static_cast<uint8_t>(random());
        (void)in->process(at, block.data(), 512, &f);
    }
    EXPECT_GT(in->errorCount(), 0);
    for (const Delivered& d : collector.packets)
        EXPECT_EQ(static_cast<int32_t>(d.bytes.size()), Zsl::packetLength(d.bytes.data()));
    const int32_t errors = in->errorCount();
    in->decayErrors();
    EXPECT_EQ(in->errorCount(), errors - (errors >= 2 ? 2 : 1));
    in->resetErrors();
    EXPECT_EQ(in->errorCount(), 0);
    in->release();
}

// --- the send queues

TEST(LinkSender, ARingHoldsOneFewerThanItsSlots)
{
    ZslPacketSender sender;
    for (int32_t i = 0; i < 63; ++i)
        ASSERT_TRUE(sender.queueTiming(0, static_cast<uint32_t>(i), 0)) << i;
    EXPECT_FALSE(sender.queueTiming(0, 63, 0));
    const uint8_t* first = sender.nextPacket(2, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(Zsl::readU32(first + 4), 0u);
    EXPECT_TRUE(sender.queueTiming(0, 63, 0));
    const uint8_t midi[4] = {0x90, 1, 2, 0};
    for (int32_t i = 0; i < 1023; ++i)
        ASSERT_TRUE(sender.queueMidi(0, midi, 0, false));
    EXPECT_FALSE(sender.queueMidi(0, midi, 0, false));
    for (int32_t i = 0; i < 255; ++i)
        ASSERT_TRUE(sender.queueMessage(256, 1, nullptr, 0, 0));
    EXPECT_FALSE(sender.queueMessage(256, 1, nullptr, 0, 0));
    EXPECT_FALSE(sender.queueMessage(256, 1, nullptr, Zsl::kMaxPayload + 1, 0));
    // A reset drops what was queued before it (when the reader next looks), not what follows.
    sender.reset();
    EXPECT_EQ(sender.nextPacket(0xFFFF, 0), nullptr);
    ASSERT_TRUE(sender.queueMessage(280, 1, nullptr, 0, 0));
    sender.reset();
    ASSERT_TRUE(sender.queueMessage(281, 1, nullptr, 0, 0));
    const uint8_t* after = sender.nextPacket(0xFFFF, 0);
    ASSERT_TRUE(after);
    EXPECT_EQ(Zsl::readU32(after + Zsl::kOffsetCode), 281u);
    EXPECT_EQ(sender.nextPacket(0xFFFF, 0), nullptr);
}

TEST(LinkSender, RunningTimingGainsTheQueueingDelayScaledLikeItsValue)
{
    struct Case {
        uint8_t flags;
        int32_t divisor;
        uint32_t value, out;
    };
    const Case cases[] = {
        {Zsl::kTypeRunning, 1, 5000, 5512},
        {0, 1, 5000, 5000},
        // At 96 kHz the position went out halved; so does the delay.
        {Zsl::kTypeRunning | Zsl::kTypeScaled, 2, 5000, 5256},
        {Zsl::kTypeRunning | Zsl::kTypeScaled, 8, 5000, 5064},
        {Zsl::kTypeRunning, 1, 0xFFFFFF00u, 0x100u}, // wraps
    };
    for (const Case& c : cases) {
        ZslPacketSender sender;
        ASSERT_TRUE(sender.queueTiming(1000, c.value, c.flags, c.divisor));
        const uint8_t* p = sender.nextPacket(2, 1512);
        ASSERT_TRUE(p);
        EXPECT_EQ(Zsl::readU32(p + 4), c.out) << int(c.flags) << "/" << c.divisor;
        EXPECT_EQ(p[2], c.flags | 1);
    }
}

TEST(LinkSender, TimingOvertakesMidiWhichOvertakesMessagesAndTheMaskChoosesTheCarrier)
{
    ZslPacketSender sender;
    const uint8_t midi[4] = {0x80, 1, 2, 0};
    ASSERT_TRUE(sender.queueMessage(256, 1, nullptr, 0, 0));
    ASSERT_TRUE(sender.queueMidi(0, midi, 0, false));
    ASSERT_TRUE(sender.queueTiming(0, 1, 0));
    std::vector<uint8_t> kinds;
    // The base carrier with extended bits on skips MIDI.
    for (const uint8_t* p = sender.nextPacket(0xFFFE, 0); p; p = sender.nextPacket(0xFFFE, 0))
        kinds.push_back(Zsl::kindOf(p));
    EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 7}));
    const uint8_t* m = sender.nextPacket(1, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(Zsl::kindOf(m), 6);
    FilterPair pair;
    EXPECT_EQ(pair.out->baseMask() & 1, 1);
    ASSERT_TRUE(pair.out->setExtendedBits(3));
    EXPECT_EQ(pair.out->baseMask() & 1, 0);
    EXPECT_FALSE(pair.out->setExtendedBits(33));
    ASSERT_TRUE(pair.out->setExtendedBits(0));
    EXPECT_EQ(pair.out->baseMask() & 1, 1);
}

TEST(LinkSender, CarrierAndDataBitRules)
{
    struct Case {
        int32_t c;
        bool be;
        uint32_t pad;
        int32_t setting;
        int32_t d, offset;
        uint8_t mask;
    };
    const Case cases[] = {
        {16, false, 0, -1, 16, 0, 0x01}, {24, false, 0, 0, 24, 0, 0x01}, {32, false, 0, -1, 24, 1, 0x01},
        {32, true, 0, -1, 24, 2, 0x01},  {32, false, 0, 32, 32, 0, 0x01}, {24, false, 0, 20, 20, 0, 0x10},
        {24, true, 0, 20, 20, 2, 0x10},  {32, false, 8, 16, 16, 1, 0x01}, {16, false, 0, 40, 16, 0, 0x01},
    };
    for (const Case& c : cases) {
        const int32_t d = Zsl::effectiveDataBits(c.setting, c.c);
        EXPECT_EQ(d, c.d) << c.c << "/" << c.setting;
        int32_t offset = -1;
        uint8_t mask = 0;
        ASSERT_TRUE(Zsl::baseCarrier(formatOf(c.c, c.be, c.pad), d, offset, mask));
        EXPECT_EQ(offset, c.offset) << c.c << "/" << c.setting;
        EXPECT_EQ(mask, c.mask) << c.c << "/" << c.setting;
    }
    int32_t offset = 0;
    uint8_t mask = 0;
    EXPECT_FALSE(Zsl::baseCarrier(formatOf(24, false, 8), 24, offset, mask));
    EXPECT_FALSE(Zsl::baseCarrier(formatOf(20, false), 16, offset, mask));
    EXPECT_FALSE(Zsl::baseCarrier(formatOf(32, false, 0xFFFFFFFFu), 16, offset, mask));
    EXPECT_EQ(Zsl::rateFactor(48000), 1);
    EXPECT_EQ(Zsl::rateFactor(96000), 2);
    EXPECT_EQ(Zsl::rateFactor(192000), 4);
    EXPECT_EQ(Zsl::rateFactor(384000), 8);
}

} // namespace

} // namespace zyklinkpacket_test
