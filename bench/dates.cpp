// Calendar conversions of CmDate (day number to fields and back) against std::chrono's civil
// calendar, and CmTime's local hour (zone data through the C library) against localtime_r itself,
// each pair measured in the same run.
#include <chrono>
#include <cstdint>
#include <ctime>

#include <benchmark/benchmark.h>

#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "platform/localtime.h"

namespace dates {

namespace {

constexpr uint32_t kFirst = 2299161; // 1582-10-15
constexpr uint32_t kDays = 3000000;

void BM_DayNumbers_ours(benchmark::State& state)
{
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t n = kFirst; n < kFirst + kDays; n += 7) {
            int32_t d, m, y;
            fromJulianDay(n, d, m, y);
            sum += julianDay(d, m, y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kDays / 7));
}
BENCHMARK(BM_DayNumbers_ours)->Name("BM_DayNumbers/ours");

void BM_DayNumbers_chrono(benchmark::State& state)
{
    using namespace std::chrono;
    constexpr int64_t kUnixDayNumber = 2440588;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t n = kFirst; n < kFirst + kDays; n += 7) {
            const year_month_day ymd{sys_days{days{int64_t(n) - kUnixDayNumber}}};
            sum += uint64_t(sys_days{ymd}.time_since_epoch().count() + kUnixDayNumber);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kDays / 7));
}
BENCHMARK(BM_DayNumbers_chrono)->Name("BM_DayNumbers/chrono");

constexpr int64_t kStep = 86400 * 3 + 3607;
constexpr int kTimes = 10000;

void BM_LocalHour_ours(benchmark::State& state)
{
    platform::setTimeZone("Europe/Berlin");
    const int64_t start = CmTime(CmDate(1, 1, 2000), 0, 0, 0).seconds();
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kTimes; ++i)
            sum += CmTime(start + i * kStep).hour();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTimes);
}
BENCHMARK(BM_LocalHour_ours)->Name("BM_LocalHour/ours");

void BM_LocalHour_localtime(benchmark::State& state)
{
    platform::setTimeZone("Europe/Berlin");
    const time_t start = time_t(CmTime(CmDate(1, 1, 2000), 0, 0, 0).toUnixTime());
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kTimes; ++i) {
            const time_t t = start + time_t(i) * kStep;
            std::tm tm{};
            localtime_r(&t, &tm);
            sum += tm.tm_hour;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTimes);
}
BENCHMARK(BM_LocalHour_localtime)->Name("BM_LocalHour/localtime_r");

} // namespace

}  // namespace dates
