#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/object/funknown.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportregistry.h"

namespace portregistry {

// 10,000 port look-ups by ID among 2,000 registered ports (100 devices of 10 inputs and 10 outputs)
// against the same look-ups in a std::unordered_map keyed by the ID text. Target: the 10,000 under
// 50 ms.
namespace {

constexpr int kDevices = 100;
constexpr int kPortsPerSide = 10;
constexpr int kLookups = 10000;

struct Studio {
    Studio()
    {
        for (int d = 0; d < kDevices; ++d) {
            const std::string name = "Device " + std::to_string(d);
            auto* device = new PDevice(name.c_str(), name.c_str());
            devices.push_back(Orvantide::IPtr<PDevice>::adopt(device));
            for (int p = 0; p < kPortsPerSide; ++p) {
                const std::string in = "In " + std::to_string(p + 1);
                const std::string out = "Out " + std::to_string(p + 1);
                (void)device->addInput(new PInput(device, in.c_str()), true);
                (void)device->addOutput(new POutput(device, out.c_str()), true);
            }
        }
        PPortRegistry* registry = PPortRegistry::instance();
        for (int32_t i = 0; i < registry->getPortCount(); ++i) {
            FString id;
            if (registry->getPortAt(i)->getFullName(id))
                byID.emplace(id.getText(), registry->getPortAt(i));
        }
        // A fixed, scattered choice of IDs, every one present.
        uint32_t seed = 12345;
        std::vector<std::string> all;
        for (const auto& entry : byID)
            all.push_back(entry.first);
        for (int i = 0; i < kLookups; ++i) {
            seed = seed * 1664525u + 1013904223u;
            queries.push_back(all[(seed >> 8) % all.size()]);
        }
    }

    std::vector<Orvantide::IPtr<PDevice>> devices; // their ports leave the registry with them
    std::unordered_map<std::string, PPort*> byID;
    std::vector<std::string> queries;
};

Studio& studio()
{
    static Studio s_studio;
    return s_studio;
}

void BM_PortLookup_ours(benchmark::State& state)
{
    Studio& s = studio();
    PPortRegistry& registry = *PPortRegistry::instance();
    int64_t found = 0;
    for (auto _ : state)
        for (const std::string& id : s.queries)
            found += registry.findPortByID(id.c_str()) != nullptr;
    if (found != static_cast<int64_t>(state.iterations()) * kLookups)
        state.SkipWithError("a port was not found");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PortLookup_ours)->Unit(benchmark::kMillisecond);

void BM_PortLookup_unordered_map(benchmark::State& state)
{
    Studio& s = studio();
    int64_t found = 0;
    for (auto _ : state)
        for (const std::string& id : s.queries) {
            const auto it = s.byID.find(id);
            found += it != s.byID.end() && it->second != nullptr;
        }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PortLookup_unordered_map)->Unit(benchmark::kMillisecond);

} // namespace

}  // namespace portregistry
