#pragma once

#include <cstdint>

struct FBuiltinResource;

// The data files built into the program (the shipped translation document ...), found by name.
// The build turns each file of resources/ that is listed for embedding into bytes of the program;
// the bytes live as long as the program.
//
// A module carries its own files the same way: it exports "GetModuleResources", answering a table of
// FBuiltinResource ended by an entry with a null name, and the table's address is the module's
// handle for its resources. The module loader adds the table while the module is loaded; a handle
// of no loaded module finds nothing, so a stale or foreign handle is never read.
//
// Any thread may look resources up; a module's bytes stay valid while the module is loaded.
class FDataResource {
public:
    // The resource of that name, compared ignoring ASCII case ("translation.xml" finds
    // "TRANSLATION.XML"); a missing resource has no data and size 0.
    explicit FDataResource(const char* name);
    // The same among the resources of a module (its handle); null stands for the program.
    FDataResource(const char* name, const void* module);

    // Called by the module loader: a loaded module's table, and the same table before it unloads.
    // Counted, for a library that several loaders hold.
    static void addModule(const FBuiltinResource* table);
    static void removeModule(const FBuiltinResource* table);

    bool exists() const { return m_data != nullptr; }
    const uint8_t* getData() const { return m_data; }
    uint32_t getSize() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

// The table the build generates.
struct FBuiltinResource {
    const char* name;
    const uint8_t* data;
    uint32_t size;
};
extern const FBuiltinResource kBuiltinResources[];
extern const int32_t kBuiltinResourceCount;
