#pragma once

#include <cstdio>
#include <cstdlib>

#include "foundation/object/funknown.h"

// What the tiny test modules share: a log of the calls the loader makes (appended to the file named
// by WS_MODULE_LOG, one word per line, so it outlives the module) and a factory object.
inline void moduleLog(const char* word)
{
    const char* path = std::getenv("WS_MODULE_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", word);
        std::fclose(file);
    }
}

class TestFactory final : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        if (--m_count == 0) {
            moduleLog("released");
            delete this;
            return 0;
        }
        return m_count;
    }

private:
    uint32_t m_count = 1;
};

#define WS_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
