#include "transport/time/ttransportscheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/thread.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttask.h"
#include "transport/time/twakeup.h"

TTransportScheduler::TTransportScheduler()
{
    for (CmIDLinkedList* list : {&m_musicalTasks, &m_timeTasks, &m_clockTasks, &m_wakeups})
        list->setOwnership(CmContainer::kOwned);
}

TTransportScheduler::~TTransportScheduler()
{
    removeAll();
}

void TTransportScheduler::removeAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_musicalTasks.removeAll();
    m_timeTasks.removeAll();
    m_clockTasks.removeAll();
    m_nextWakeup = nullptr;
    m_addedWhileFiring = nullptr;
    m_wakeups.removeAll();
}

CmIDLinkedList& TTransportScheduler::listOf(TaskList list)
{
    switch (list) {
    case TaskList::kMusical:
        return m_musicalTasks;
    case TaskList::kTime:
        return m_timeTasks;
    case TaskList::kClock:
        break;
    }
    return m_clockTasks;
}

void TTransportScheduler::waitForCall(std::unique_lock<std::mutex>& guard, uint64_t id)
{
    const int32_t self = platform::currentThreadId();
    m_callEnded.wait(guard, [&] {
        return std::none_of(m_calls.begin(), m_calls.end(),
                            [&](const Call& c) { return c.id == id && c.thread != self; });
    });
}

void TTransportScheduler::call(std::unique_lock<std::mutex>& guard, const Due& due)
{
    m_calls.push_back({due.id, platform::currentThreadId()});
    guard.unlock();
    due.target->wakeup(due.tag, due.time);
    guard.lock();
    const auto it = std::find_if(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        return c.id == due.id && c.thread == platform::currentThreadId();
    });
    if (it != m_calls.end())
        m_calls.erase(it);
    m_callEnded.notify_all();
}

// --- tasks

TTask* TTransportScheduler::findTask(uint64_t id) const
{
    if (id == 0)
        return nullptr;
    for (const CmIDLinkedList* list : {&m_musicalTasks, &m_timeTasks, &m_clockTasks})
        for (CmIDLink* link = list->getFirst(); link; link = link->getNext())
            if (static_cast<TTask*>(link)->m_id == id)
                return static_cast<TTask*>(link);
    return nullptr;
}

TTaskHandle TTransportScheduler::addTask(TaskList list, IWakeup* target, int32_t tag, TTask::Kind kind, double interval,
                                         bool clockTime, double due)
{
    if (!target || !(interval > 0.0) || !std::isfinite(interval))
        return {};
    auto* task = new TTask(target, tag, kind, interval, clockTime);
    task->m_dueTime = due;
    std::lock_guard<std::mutex> guard(m_lock);
    task->m_id = ++m_lastId;
    (void)listOf(list).appendLink(task);
    return {task->m_id};
}

bool TTransportScheduler::removeTask(TTaskHandle handle)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!findTask(handle.id))
        return false;
    waitForCall(guard, handle.id);
    // Looked up again: another thread may have removed it while this one waited.
    TTask* task = findTask(handle.id);
    if (!task)
        return false;
    for (CmIDLinkedList* list : {&m_musicalTasks, &m_timeTasks, &m_clockTasks})
        if (list->removeLink(task))
            return true;
    return false;
}

void TTransportScheduler::setTaskInterval(TTaskHandle handle, double interval)
{
    std::lock_guard<std::mutex> guard(m_lock);
    TTask* task = findTask(handle.id);
    if (!task)
        return;
    task->m_dueTime = -1.0;
    if (interval > 0.0 && std::isfinite(interval))
        task->m_interval = interval;
}

int32_t TTransportScheduler::countTasks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_musicalTasks.count() + m_timeTasks.count() + m_clockTasks.count();
}

void TTransportScheduler::fireTasks(TaskList which, double value)
{
    // The due ones are taken first and called after, each only while it is still listed: a call may
    // remove or add tasks of any list.
    std::vector<Due> due;
    std::unique_lock<std::mutex> guard(m_lock);
    for (CmIDLink* link = listOf(which).getFirst(); link; link = link->getNext()) {
        auto* task = static_cast<TTask*>(link);
        if (value >= task->m_dueTime) {
            task->m_dueTime = value + task->m_interval;
            due.push_back({task->m_id, task->m_target, task->m_tag, value});
        }
    }
    for (const Due& one : due)
        if (findTask(one.id))
            call(guard, one);
}

