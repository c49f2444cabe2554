#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/object/cmobject.h"

// The program's preset lists, one per category and kind. Least form: empty lists made on first
// request and kept until shutdown; the presets work fills them from the preset folders. UI thread.
class FPresetPool {
public:
    static FPresetPool& global();

    // The list of the category (borrowed: the pool keeps it); null for an empty category.
    CmObject* getPresetList(const char* category, int32_t kind, const char* folder = nullptr);
    // Drops every list (tests and shutdown).
    void clear();

private:
    std::map<std::pair<std::string, int32_t>, Orvantide::IPtr<CmObject>> m_lists;
};
