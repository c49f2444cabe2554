#pragma once

#include <cstdint>

// The data files built into the program (the shipped translation document ...), found by name.
// The build turns each file of resources/ that is listed for embedding into bytes of the program;
// the bytes live as long as the program. Any thread may read them.
class FDataResource {
public:
    // The resource of that name, compared ignoring ASCII case ("translation.xml" finds
    // "TRANSLATION.XML"); a missing resource has no data and size 0.
    explicit FDataResource(const char* name);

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