void TTransportScheduler::realignTasks(TaskList which, double value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (CmIDLink* link = listOf(which).getFirst(); link; link = link->getNext()) {
        auto* task = static_cast<TTask*>(link);
        double due = value - std::fmod(value, task->m_interval);
        // Before 0 the remainder is negative: the multiple below is the one not after the value.
        if (due > value)
            due -= task->m_interval;
        task->m_dueTime = due;
    }
}

// --- wake-ups

TWakeup* TTransportScheduler::findWakeup(uint64_t id) const
{
    if (id == 0)
        return nullptr;
    for (CmIDLink* link = m_wakeups.getFirst(); link; link = link->getNext())
        if (static_cast<TWakeup*>(link)->m_id == id)
            return static_cast<TWakeup*>(link);
    return nullptr;
}

TWakeupHandle TTransportScheduler::addWakeup(IWakeup* target, int32_t tag, double time, bool oneShot, double position)
{
    if (!target || std::isnan(time))
        return {};
    auto* wakeup = new TWakeup(target, tag, time, oneShot);
    std::lock_guard<std::mutex> guard(m_lock);
    wakeup->m_id = ++m_lastId;
    CmIDLink* later = m_wakeups.getFirst();
    while (later && !(static_cast<TWakeup*>(later)->m_time > time))
        later = later->getNext();
    if (later)
        (void)m_wakeups.insertBefore(later, wakeup);
    else
        (void)m_wakeups.appendLink(wakeup);
    if (m_firingWakeups > 0) {
        // The walk in progress decides the next wake-up when it ends.
        if (!m_addedWhileFiring || time < m_addedWhileFiring->m_time)
            m_addedWhileFiring = wakeup;
    } else {
        recomputeNextWakeupLocked(position);
    }
    return {wakeup->m_id};
}

void TTransportScheduler::eraseWakeup(TWakeup* wakeup)
{
    if (wakeup == m_nextWakeup)
        m_nextWakeup = static_cast<TWakeup*>(wakeup->getNext());
    if (wakeup == m_addedWhileFiring)
        m_addedWhileFiring = nullptr;
    (void)m_wakeups.removeLink(wakeup);
}

bool TTransportScheduler::removeWakeup(TWakeupHandle handle)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (!findWakeup(handle.id))
        return false;
    waitForCall(guard, handle.id);
    TWakeup* wakeup = findWakeup(handle.id);
    if (!wakeup)
        return false;
    eraseWakeup(wakeup);
    return true;
}

int32_t TTransportScheduler::countWakeups() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_wakeups.count();
}

void TTransportScheduler::removeOneShotWakeups()
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (CmIDLink* link = m_wakeups.getFirst(); link;) {
        CmIDLink* next = link->getNext();
        if (static_cast<TWakeup*>(link)->m_oneShot)
            eraseWakeup(static_cast<TWakeup*>(link));
        link = next;
    }
}

void TTransportScheduler::recomputeNextWakeup(double position)
{
    std::lock_guard<std::mutex> guard(m_lock);
    recomputeNextWakeupLocked(position);
}

void TTransportScheduler::recomputeNextWakeupLocked(double position)
{
    CmIDLink* link = m_wakeups.getFirst();
    while (link && static_cast<TWakeup*>(link)->m_time < position)
        link = link->getNext();
    m_nextWakeup = static_cast<TWakeup*>(link);
    m_addedWhileFiring = nullptr;
    ++m_wakeupEpoch;
}

bool TTransportScheduler::nextDueWakeup(bool strictlyLater, double eternalTime, uint32_t epoch, Due& out)
{
    // A locate from within a call has chosen the next wake-up anew.
    if (m_wakeupEpoch != epoch)
        return false;
    TWakeup* wakeup = m_nextWakeup;
    if (!wakeup || (strictlyLater ? !(eternalTime > wakeup->m_time) : !(eternalTime >= wakeup->m_time)))
        return false;
    out = {wakeup->m_id, wakeup->m_target, wakeup->m_tag, wakeup->m_time};
    m_nextWakeup = static_cast<TWakeup*>(wakeup->getNext());
    if (wakeup->m_oneShot)
        eraseWakeup(wakeup);
    return true;
}

void TTransportScheduler::finishWakeupWalk(uint32_t epoch)
{
    if (m_wakeupEpoch == epoch && m_addedWhileFiring &&
        (!m_nextWakeup || m_addedWhileFiring->m_time < m_nextWakeup->m_time))
        m_nextWakeup = m_addedWhileFiring;
    m_addedWhileFiring = nullptr;
    --m_firingWakeups;
}
