#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmtbtree.h"

namespace classlookup {

// Lookup of class records by name: the class tree and the program-wide dictionary against std::map,
// over as many records as the program registers.
namespace {

constexpr int kRecords = 1500;

struct Fixture {
    std::deque<std::string> names;
    std::deque<CmClassInfo> records;
    std::vector<std::string> queries; // separate copies, so every lookup compares the whole text
    CmTBTree tree;
    std::map<std::string, const CmClassInfo*, std::less<>> map;

    Fixture()
    {
        static const char* prefixes[] = {"Cm", "F", "U", "G", "M", "P", "A", "T", "Zyk", "Sc"};
        static const char* words[] = {"Value", "View", "Track", "Event", "Controller", "Stream",
                                      "Archive", "Device", "Channel", "Editor", "Node", "Port"};
        std::mt19937 random(42);
        for (int i = 0; i < kRecords; ++i) {
            names.push_back(std::string(prefixes[random() % 10]) + words[random() % 12] +
                            words[random() % 12] + std::to_string(i));
            records.emplace_back(names.back().c_str(), CmClassInfo::Unregistered{});
            (void)tree.add(&records.back());
            map.emplace(names.back(), &records.back());
        }
        for (int i = 0; i < kRecords; ++i)
            queries.push_back(names[random() % kRecords]);
        // The dictionary gets the same names as registered records of its own.
        for (int i = 0; i < kRecords; ++i)
            (void)CmClassDictionary::registry().addClass(&records[i]);
    }
};

Fixture& fixture()
{
    static Fixture s_fixture;
    return s_fixture;
}

void BM_ClassLookup_tree(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.tree.findName(f.queries[i].c_str()));
        i = (i + 1) % f.queries.size();
    }
}

void BM_ClassLookup_dictionary(benchmark::State& state)
{
    Fixture& f = fixture();
    const CmClassDictionary& dictionary = CmClassDictionary::registry();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary.findClass(f.queries[i].c_str()));
        i = (i + 1) % f.queries.size();
    }
}

void BM_ClassLookup_std_map(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.map.find(f.queries[i].c_str()));
        i = (i + 1) % f.queries.size();
    }
}

} // namespace

BENCHMARK(BM_ClassLookup_tree)->Name("BM_ClassLookup/ours_tree");
BENCHMARK(BM_ClassLookup_dictionary)->Name("BM_ClassLookup/ours_dictionary");
BENCHMARK(BM_ClassLookup_std_map)->Name("BM_ClassLookup/std_map");

}  // namespace classlookup
