// Building and laying out the built-in alert (three-line message, three buttons, check box) on the
// headless display, beside building an empty modal dialog of the same size. Target: at most 5 ms.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "ui/dialog/ualert.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/window/ucontroller.h"

namespace alerts {

namespace {

constexpr const char* kAlertMessage =
    "The project could not be saved to the selected folder.\n"
    "The disk may be full or write-protected.\n"
    "Do you want to choose another folder?";

struct AlertBenchRig {
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display{clock};
    UController controller{display};
};

void BM_AlertBuild(benchmark::State& state)
{
    AlertBenchRig rig;
    int32_t width = 0;
    int32_t height = 0;
    for (auto _ : state) {
        int32_t result = 0;
        uint8_t check = 0;
        auto* alert = new UAlert(&result, kAlertMessage, "Choose Folder", "Retry", "Cancel", &check, 0);
        width = alert->getWidth();
        height = alert->getHeight();
        benchmark::DoNotOptimize(alert->buttons().data());
        alert->releaseReference();
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
}

void BM_AlertBuild_emptyModalDialog(benchmark::State& state)
{
    AlertBenchRig rig;
    // The size the alert above takes.
    platform::Rect frame{150, 150, 0, 0};
    {
        int32_t result = 0;
        uint8_t check = 0;
        auto* alert = new UAlert(&result, kAlertMessage, "Choose Folder", "Retry", "Cancel", &check, 0);
        frame.width = alert->getWidth();
        frame.height = alert->getHeight();
        alert->releaseReference();
    }
    for (auto _ : state) {
        auto* dialog = new UModalDialog(frame, 0x20f2);
        benchmark::DoNotOptimize(dialog->getWidth());
        dialog->releaseReference();
    }
}

} // namespace

BENCHMARK(BM_AlertBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlertBuild_emptyModalDialog)->Unit(benchmark::kMillisecond);

} // namespace alerts
