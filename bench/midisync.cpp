// One hour of MIDI clock at 120 bpm, and one hour of 30 fps timecode, each scheduled by the
// transport's wake-ups on a manual clock into a capturing port, against computing the same stamps
// (172800 clocks, 432000 quarter frames) in a plain loop.
// Target: under 200 ms for each hour, within 10x of its plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/warmheap.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmarray.h"
#include "platform/clock.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/pportregistry.h"
#include "transport/devices/tests/midicapture.h"
#include "midi/ports/pmidioutput.h"
#include "transport/devices/tmclgenerator.h"
#include "transport/devices/tmtcgenerator.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

namespace midisync {

namespace {

constexpr double kHour = 3600.0;
constexpr double kClock = 60.0 / 120.0 / 24.0;
// Coarse ticks: the wake-ups still fire every sixteenth note; the engine walks the hour in slices.
constexpr int64_t kTickNs = 100'000'000;

void BM_MidiClockHour_ours(benchmark::State& state)
{
    int64_t clocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::ManualClock clock(1'000'000'000'000);
        auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->startClock(false);
        auto receiver = Orvantide::IPtr<PDevice>::adopt(new PDevice("Bench Receiver", "Bench Receiver"));
        auto* capture = new midicapture::MidiCapturePort("In", receiver.get());
        (void)receiver->addInput(capture, true);
        CmArray ports;
        (void)ports.add(capture);
        PPortRegistry::instance()->storePortList(ports, "Transport", "MCLSendPorts");
        auto generator = Orvantide::IPtr<TMCLGenerator>::adopt(new TMCLGenerator(engine.get()));
        (void)generator->activate();
        (void)engine->transportStarted();
        state.ResumeTiming();

        while (engine->getEternalTime() < kHour) {
            clock.advance(kTickNs);
            engine->stepClock();
        }

        state.PauseTiming();
        clocks = static_cast<int64_t>(capture->events().size());
        generator = {};
        PPortRegistry::instance()->storePortList(CmArray(), "Transport", "MCLSendPorts");
        receiver = {};
        engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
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
        platform::ManualClock clock(1'000'000'000'000);
        auto engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        engine->setTimeSource(&clock);
        engine->setFrameRateFormat(TTimeDomain::kFrames30);
        engine->startClock(false);
        auto receiver = Orvantide::IPtr<PDevice>::adopt(new PDevice("Bench Receiver", "Bench Receiver"));
        auto* capture = new midicapture::MidiCapturePort("In", receiver.get());
        (void)receiver->addInput(capture, true);
        CmArray ports;
        (void)ports.add(capture);
        PPortRegistry::instance()->storePortList(ports, "Transport", "MTCSendPorts");
        auto generator = Orvantide::IPtr<TMTCGenerator>::adopt(new TMTCGenerator(engine.get()));
        (void)generator->activate();
        auto* output = castTo<PMidiOutput>(generator->getOutput());
        (void)engine->transportStarted();
        state.ResumeTiming();

        while (engine->getEternalTime() < kHour) {
            clock.advance(kTickNs);
            engine->stepClock();
            if (output)
                (void)output->dispatchDue(engine->getClockTime());
        }

        state.PauseTiming();
        frames = static_cast<int64_t>(capture->events().size());
        generator = {};
        PPortRegistry::instance()->storePortList(CmArray(), "Transport", "MTCSendPorts");
        receiver = {};
        engine = {};
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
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

} // namespace

} // namespace midisync
