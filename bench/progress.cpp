// One million setProgress calls on an open progress dialog (headless display on the system clock,
// so the pump's steps fall due as in real work), beside one million sets of a plain integer value
// in the same run. Target: within 3x of the plain sets.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "foundation/value/uintvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/uprogressbar.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/window/ucontroller.h"

namespace progress {

namespace {

constexpr int32_t kCalls = 1000000;

struct ProgressBenchRig {
    platform::SystemClock clock;
    platform::HeadlessDisplay display{clock};
    UController controller{display};
};

void BM_ProgressSetProgress(benchmark::State& state)
{
    ProgressBenchRig rig;
    UController::Setup setup;
    setup.displayName = "Progress";
    if (!rig.controller.initWindowSystem(setup)) {
        state.SkipWithError("no window system");
        return;
    }
    auto* dialog = new UProgressDialog("Work", nullptr, UProgressDialog::kShowTime);
    dialog->setMaximum(kCalls);
    dialog->open();
    resetProgressPump();
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; ++i)
            dialog->setProgress(i);
        benchmark::DoNotOptimize(dialog->getProgress());
    }
    const ProgressPumpCounts counts = progressPumpCounts();
    state.counters["fullSteps"] = double(counts.fullSteps);
    state.counters["repaintSteps"] = double(counts.repaintSteps);
    dialog->closeWindow();
}

void BM_ProgressSetProgress_plainIntegerSets(benchmark::State& state)
{
    auto value = Orvantide::IPtr<UIntValue>::adopt(new UIntValue(0, kCalls));
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; ++i)
            value->setValue(i);
        benchmark::DoNotOptimize(value->getValue());
    }
}

} // namespace

BENCHMARK(BM_ProgressSetProgress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressSetProgress_plainIntegerSets)->Unit(benchmark::kMillisecond);

} // namespace progress
