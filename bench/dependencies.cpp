#include <cstdint>

#include <benchmark/benchmark.h>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmobject.h"

namespace dependencies {

// An immediate change notice to one dependent (lock, binary search, copy, call, unlock) against the
// bare virtual call it ends in. Target: at least 10 million notices per second.
namespace {

class Counter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        m_sum += message;
    }
    int64_t m_sum = 0;
};

void BM_Changed_ours(benchmark::State& state)
{
    CmObject object;
    Counter dependent;
    (void)FDependencies::instance()->addDependent(&object, &dependent);
    for (auto _ : state)
        object.changed(1);
    benchmark::DoNotOptimize(dependent.m_sum);
    (void)FDependencies::instance()->removeDependent(&object, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Changed_ours);

// The floor: the dependent's update called through its vtable, nothing else.
void BM_Changed_virtual_call(benchmark::State& state)
{
    CmObject object;
    Counter counter;
    CmObject* dependent = &counter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dependent);
        dependent->update(&object, 1);
    }
    benchmark::DoNotOptimize(counter.m_sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Changed_virtual_call);

// Deferring a notice that is queued already: a walk of the queue, no allocation.
void BM_DeferChanged_merged(benchmark::State& state)
{
    CmObject object;
    Counter dependent;
    FDependencies* manager = FDependencies::instance();
    (void)manager->addDependent(&object, &dependent);
    for (auto _ : state)
        manager->deferChanged(&object, 1);
    manager->deliverDeferredChanges(&object);
    (void)manager->removeDependent(&object, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeferChanged_merged);

} // namespace

}  // namespace dependencies
