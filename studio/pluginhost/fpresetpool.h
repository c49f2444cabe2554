#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/object/cmobject.h"

// The program's preset lists, one per category and kind. The presets layer installs the pool that
// reads the preset folders at start-up; until then (and in tests) the built-in pool answers empty
// lists, made on first request and kept until shutdown. UI thread.
class FPresetPool {
public:
    virtual ~FPresetPool() = default;

    // The installed pool, or the built-in one.
    static FPresetPool& global();
    // Installs the pool global() answers (not taken over; null goes back to the built-in one).
    static void install(FPresetPool* pool);

    // The list of the category (borrowed: the pool keeps it); null for an empty category.
    virtual CmObject* getPresetList(const char* category, int32_t kind, const char* folder = nullptr);
    // Drops every list (tests and shutdown).
    virtual void clear();

private:
    std::map<std::pair<std::string, int32_t>, Orvantide::IPtr<CmObject>> m_lists;
};
