#pragma once

#include <atomic>
#include <cstdint>

#include "studio/engine/zykprocessrecorder.h"

// A recorder bus shared by several users (recordings of a channel's output): made disabled, enabled
// by the first acquire and disabled again by the last release, which also switch the record tap of
// the channel that feeds it.
//
// Threads: acquire and release on the user-interface thread; the count is atomic and the graph
// changes while the root is suspended.
class ZykProcessBusRecorder : public ZykProcessRecorder {
    CM_DECLARE_CLASS(ZykProcessBusRecorder, ZykProcessRecorder)
public:
    static constexpr int32_t kKind = 20;

    explicit ZykProcessBusRecorder(const char* name = nullptr);

    // Answer the use count after the call.
    virtual int32_t acquire();
    // (Not "release": that name is the reference count's.)
    virtual int32_t releaseUse();
    int32_t getUseCount() const { return m_useCount.load(std::memory_order_acquire); }

private:
    void switchUse(bool on);

    std::atomic<int32_t> m_useCount{0};
};
