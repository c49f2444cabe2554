// "CanInterpret" of the transport device over the 95 default command names (the answer every menu
// and key stroke asks for), against std::unordered_map<std::string, int> lookups of the same names.
// Target: at least a million answers per second, within 10x of the map.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "transport/devices/transportcommands.h"
#include "transport/devices/transportdevice.h"

namespace transportcommands {

namespace {

std::vector<std::string> rowNames()
{
    std::vector<std::string> names;
    const GCommandManager::DefaultKey* rows = TransportCommands::defaultKeys();
    for (int32_t i = 0; i < TransportCommands::kRowCount; ++i)
        names.emplace_back(rows[i].name);
    return names;
}

void BM_CanInterpret_ours(benchmark::State& state)
{
    auto* device = new TransportDevice(nullptr);
    std::vector<Orvantide::IPtr<GAction>> actions;
    std::vector<FMessage> messages;
    for (const std::string& name : rowNames())
        actions.push_back(Orvantide::IPtr<GAction>::adopt(new GAction("Transport", name.c_str())));
    messages.reserve(actions.size());
    for (auto& action : actions) {
        messages.emplace_back("CanInterpret");
        messages.back().setObjectArg("Action", action.get());
    }
    int64_t handled = 0;
    for (auto _ : state)
        for (FMessage& message : messages)
            handled += TransportCommands::notify(*device, message);
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
    for (FMessage& message : messages)
        message.setObjectArg("Action", nullptr);
    device->release();
}
BENCHMARK(BM_CanInterpret_ours);

void BM_CanInterpret_unordered_map(benchmark::State& state)
{
    const std::vector<std::string> names = rowNames();
    std::unordered_map<std::string, int> table;
    for (size_t i = 0; i < names.size(); ++i)
        table.emplace(names[i], static_cast<int>(i));
    int64_t found = 0;
    for (auto _ : state)
        for (const std::string& name : names)
            found += table.find(name) != table.end() ? 1 : 0;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_CanInterpret_unordered_map);

} // namespace

} // namespace transportcommands
