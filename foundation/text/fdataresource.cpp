#include "foundation/text/fdataresource.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ascii.h"

namespace {

// A table without its end marker is the module's fault; the walk stops here all the same.
constexpr int32_t kMaxModuleEntries = 1 << 16;

struct ModuleTables {
    std::mutex lock;
    std::vector<std::pair<const FBuiltinResource*, int32_t>> tables; // table, loaders holding it
};

ModuleTables& moduleTables()
{
    static ModuleTables s_tables;
    return s_tables;
}

} // namespace

FDataResource::FDataResource(const char* name)
{
    if (!name)
        return;
    for (int32_t i = 0; i < kBuiltinResourceCount; ++i) {
        if (platform::asciiCompareIgnoreCase(kBuiltinResources[i].name, name) == 0) {
            m_data = kBuiltinResources[i].data;
            m_size = kBuiltinResources[i].size;
            return;
        }
    }
}

FDataResource::FDataResource(const char* name, const void* module) : FDataResource(module ? nullptr : name)
{
    if (!module || !name)
        return;
    ModuleTables& modules = moduleTables();
    const std::lock_guard<std::mutex> guard(modules.lock);
    const auto known = std::find_if(modules.tables.begin(), modules.tables.end(),
                                    [module](const auto& entry) { return entry.first == module; });
    if (known == modules.tables.end())
        return;
    const FBuiltinResource* table = known->first;
    for (int32_t i = 0; i < kMaxModuleEntries && table[i].name; ++i) {
        if (platform::asciiCompareIgnoreCase(table[i].name, name) == 0) {
            m_data = table[i].data;
            m_size = table[i].data ? table[i].size : 0;
            return;
        }
    }
}

void FDataResource::addModule(const FBuiltinResource* table)
{
    if (!table)
        return;
    ModuleTables& modules = moduleTables();
    const std::lock_guard<std::mutex> guard(modules.lock);
    for (auto& entry : modules.tables)
        if (entry.first == table) {
            ++entry.second;
            return;
        }
    modules.tables.emplace_back(table, 1);
}

void FDataResource::removeModule(const FBuiltinResource* table)
{
    ModuleTables& modules = moduleTables();
    const std::lock_guard<std::mutex> guard(modules.lock);
    for (auto it = modules.tables.begin(); it != modules.tables.end(); ++it)
        if (it->first == table) {
            if (--it->second == 0)
                modules.tables.erase(it);
            return;
        }
}
