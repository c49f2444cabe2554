// Translating shown texts: the table's lookup against a std::unordered_map holding the same pairs,
// and parsing a translation document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/startup/fapplicationidentity.h"
#include "foundation/text/fbytebuffer.h"
#include "foundation/text/ftranslationparser.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"
#include "platform/settings.h"

#include "warmheap.h"

namespace translation {

namespace {

constexpr int kKeys = 5000;

// A German table loaded as at start-up from a document of kKeys texts, and the same pairs in a map.
struct Fixture {
    Fixture()
    {
        document = "<LanguageTable><language key=\"us\">English</language><language key=\"de\">German</language>"
                   "</LanguageTable>\n<StringTable>\n";
        for (int i = 0; i < kKeys; ++i) {
            keys.push_back("Menu entry number " + std::to_string(i));
            const std::string text = "Menueintrag Nummer " + std::to_string(i);
            document += "<String Key=\"" + keys.back() + "\"><us>=</us><de>" + text + "</de></String>\n";
            anchor.emplace(keys.back(), text);
        }
        document += "</StringTable>\n";

        char pattern[] = "/tmp/ws-bench-XXXXXX";
        const std::string folder = ::mkdtemp(pattern) ? pattern : "/tmp";
        platform::Settings settings(folder + "/settings.conf");
        (void)settings.setText(FApplicationIdentity::settingsKey(), "Language", "de");
        (void)platform::writeFileReplacing(folder + "/translation.xml", document.data(),
                                           static_cast<int64_t>(document.size()));
        table.load(settings, folder);
        (void)platform::removeFile(folder + "/translation.xml");
        (void)platform::removeFile(folder + "/settings.conf");
    }
    std::string document;
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> anchor;
    FTranslationTable table;
};

Fixture& fixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

void BM_Translate_ours(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.table.translate(f.keys[i].c_str()));
        i = (i + 7) % f.keys.size();
    }
}

void BM_Translate_unordered_map(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        // Callers hold C texts, so the anchor pays for making the key as well.
        const auto it = f.anchor.find(f.keys[i].c_str());
        benchmark::DoNotOptimize(it == f.anchor.end() ? nullptr : it->second.c_str());
        i = (i + 7) % f.keys.size();
    }
}

void BM_ParseDocument(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        FByteBuffer report;
        benchmark::DoNotOptimize(
            checkTranslation(f.document.data(), static_cast<uint32_t>(f.document.size()), report));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.document.size()));
}

} // namespace

BENCHMARK(BM_Translate_ours)->Name("BM_Translate/ours");
BENCHMARK(BM_Translate_unordered_map)->Name("BM_Translate/unordered_map");
BENCHMARK(BM_ParseDocument);

}  // namespace translation
