#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
    // Adds a preset object to the list of the category under a name (skins hand theirs in this way).
    // The built-in pool keeps only the object; the presets layer keeps the name and the read-only
    // mark. False for an empty category or name, or a null object.
    virtual bool addPreset(const char* category, int32_t kind, const char* name, CmObject* preset, bool readOnly);
    // Drops every list (tests and shutdown).
    virtual void clear();

private:
    std::map<std::pair<std::string, int32_t>, Orvantide::IPtr<CmObject>> m_lists;
    std::vector<Orvantide::IPtr<CmObject>> m_added; // the lists hold plain pointers
};
