#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/object/cmbtree.h"
#include "foundation/object/cmclassinfo.h"

namespace btree {

// One million random adds, finds and removes in CmBTree against std::multiset holding the same
// objects, both ordered through the objects' own compare.
namespace {

class Key : public CmObject {
    CM_DECLARE_CLASS(Key, CmObject)
public:
    explicit Key(int32_t key = 0) : m_key(key) {}
    int32_t compare(const CmObject* other) const override
    {
        const int32_t k = static_cast<const Key*>(other)->m_key;
        return m_key < k ? -1 : (m_key > k ? 1 : 0);
    }

private:
    int32_t m_key;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Key)

namespace {

struct ByCompare {
    bool operator()(const CmObject* a, const CmObject* b) const { return a->compare(b) < 0; }
};

constexpr int32_t kCount = 1000000;

const std::vector<Orvantide::IPtr<Key>>& keys()
{
    static const std::vector<Orvantide::IPtr<Key>> s_keys = [] {
        std::vector<Orvantide::IPtr<Key>> made;
        made.reserve(kCount);
        std::mt19937 random(11);
        for (int32_t i = 0; i < kCount; ++i)
            made.push_back(Orvantide::IPtr<Key>::adopt(new Key(static_cast<int32_t>(random() % (kCount * 4)))));
        return made;
    }();
    return s_keys;
}

void BM_BTreeAddFindRemove_ours(benchmark::State& state)
{
    const auto& all = keys();
    for (auto _ : state) {
        CmBTree tree(static_cast<int32_t>(state.range(0)));
        for (const auto& key : all)
            (void)tree.add(key.get());
        for (const auto& key : all)
            benchmark::DoNotOptimize(tree.findEqual(key.get()));
        for (const auto& key : all)
            (void)tree.remove(key.get());
        benchmark::DoNotOptimize(tree.count());
    }
}

void BM_BTreeAddFindRemove_std_multiset(benchmark::State& state)
{
    const auto& all = keys();
    for (auto _ : state) {
        std::multiset<const CmObject*, ByCompare> set;
        for (const auto& key : all)
            set.insert(key.get());
        for (const auto& key : all)
            benchmark::DoNotOptimize(set.find(key.get()));
        for (const auto& key : all) {
            const auto found = set.find(key.get());
            if (found != set.end())
                set.erase(found);
        }
        benchmark::DoNotOptimize(set.size());
    }
}

} // namespace

BENCHMARK(BM_BTreeAddFindRemove_ours)->Arg(3)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BTreeAddFindRemove_std_multiset)->Unit(benchmark::kMillisecond);

} // namespace btree
