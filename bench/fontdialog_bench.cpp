#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/graphics/ufontdesc.h"
#include "platform/draw.h"
#include "ui/composite/ufontdialog.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/ufonttable.h"

namespace fontdialog {

// A page of 40 font list rows painted a second time (faces already loaded), each row in its own
// face, against the same page with every row in one face. Anchor: a 60 Hz frame, 16.7 ms.
namespace {

constexpr int32_t kRows = 40;
constexpr int32_t kRowHeight = 18;

const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Roman", "Nimbus Sans",
                                 "Nimbus Mono PS", "URW Gothic", "URW Bookman", "C059", "P052", "Z003",
                                 "Standard Symbols PS"};

std::vector<UFontDesc> faces(bool eachOwn)
{
    std::vector<UFontDesc> made;
    for (int32_t i = 0; i < kRows; ++i) {
        const size_t family = eachOwn ? static_cast<size_t>(i) % std::size(kFamilies) : 0;
        made.emplace_back(static_cast<uint16_t>(i + 1), kFamilies[family]);
    }
    return made;
}

void paintPage(benchmark::State& state, bool eachOwn)
{
    UFontTable table(faces(eachOwn));
    UFontListDef def(table);
    platform::Surface surface(200, kRows * kRowHeight);
    UDrawPort port(surface);
    const auto page = [&] {
        for (int32_t row = 0; row < kRows; ++row)
            (void)def.drawCell(port, URect(0, row * kRowHeight, 200, (row + 1) * kRowHeight), 0, row);
    };
    page(); // the first paint loads the faces
    for (auto _ : state)
        page();
}

void BM_FontListPage_eachOwnFace(benchmark::State& state)
{
    paintPage(state, true);
}

void BM_FontListPage_oneFace(benchmark::State& state)
{
    paintPage(state, false);
}

} // namespace

BENCHMARK(BM_FontListPage_eachOwnFace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontListPage_oneFace)->Unit(benchmark::kMillisecond);

} // namespace fontdialog
