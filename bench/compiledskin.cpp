// Loading the compiled form of the shipped skin against parsing its XML (the anchor) in the same
// run; the compiled form should take at most a quarter of the parse time. Items are skins loaded.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "ui/draw/ucompiledskin.h"
#include "ui/draw/uidescription.h"

namespace compiledskin {

namespace {

const std::string& shippedSkinText()
{
    static const std::string text = [] {
        // The source tree from this file's own path (.../bench/compiledskin.cpp).
        std::string root = __FILE__;
        root = root.substr(0, root.rfind('/'));
        root = root.substr(0, root.rfind('/'));
        std::string bytes;
        if (!platform::readWholeFile(root + "/resources/Skins/skin/skin.xml", bytes, 1 << 20))
            bytes.clear();
        return bytes;
    }();
    return text;
}

const std::string& shippedSkinCompiled()
{
    static const std::string bytes = [] {
        auto description = UIDescription::parseXml(shippedSkinText());
        return description ? ucompiledskin::write(*description, "/skins/skin.xml", "English", 0) : std::string();
    }();
    return bytes;
}

// Loads are timed in batches, and the batch is freed outside the timing: freeing is the same for
// both forms and is not part of loading.
constexpr int kSkinBatch = 16;

void dropSkinBatch(benchmark::State& state, std::vector<Orvantide::IPtr<UIDescription>>& loaded)
{
    state.PauseTiming();
    for (auto& description : loaded)
        description = nullptr;
    state.ResumeTiming();
}

void BM_SkinXmlParse_anchor(benchmark::State& state)
{
    const std::string& text = shippedSkinText();
    if (text.empty()) {
        state.SkipWithError("shipped skin not found");
        return;
    }
    std::vector<Orvantide::IPtr<UIDescription>> loaded(kSkinBatch);
    for (auto _ : state) {
        for (auto& description : loaded)
            description = UIDescription::parseXml(text);
        benchmark::DoNotOptimize(loaded.back().get());
        dropSkinBatch(state, loaded);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkinBatch);
}
BENCHMARK(BM_SkinXmlParse_anchor);

void BM_SkinCompiledLoad(benchmark::State& state)
{
    const std::string& bytes = shippedSkinCompiled();
    if (bytes.empty() || !ucompiledskin::read(bytes.data(), bytes.size(), "/skins/skin.xml", "English", 0, false)) {
        state.SkipWithError("compiled skin not made");
        return;
    }
    std::vector<Orvantide::IPtr<UIDescription>> loaded(kSkinBatch);
    for (auto _ : state) {
        for (auto& description : loaded)
            description = ucompiledskin::read(bytes.data(), bytes.size(), "/skins/skin.xml", "English", 0, false);
        benchmark::DoNotOptimize(loaded.back().get());
        dropSkinBatch(state, loaded);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkinBatch);
}
BENCHMARK(BM_SkinCompiledLoad);

} // namespace

} // namespace compiledskin
