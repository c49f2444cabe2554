// One hour of MIDI clock at 120 bpm, and one hour of 30 fps timecode, each scheduled by the
// transport's wake-ups on a manual clock into a port standing in for a driver, against computing the same stamps
// (172800 clocks, 432000 quarter frames) in a plain loop.
// Target: under 200 ms for each hour, within 10x of its plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/allocationcount.h"
#include "bench/warmheap.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmarray.h"
#include "platform/clock.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/pportregistry.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "transport/devices/tmclgenerator.h"
#include "transport/devices/tmtcgenerator.h"
#include "transport/devices/zyklinkfilters.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace midisync {

namespace {

constexpr double kHour = 3600.0;
constexpr double kClock = 60.0 / 120.0 / 24.0;
// Coarse ticks: the wake-ups still fire every sixteenth note; the engine walks the hour in slices.
constexpr int64_t kTickNs = 100'000'000;

// Stands in for a driver's output socket: it keeps each message's stamp and first two bytes in
// room reserved beforehand, as a driver writes into its ring, and checks that stamps never go back.
class DriverSink : public PMidiInput {
public:
    explicit DriverSink(PDeviceNode* owner) : PMidiInput(owner, "In", nullptr, 0) { m_log.reserve(500'000); }

    bool sendDirect(PEvent* event) override
    {
        auto* midi = castTo<PMidiEvent>(event);
        if (!midi)
            return false;
        const double stamp = midi->getTime();
        if (!m_log.empty() && stamp >= 0.0 && stamp < m_log.back().stamp)
            ++m_outOfOrder;
        const int32_t status = midi->isSystem() ? midi->getStatus() : (midi->getStatus() | midi->getChannel());
        m_log.push_back({stamp, static_cast<uint8_t>(status), static_cast<uint8_t>(midi->getData1())});
        return true;
    }
    size_t count() const { return m_log.size(); }
    int64_t outOfOrder() const { return m_outOfOrder; }

private:
    struct Entry {
        double stamp;
        uint8_t status, data;
    };
    std::vector<Entry> m_log;
    int64_t m_outOfOrder = 0;
};

// One run's transport on a manual clock with a driver sink behind the generator's send-port list
// (`portsKey`); both hour benchmarks build it outside the timed part.
struct HourRig {
    HourRig(const char* portsKey, int32_t frameFormat) : key(portsKey), clock(1'000'000'000'000)
    {
        engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        if (frameFormat >= 0)
            engine->setFrameRateFormat(static_cast<TTimeDomain::Format>(frameFormat));
        engine->startClock(false);
        receiver = Orvantide::IPtr<PDevice>::adopt(new PDevice("Bench Receiver", "Bench Receiver"));
        capture = new DriverSink(receiver.get());
        (void)receiver->addInput(capture, true);
        CmArray ports;
        (void)ports.add(capture);
        PPortRegistry::instance()->storePortList(ports, "Transport", key);
    }
    // The messages the sink took; the run fails when a stamp went back.
    int64_t finish(benchmark::State& state)
    {
        const auto count = static_cast<int64_t>(capture->count());
        if (capture->outOfOrder() != 0)
            state.SkipWithError("stamps went back");
        PPortRegistry::instance()->storePortList(CmArray(), "Transport", key);
        receiver = {};
        engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
        return count;
    }

    const char* key;
    platform::ManualClock clock;
    Orvantide::IPtr<TGTransport> engine;
    Orvantide::IPtr<PDevice> receiver;
    DriverSink* capture = nullptr;
};

void BM_MidiClockHour_ours(benchmark::State& state)
{
    int64_t clocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HourRig rig("MCLSendPorts", -1);
        auto generator = Orvantide::IPtr<TMCLGenerator>::adopt(new TMCLGenerator(rig.engine.get()));
        (void)generator->activate();
        (void)rig.engine->transportStarted();
        state.ResumeTiming();

        while (rig.engine->getEternalTime() < kHour) {
            rig.clock.advance(kTickNs);
            rig.engine->stepClock();
        }

        state.PauseTiming();
        generator = {};
        clocks = rig.finish(state);
        state.ResumeTiming();
    }
    state.counters["messages"] = static_cast<double>(clocks);
}
BENCHMARK(BM_MidiClockHour_ours)->Unit(benchmark::kMillisecond);

void BM_MidiClockHour_plainLoop(benchmark::State& state)
{
    std::vector<std::pair<double, uint8_t>> stamps;
    for (auto _ : state) {
        stamps.clear();
        const double origin = 1000.2;
        for (int64_t i = 0; i * kClock < kHour; ++i)
            stamps.emplace_back(origin + static_cast<double>(i) * kClock, uint8_t{0xF8});
        benchmark::DoNotOptimize(stamps.data());
    }
    state.counters["messages"] = static_cast<double>(stamps.size());
}
BENCHMARK(BM_MidiClockHour_plainLoop)->Unit(benchmark::kMillisecond);

// The timecode generator's output holds its quarter frames until due: the loop hands them on as a
// driver would, each tick.
void BM_TimecodeHour_ours(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HourRig rig("MTCSendPorts", static_cast<int32_t>(TTimeDomain::kFrames30));
        auto generator = Orvantide::IPtr<TMTCGenerator>::adopt(new TMTCGenerator(rig.engine.get()));
        (void)generator->activate();
        auto* output = castTo<PMidiOutput>(generator->getOutput());
        (void)rig.engine->transportStarted();
        state.ResumeTiming();

        while (rig.engine->getEternalTime() < kHour) {
            rig.clock.advance(kTickNs);
            rig.engine->stepClock();
            if (output)
                (void)output->dispatchDue(rig.engine->getClockTime());
        }

        state.PauseTiming();
        generator = {};
        frames = rig.finish(state);
        state.ResumeTiming();
    }
    state.counters["messages"] = static_cast<double>(frames);
}
BENCHMARK(BM_TimecodeHour_ours)->Unit(benchmark::kMillisecond);

void BM_TimecodeHour_plainLoop(benchmark::State& state)
{
    constexpr double kQuarterFrame = 1.0 / 30.0 / 4.0;
    std::vector<std::pair<double, uint8_t>> stamps;
    for (auto _ : state) {
        stamps.clear();
        const double origin = 1000.2;
        for (int64_t i = 0; static_cast<double>(i) * kQuarterFrame < kHour; ++i)
            stamps.emplace_back(origin + static_cast<double>(i) * kQuarterFrame, static_cast<uint8_t>((i & 7) << 4));
        benchmark::DoNotOptimize(stamps.data());
    }
    state.counters["messages"] = static_cast<double>(stamps.size());
}
BENCHMARK(BM_TimecodeHour_plainLoop)->Unit(benchmark::kMillisecond);

// The computer link's per-block work on the audio thread: encoding and decoding one 64-frame block of
// 32-bit samples with the widest extended carrier, while every packet received is queued again (as
// a ring passes foreign packets on), so the queues never run dry. Target: at most 27 us a block (2%
// of the block at 48 kHz), against copying the block's samples.
class LinkForwarder : public Orvantide::IZslPacketReceiver {
public:
    explicit LinkForwarder(Orvantide::ZslPacketSender& sender) : m_sender(sender) {}
    void packetReceived(const uint8_t* packet, int64_t) override
    {
        ++packets;
        if (Orvantide::Zsl::kindOf(packet) == Orvantide::Zsl::kKindMidi)
            (void)m_sender.queueMidi(Orvantide::Zsl::readU32(packet + 4), packet + 8, packet[3], false);
        else if (Orvantide::Zsl::kindOf(packet) == Orvantide::Zsl::kKindMessage)
            (void)m_sender.queueMessage(static_cast<int32_t>(Orvantide::Zsl::readU32(packet + 24)), 1,
                                        packet + 32, static_cast<int32_t>(Orvantide::Zsl::readU32(packet + 8)), 0);
        else
            (void)m_sender.queueTiming(0, Orvantide::Zsl::readU32(packet + 4), 0);
    }
    int64_t packets = 0;

private:
    Orvantide::ZslPacketSender& m_sender;
};

void BM_LinkBlock_ours(benchmark::State& state)
{
    auto* out = new Orvantide::ZykLinkOutputFilter;
    LinkForwarder forwarder(out->sender());
    auto* in = new Orvantide::ZykLinkInputFilter(&forwarder);
    (void)out->setExtendedBits(31);
    (void)in->setExtendedBits(31);
    const uint8_t midi[4] = {0x90, 60, 100, 0};
    const uint8_t payload[80] = {};
    while (out->sender().queueMidi(0, midi, 0, false)) {
    }
    while (out->sender().queueMessage(257, 1, payload, 80, 0)) {
    }
    while (out->sender().queueTiming(0, 1, 0)) {
    }
    Orvantide::Wexil::PortSampleFormat f;
    f.containerBits = 32;
    std::vector<int32_t> block(64, 12345);
    int64_t position = 0;
    const int64_t before = benchAllocationCount();
    for (auto _ : state) {
        (void)out->process(position, block.data(), 64, &f);
        (void)in->process(position, block.data(), 64, &f);
        position += 64;
        benchmark::DoNotOptimize(block.data());
    }
    const int64_t allocations = benchAllocationCount() - before;
    state.counters["packets"] = static_cast<double>(forwarder.packets);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("allocated on the audio path");
    out->release();
    in->release();
}
BENCHMARK(BM_LinkBlock_ours)->Unit(benchmark::kMicrosecond);

void BM_LinkBlock_memcpy(benchmark::State& state)
{
    std::vector<int32_t> from(64, 12345), to(64);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), 64 * sizeof(int32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LinkBlock_memcpy)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace midisync
