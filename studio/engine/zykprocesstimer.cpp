#include "studio/engine/zykprocesstimer.h"

ZykProcessTimer& ZykProcessTimer::getInstance()
{
    static ZykProcessTimer timer;
    return timer;
}

void ZykProcessTimer::setRunning(bool running, int64_t startPosition)
{
    m_startPosition.store(startPosition, std::memory_order_release);
    m_running.store(running, std::memory_order_release);
}

void ZykProcessTimer::setRunningPosition(int64_t position, bool valid)
{
    m_runningPosition.store(position, std::memory_order_release);
    m_positionValid.store(valid, std::memory_order_release);
}

void ZykProcessTimer::reset()
{
    setRunning(false, 0);
    setRunningPosition(0, false);
    setClockSilence(false);
}
