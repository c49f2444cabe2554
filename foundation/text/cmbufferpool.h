#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/thread/flock.h"

// Byte blocks kept for reuse, so that archive writers, file streams and image renderers need not
// allocate large blocks anew each time. Any thread: the pool's lock guards its list; a block handed
// out belongs to its buffer alone.
class CmBufferPool {
public:
    // The pool archives and streams share.
    static CmBufferPool& shared();
    // The pool of image renderers.
    static CmBufferPool& images();

    CmBufferPool() = default;
    CmBufferPool(const CmBufferPool&) = delete;
    CmBufferPool& operator=(const CmBufferPool&) = delete;
    ~CmBufferPool();

    // Gives a buffer without a block the first pooled block of at least `size` bytes; otherwise (or
    // when it has a block) grows its block to at least `size`. Nothing for size 0. False when the
    // block cannot be had.
    bool take(CmBuffer& buffer, uint32_t size);
    // The buffer's block goes into the pool; the buffer is left without one.
    void give(CmBuffer& buffer);
    // Releases pooled blocks from the end until at most `count` remain.
    void trim(int32_t count);
    int32_t count() const;

private:
    mutable FLock m_lock;
    std::vector<Orvantide::IPtr<CmBuffer>> m_pooled;   // guarded by m_lock
};
