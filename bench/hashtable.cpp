#include <cstdint>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmhashtable.h"

namespace hashtable {

// Lookup by equality in CmHashTable against std::unordered_set holding the same objects, hashed and
// compared through the same operations of the objects, with one bucket per element in both.
namespace {

class Key : public CmObject {
    CM_DECLARE_CLASS(Key, CmObject)
public:
    explicit Key(int32_t key = 0) : m_key(key) {}

    bool isEqual(const CmObject* other) const override
    {
        return other && other->isClass(kClassName) && static_cast<const Key*>(other)->m_key == m_key;
    }
    int32_t hashCode(int32_t n) const override { return static_cast<int32_t>(hash() % static_cast<uint32_t>(n)); }
    uint32_t hash() const { return static_cast<uint32_t>(m_key) * 2654435761u; }

private:
    int32_t m_key;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Key)

namespace {

struct KeyHash {
    size_t operator()(const CmObject* key) const { return static_cast<const Key*>(key)->hash(); }
};
struct KeyEqual {
    bool operator()(const CmObject* a, const CmObject* b) const { return a->isEqual(b); }
};

struct Fixture {
    std::vector<Orvantide::IPtr<Key>> stored;
    std::vector<Orvantide::IPtr<Key>> queries; // equal objects, not the stored ones
    CmHashTable table;
    std::unordered_set<const CmObject*, KeyHash, KeyEqual> set;

    explicit Fixture(int32_t n) : table(n), set(static_cast<size_t>(n))
    {
        std::mt19937 random(7);
        for (int32_t i = 0; i < n; ++i) {
            stored.push_back(Orvantide::IPtr<Key>::adopt(new Key(i * 3)));
            (void)table.add(stored.back().get());
            set.insert(stored.back().get());
        }
        set.rehash(static_cast<size_t>(n));
        // Three in four queries hit.
        for (int32_t i = 0; i < 4096; ++i) {
            const auto k = static_cast<int32_t>(random() % static_cast<uint32_t>(n)) * 3 + (i % 4 == 3 ? 1 : 0);
            queries.push_back(Orvantide::IPtr<Key>::adopt(new Key(k)));
        }
    }
    ~Fixture() { table.removeAll(); }
};

Fixture& fixture(int32_t n)
{
    static std::unique_ptr<Fixture> s_fixture;
    if (!s_fixture || s_fixture->stored.size() != static_cast<size_t>(n))
        s_fixture = std::make_unique<Fixture>(n);
    return *s_fixture;
}

void BM_HashLookup_ours(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int32_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.table.findEqual(f.queries[i].get()));
        i = (i + 1) % f.queries.size();
    }
}

void BM_HashLookup_std_unordered_set(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int32_t>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.set.find(f.queries[i].get()));
        i = (i + 1) % f.queries.size();
    }
}

} // namespace

BENCHMARK(BM_HashLookup_ours)->Arg(1000)->Arg(100000);
BENCHMARK(BM_HashLookup_std_unordered_set)->Arg(1000)->Arg(100000);

}  // namespace hashtable
