#pragma once

#include <cstdint>

#include "foundation/object/attributevariant.h"
#include "foundation/thread/imemoryallocator.h"

// The record that receives a value from the script engine: the variant, then the allocator through
// which the engine's strings are freed.
struct ScriptVariant {
    // A string the engine allocated: freed through the owner.
    static constexpr uint16_t kEngineString = 0x100;

    explicit ScriptVariant(Orvantide::IMemoryAllocator* owner) : owner(owner) {}
    ScriptVariant(const ScriptVariant&) = delete;
    ScriptVariant& operator=(const ScriptVariant&) = delete;
    ~ScriptVariant();

    AttributeVariant value;
    Orvantide::IMemoryAllocator* owner = nullptr;
};
