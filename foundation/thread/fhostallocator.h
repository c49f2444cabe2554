#pragma once

#include "foundation/thread/imemoryallocator.h"

// The program-wide memory allocator offered to components through the host class registry. One
// static object that lives until exit: addRef and release count nothing. Any thread; the C heap
// does its own locking.
class FHostAllocator : public Orvantide::IMemoryAllocator {
public:
    static FHostAllocator* instance();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    void* allocate(int64_t size) override;
    void* reallocate(void* block, int64_t size) override;
    void free(void* block) override;
};
