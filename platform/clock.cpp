#include "platform/clock.h"

#include <time.h>

namespace platform {

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t SystemClock::nanoseconds() const
{
    return monotonicNanoseconds();
}

Clock& systemClock()
{
    static SystemClock s_clock;
    return s_clock;
}

} // namespace platform
