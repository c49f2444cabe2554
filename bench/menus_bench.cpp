// Opening a 500-item pop-up: building its system menu (each item measured by the scheme, column
// breaks by the work area), laying it out and painting it once, beside measuring the same 500
// titles alone through platform/text. Target: at most 16.7 ms (one frame at 60 Hz).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "ui/menu/umenu.h"
#include "ui/menu/usystemmenu.h"
#include "ui/view/uscheme.h"

namespace menus {

namespace {

constexpr int32_t kItems = 500;

std::vector<std::string> menuBenchTitles()
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < kItems; ++i)
        titles.push_back("Menu item number " + std::to_string(i));
    return titles;
}

void BM_MenuOpen500(benchmark::State& state)
{
    UMenu* menu = new UMenu("Big");
    for (const std::string& title : menuBenchTitles())
        (void)menu->addNewItem(title.c_str(), 1);
    // The screen of a 1080-line monitor less a task bar.
    constexpr int32_t kWorkArea = 1040;
    platform::Surface target(4096, kWorkArea);   // reused: fresh pages would be measured instead
    for (auto _ : state) {
        menu->attach();
        const platform::MenuList& list = menu->getSystemMenu()->list();
        const platform::MenuLayout layout = platform::layoutMenu(list, USystemMenu::painter(), kWorkArea);
        USystemMenu::painter().drawFrame(target, {0, 0, layout.size.width, layout.size.height});
        for (size_t i = 0; i < list.entries.size(); ++i)
            USystemMenu::painter().drawEntry(target, list.entries[i], layout.rects[i], 0);
        benchmark::DoNotOptimize(target.data());
        menu->detach();
    }
    menu->releaseReference();
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

void BM_MenuOpen500_measureTitlesOnly(benchmark::State& state)
{
    const std::vector<std::string> titles = menuBenchTitles();
    UScheme& scheme = UScheme::defaultScheme();
    platform::Font font;
    if (!font.open(scheme.getFont(1).createFont())) {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state) {
        int64_t width = 0;
        for (const std::string& title : titles)
            width += font.measure(title);
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

} // namespace

BENCHMARK(BM_MenuOpen500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuOpen500_measureTitlesOnly)->Unit(benchmark::kMillisecond);

} // namespace menus
