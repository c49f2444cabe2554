// The preload the engine benchmarks run beside the engine: each track's time buffer is kept a
// second and a half ahead of the played position, as the program's preload thread does.

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "studio/engine/zykprocessroot.h"
#include "studio/mixer/zykaudiochannel.h"

namespace benchpreload {

// Runs until `stop`; call it on a thread of its own.
inline void keepTracksFilled(ZykProcessRoot& root, const std::vector<ZYKAudioChannel*>& tracks,
                             const std::atomic<bool>& stop)
{
    constexpr int64_t kAhead = 65536;
    while (!stop) {
        const int64_t p = root.getSamplePosition();
        bool idle = true;
        for (ZYKAudioChannel* t : tracks) {
            int64_t start = 0, end = 0;
            t->getTimeBuffer().getRange(start, end);
            if (start > p || end < p + kAhead) {
                const int64_t from = (start > p || end < p) ? p : end;
                (void)t->getTimeBuffer().fill(from, from + kAhead);
                idle = false;
            }
        }
        if (idle)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace benchpreload
