#include "studio/engine/zykprocesstimer.h"

#include <thread>

#include "studio/engine/izyksyncclock.h"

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
    for (auto& slot : m_receivers)
        slot.store(nullptr, std::memory_order_release);
    setSyncClock(nullptr);
}

void ZykProcessTimer::waitForBlock() const
{
    // seq_cst pairs with the block's increments: a block that read the old pointer began before
    // this load, so it is odd here and we wait until it has moved on.
    const uint64_t seen = m_blockSequence.load();
    if ((seen & 1) == 0)
        return;
    while (m_blockSequence.load() == seen)
        std::this_thread::yield();
}

int32_t ZykProcessTimer::addClockReceiver(Orvantide::IClockReceiver* receiver)
{
    if (!receiver)
        return -1;
    for (const auto& slot : m_receivers)
        if (slot.load(std::memory_order_acquire) == receiver)
            return -1;
    for (int32_t i = 0; i < kMaxClockReceivers; ++i) {
        Orvantide::IClockReceiver* empty = nullptr;
        if (m_receivers[i].compare_exchange_strong(empty, receiver))
            return i;
    }
    return -1;
}

int32_t ZykProcessTimer::removeClockReceiver(Orvantide::IClockReceiver* receiver)
{
    if (!receiver)
        return -1;
    for (int32_t i = 0; i < kMaxClockReceivers; ++i) {
        Orvantide::IClockReceiver* expected = receiver;
        if (m_receivers[i].compare_exchange_strong(expected, nullptr)) {
            waitForBlock();
            return i;
        }
    }
    return -1;
}

int32_t ZykProcessTimer::countClockReceivers() const
{
    int32_t n = 0;
    for (const auto& slot : m_receivers)
        n += slot.load(std::memory_order_acquire) != nullptr ? 1 : 0;
    return n;
}

void ZykProcessTimer::setSyncClock(Orvantide::ISyncClock* clock)
{
    if (clock)
        clock->addRef();
    Orvantide::ISyncClock* old = m_syncClock.exchange(clock);
    if (old) {
        waitForBlock();
        old->release();
    }
}

void ZykProcessTimer::clockBlock(int64_t blockPosition, int32_t blockSize)
{
    m_blockSequence.fetch_add(1);
    const bool running = isRunning();
    if (running) {
        if (Orvantide::ISyncClock* clock = m_syncClock.load()) {
            if (clock->isResyncPending())
                m_positionValid.store(false, std::memory_order_release);
            int64_t position = 0;
            if (!isPositionValid() && clock->getSyncPosition(blockPosition, &position))
                setRunningPosition(position, true);
        }
    }
    const int64_t transportPosition =
        running && isPositionValid() ? getRunningPosition() : getStartPosition();
    for (auto& slot : m_receivers)
        if (Orvantide::IClockReceiver* receiver = slot.load())
            receiver->onClock(blockPosition, transportPosition, running);
    if (running && isPositionValid())
        m_runningPosition.fetch_add(blockSize, std::memory_order_acq_rel);
    m_blockSequence.fetch_add(1);
}
