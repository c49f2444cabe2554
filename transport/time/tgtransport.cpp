#include "transport/time/tgtransport.h"

#include <cmath>
#include <cstring>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/thread/fthread.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "transport/time/irecord.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"
#include "transport/time/itransportdevicelink.h"
#include "transport/time/tcycletransformer.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tgtransportclock.h"
#include "transport/time/treferenceclock.h"
#include "transport/time/tsingletempotrack.h"
#include "transport/time/ttask.h"
#include "transport/time/ttimer.h"
#include "transport/time/twakeup.h"

// One queued transport command.
class TCommand : public CmIDLink {
    CM_DECLARE_CLASS(TCommand, CmIDLink)

public:
    TCommand() = default;
    TCommand(int32_t type, double argument) : m_type(type), m_argument(argument) {}
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    int32_t m_type = 0;
    double m_argument = 0.0;
};

CM_REGISTER_CLASS(TCommand, 0)
CM_REGISTER_CLASS(TGTransport, 0)

namespace {
std::atomic<TGTransport*> s_instance{nullptr};

constexpr const char* kClearPrerollingMessage = "ClearPrerolling";
constexpr int32_t kCommandWaitStepMs = 5;
constexpr int64_t kCommandWaitLimitNs = 5'000'000'000;

TTime seconds(double value)
{
    return TTime(gSecondsDomain, value);
}

CmObject* cmObjectOf(Orvantide::FUnknown* unknown)
{
    void* object = nullptr;
    if (unknown && unknown->queryInterface(CmObject::cmObjectIid, &object) == Orvantide::kResultOk)
        return static_cast<CmObject*>(object);
    return nullptr;
}

// A new track of the interface from the host-class registry; the transport's own kind when nobody
// registered one yet.
template <class Interface, class Fallback> Interface* makeTrack()
{
    Interface* track = nullptr;
    if (Orvantide::FUnknown* made = createHostClassObject(Interface::iid)) {
        void* asked = nullptr;
        if (made->queryInterface(Interface::iid, &asked) == Orvantide::kResultOk)
            track = static_cast<Interface*>(asked);
        made->release();
    }
    if (!track)
        track = new Fallback;
    return track;
}

int64_t microsecondsNow()
{
    return platform::monotonicNanoseconds() / 1000;
}
} // namespace

// --- life

TGTransport::TGTransport()
{
    m_wakeups.setOwnership(CmContainer::kOwned);
    m_commands.setOwnership(CmContainer::kOwned);
    m_musicalTasks.setOwnership(CmContainer::kOwned);
    m_timeTasks.setOwnership(CmContainer::kOwned);
    m_clockTasks.setOwnership(CmContainer::kOwned);

    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    transformer.addDependent(this);
    transformer.setEngine(this);
    auto* cycle = new TCycleTransformer;
    transformer.setDefaultTransformer(cycle);
    transformer.setTransformer(nullptr);
    cycle->release();

    s_instance.store(this, std::memory_order_release);
    m_referenceClock = new TReferenceClock;

    m_tempoTrack = makeTrack<Orvantide::ITempoTrack, TSingleTempoTrack>();
    m_signatureTrack = makeTrack<Orvantide::ISignatureTrack, TFixedSignatureTrack>();
    if (CmObject* track = cmObjectOf(m_tempoTrack))
        track->addDependent(this);
    if (CmObject* track = cmObjectOf(m_signatureTrack))
        track->addDependent(this);
    (void)m_projectDomain.setMusical(m_tempoTrack, m_signatureTrack);
}

TGTransport::~TGTransport()
{
    changed(2);
    stopClock();

    if (CmObject* track = cmObjectOf(m_tempoTrack))
        track->removeDependent(this);
    if (CmObject* track = cmObjectOf(m_signatureTrack))
        track->removeDependent(this);

    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    transformer.setDefaultTransformer(nullptr);
    transformer.setTransformer(nullptr);
    if (transformer.getEngine() == this)
        transformer.setEngine(nullptr);
    transformer.removeDependent(this);

    // The tracks go after the domains that reference them.
    m_projectDomain = TTimeDomain();
    m_displayDomain = TTimeDomain();
    if (m_tempoTrack)
        m_tempoTrack->release();
    if (m_signatureTrack)
        m_signatureTrack->release();
    if (m_referenceClock)
        m_referenceClock->release();

    // Every task and wake-up the engine still holds goes with it: their owners lose the handles
    // with the engine.
    m_musicalTasks.removeAll();
    m_timeTasks.removeAll();
    m_clockTasks.removeAll();
    m_wakeups.removeAll();
    m_commands.removeAll();

    if (FMessenger* messenger = FMessenger::instance())
        messenger->removeObject(this);
    if (FDependencies* dependencies = FDependencies::instance()) {
        (void)dependencies->removeDependent(this, nullptr);
        (void)dependencies->removeDependent(nullptr, this);
        dependencies->dropDeferredChanges(this);
    }
    TGTransport* self = this;
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

TGTransport* TGTransport::instance()
{
    return s_instance.load(std::memory_order_acquire);
}

// --- commands

void TGTransport::queueCommandLocked(int32_t type, double argument)
{
    (void)m_commands.appendLink(new TCommand(type, argument));
    m_commandCount.fetch_add(1, std::memory_order_acq_rel);
}

void TGTransport::queueCommand(int32_t type, double argument)
{
    FScopedLock lock(&m_commandLock);
    queueCommandLocked(type, argument);
}

void TGTransport::executeNowWhenOffline()
{
    if (getTransportMode() == kOffline)
        executeCommands();
}

bool TGTransport::transportStarted()
{
    {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(kStartCommand);
        m_requestedState.store(kRunning, std::memory_order_release);
    }
    executeNowWhenOffline();
    return true;
}

bool TGTransport::transportStopped()
{
    {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(kStopCommand);
        m_requestedState.store(kStopped, std::memory_order_release);
    }
    executeNowWhenOffline();
    return true;
}

bool TGTransport::positionSet(const TTime& position)
{
    const double target = position.getSeconds();
    if (!std::isfinite(target))
        return false;
    {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(kStopCommand);
        queueCommandLocked(kLocateCommand, target);
        m_locatedTarget.store(target, std::memory_order_release);
        m_requestedState.store(kLocated, std::memory_order_release);
    }
    executeNowWhenOffline();
    return true;
}

double TGTransport::getPrerollTime()
{
    return getLead();
}

bool TGTransport::setTransportMode(int32_t mode)
{
    FScopedLock engine(&m_engineLock);
    TTransport::setTransportMode(mode);
    realignTasks(m_clockTasks, mode == kOffline ? getEternalTime() : m_clockTime.load());
    return true;
}

void TGTransport::startAt(double referenceTime, const TTime& position)
{
    double target = position.getSeconds();
    if (getTransportMode() == kOffline || !std::isfinite(target) || !std::isfinite(referenceTime))
        return;
    if (target < 0.0) {
        m_startClockTime.store(referenceTime - target, std::memory_order_release);
        target = 0.0;
    } else {
        m_startClockTime.store(referenceTime, std::memory_order_release);
    }
    FScopedLock lock(&m_commandLock);
    queueCommandLocked(kStopCommand);
    queueCommandLocked(kLocateCommand, target);
    queueCommandLocked(kStartWhenLocatedCommand);
    m_locatedTarget.store(target, std::memory_order_release);
    m_requestedState.store(kRunning, std::memory_order_release);
}

void TGTransport::locateAndResume(const TTime& position)
{
    FScopedLock engine(&m_engineLock);
    const bool resume = getRequestedState() == kRunning;
    positionSet(position);
    executeCommands();
    if (resume)
        transportStarted();
}

void TGTransport::relocate(const TTime* position)
{
    const int32_t requested = getRequestedState();
    if (getEngineState() == kLocated) {
        m_engineState.store(kStopped, std::memory_order_release);
        m_requestedState.store(kStopped, std::memory_order_release);
    }
    if (position)
        positionSet(*position);
    else
        positionSet(seconds(requested == kLocated ? getLocatedTarget() : getPositionSeconds()));
}

void TGTransport::requestStartRecording()
{
    clearPrerollingLater();
    queueCommand(kStartRecordingCommand);
    executeNowWhenOffline();
}

void TGTransport::requestStopRecording()
{
    queueCommand(kStopRecordingCommand);
    executeNowWhenOffline();
}

void TGTransport::setStopTime(double eternalTime, bool locateAfter)
{
    if (getTransportMode() == kOffline) {
        m_stopTime.store(-1.0, std::memory_order_release);
        m_locateAfterStop.store(false, std::memory_order_release);
        return;
    }
    m_stopTime.store(eternalTime, std::memory_order_release);
    m_locateAfterStop.store(locateAfter, std::memory_order_release);
}

bool TGTransport::waitForCommands()
{
    if (!hasPendingCommands())
        return true;
    // The thread that executes the queue cannot wait for itself.
    if (m_tickThread.load(std::memory_order_acquire) == platform::currentThreadId())
        return false;
    const int64_t start = platform::monotonicNanoseconds();
    while (hasPendingCommands()) {
        if (platform::monotonicNanoseconds() - start >= kCommandWaitLimitNs)
            return false;
        Orvantide::threadSleep(kCommandWaitStepMs);
    }
    return true;
}

void TGTransport::executeCommands()
{
    FScopedLock engine(&m_engineLock);
    // A command's notification that gives a command (offline) leaves it to this loop.
    if (m_executing)
        return;
    m_executing = true;
    for (;;) {
        int32_t type;
        double argument;
        {
            FScopedLock lock(&m_commandLock);
            auto* head = static_cast<TCommand*>(m_commands.getFirst());
            if (!head)
                break;
            type = head->m_type;
            argument = head->m_argument;
        }
        executeOne(type, argument);
        FScopedLock lock(&m_commandLock);
        if (CmIDLink* head = m_commands.getFirst()) {
            (void)m_commands.removeLink(head);
            m_commandCount.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
    m_executing = false;
}

void TGTransport::executeOne(int32_t type, double argument)
{
    (void)argument;
    switch (type) {
    case kStopCommand:
        executeStop();
        break;
    case kStartCommand:
        executeStart();
        break;
    case kStartWhenLocatedCommand:
        executeStartWhenLocated();
        break;
    case kLocateCommand:
        executeLocate();
        break;
    case kStartRecordingCommand:
        (void)startRecording(getEternalTime());
        break;
    case kStopRecordingCommand:
        (void)stopRecording(getEternalTime());
        break;
    default:
        break;
    }
}

void TGTransport::updateLead()
{
    // The engine lock is held, so a listener may take it again while the listener lock is held.
    const double preroll = largestListenerPreroll() + 0.1;
    m_lead.store(preroll > kMinLead ? preroll : kMinLead, std::memory_order_release);
}

void TGTransport::executeStop()
{
    updateLead();
    const int32_t state = getEngineState();
    if (state != kWaiting && state != kRunning)
        return;
    if (isRecording())
        (void)stopRecording(getEternalTime());
    TTransport::transportStopped();
    removeOneShotWakeups();
    m_engineState.store(kStopped, std::memory_order_release);
    deferChanged(1);
}

void TGTransport::executeStart()
{
    updateLead();
    if (getEngineState() != kLocated) {
        // Stop, locate where the engine stands, start: next in line, before commands given after
        // this start, so that a later stop or locate still has the last word.
        FScopedLock lock(&m_commandLock);
        CmIDLink* head = m_commands.getFirst();
        const bool last = !head || !head->getNext();
        CmIDLink* after = head;
        for (auto* command :
             {new TCommand(kStopCommand, 0.0), new TCommand(kLocateCommand, getPositionSeconds()),
              new TCommand(kStartCommand, 0.0)}) {
            if (after)
                (void)m_commands.insertAfter(after, command);
            else
                (void)m_commands.appendLink(command);
            m_commandCount.fetch_add(1, std::memory_order_acq_rel);
            after = command;
        }
        if (last)
            m_requestedState.store(kRunning, std::memory_order_release);
        return;
    }
    const double startClockTime = m_clockTime.load(std::memory_order_acquire) + getLead();
    m_startClockTime.store(startClockTime, std::memory_order_release);
    if (auto clock = referenceClock())
        clock->setReference(startClockTime, getPositionSeconds());
    TTransport::transportStarted();
    m_engineState.store(kWaiting, std::memory_order_release);
    deferChanged(1);
}

void TGTransport::executeStartWhenLocated()
{
    if (getEngineState() != kLocated)
        return;
    if (auto clock = referenceClock())
        clock->setReference(getStartClockTime(), getLocatedTarget());
    TTransport::transportStarted();
    m_engineState.store(kWaiting, std::memory_order_release);
    deferChanged(1);
}

void TGTransport::executeLocate()
{
    double target;
    {
        // Only the last locate of the queue counts; what stands before it goes unexecuted.
        FScopedLock lock(&m_commandLock);
        TCommand* last = nullptr;
        for (CmIDLink* link = m_commands.getFirst(); link; link = link->getNext())
            if (static_cast<TCommand*>(link)->m_type == kLocateCommand)
                last = static_cast<TCommand*>(link);
        if (!last)
            return;
        while (m_commands.getFirst() != last) {
            (void)m_commands.removeLink(m_commands.getFirst());
            m_commandCount.fetch_sub(1, std::memory_order_acq_rel);
        }
        target = last->m_argument;
    }

    const int32_t state = getEngineState();
    const double position = getPositionSeconds();
    if (state != kStopped && (state != kLocated || target == position)) {
        const bool cycleWanted = m_cycleOn.load() && position < getRightLocatorSeconds();
        if (m_cycleEngaged.load() == cycleWanted)
            return;
    }

    if (isRecording())
        (void)stopRecording(getEternalTime());
    m_position.store(target, std::memory_order_release);
    m_musicalPosition.store(secondsToTicks(target), std::memory_order_release);
    m_eternalTime.store(target, std::memory_order_release);
    TEternalToProjectTransformer::instance().reset(getTransportMode() != kPreview);
    m_cycleEngaged.store(isCycleTransformerActive(), std::memory_order_release);

    realignTasks(m_timeTasks, target);
    realignTasks(m_musicalTasks, getMusicalPosition());
    if (getTransportMode() == kOffline)
        realignTasks(m_clockTasks, target);

    const TTime at = seconds(target);
    TTransport::locatePrepare(at);
    TTransport::positionSet(at);
    TTransport::locateFinished();

    recomputeNextWakeup();
    m_engineState.store(kLocated, std::memory_order_release);
    deferChanged(1);
}

// --- the clock

void TGTransport::setTimeSource(const platform::Clock* source)
{
    FScopedLock engine(&m_engineLock);
    m_timeSource = source;
    if (m_clock && m_clock->getTimer())
        m_clock->getTimer()->setTimeSource(source);
}

void TGTransport::startClock(bool runThread)
{
    FScopedLock engine(&m_engineLock);
    if (m_clock)
        return;
    m_eternalTime.store(0.0);
    m_position.store(0.0);
    m_musicalPosition.store(0.0);
    m_clock = new TGTransportClock(this, kClockPeriod);
    auto* timer = new TTimer(m_clock, kClockPeriod);
    timer->setTimeSource(m_timeSource);
    timer->stampSystemTime();
    m_clock->setTimer(timer, true);
    if (runThread)
        (void)m_clock->start();
    takeUpdateStamp();
    m_clockTime.store(m_clock->getSystemTime(), std::memory_order_release);
    m_lead.store(largestListenerPreroll(), std::memory_order_release);
    realignTasks(m_clockTasks, m_clockTime.load());
}

void TGTransport::stopClock()
{
    TGTransportClock* clock;
    {
        FScopedLock engine(&m_engineLock);
        clock = m_clock;
        if (!clock)
            return;
        // A tick cannot join its own thread.
        if (m_tickThread.load(std::memory_order_acquire) == platform::currentThreadId())
            return;
        m_clock = nullptr;
    }
    // Outside the engine lock: the thread may be waiting for it in a tick.
    (void)clock->stop();
    clock->releaseReference();
}

bool TGTransport::isClockStarted() const
{
    FScopedLock engine(const_cast<FLock*>(&m_engineLock));
    return m_clock != nullptr;
}

void TGTransport::stepClock()
{
    FScopedLock engine(&m_engineLock);
    if (!m_clock || !m_clock->getTimer())
        return;
    m_clock->getTimer()->stampSystemTime();
    m_clock->tick();
}

double TGTransport::getClockTime() const
{
    if (getTransportMode() == kOffline)
        return getEternalTime();
    return m_clockTime.load(std::memory_order_acquire);
}

void TGTransport::takeUpdateStamp()
{
    m_updateStamp.store(microsecondsNow(), std::memory_order_release);
}

void TGTransport::tick()
{
    if (getTransportMode() == kOffline)
        return;
    FScopedLock engine(&m_engineLock);
    if (!m_clock)
        return;
    const int32_t previousTickThread = m_tickThread.exchange(platform::currentThreadId());

    if (hasPendingCommands())
        executeCommands();
    if (getEngineState() == kStopped && m_locateAfterStop.load())
        m_stopTime.store(-1.0, std::memory_order_release);

    takeUpdateStamp();
    const double clockTime = m_clock->getSystemTime();
    m_clockTime.store(clockTime, std::memory_order_release);

    if (getEngineState() == kWaiting && clockTime > getStartClockTime()) {
        ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire);
        m_recordAtStart.store(link && link->isRecordAtStart(), std::memory_order_release);
        m_engineState.store(kRunning, std::memory_order_release);
        deferChanged(1);
    }

    bool stoppedHere = false;
    if (getEngineState() == kRunning) {
        double transportTime = clockTime;
        if (auto clock = referenceClock())
            transportTime = clock->toTransport(clockTime);
        // Recording begins with the first running tick only.
        if (m_recordAtStart.exchange(false))
            (void)startRecording(getEternalTime());
        stoppedHere = !runSlices(getEternalTime(), transportTime, false);
        if (!stoppedHere)
            fireWakeups(false);
    }
    if (!stoppedHere)
        fireTasks(m_clockTasks, clockTime);

    m_tickThread.store(previousTickThread, std::memory_order_release);
}

bool TGTransport::runSlices(double from, double to, bool offline)
{
    TProjectSliceArray slices;
    if (!TEternalToProjectTransformer::instance().computeSlices(from, to, gSecondsDomain, slices))
        return true;
    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    for (int32_t i = 0; i < slices.count(); ++i) {
        const TProjectSlice slice = slices.at(i);
        if ((slice.flags & TProjectSlice::kStartsWithJump) && slice.projectStart != getPositionSeconds()) {
            m_position.store(slice.projectStart, std::memory_order_release);
            updateMusicalPosition();
            if (!offline) {
                if (isSkipEngaged() && isRecording())
                    (void)stopRecording(getRightLocatorSeconds());
                realignTasks(m_musicalTasks, getMusicalPosition());
                TTransport::positionJumped();
                if (i == 0)
                    transformer.entryFinished();
            }
        }
        const double eternalEnd = slice.projectEnd + slice.offset;
        while (eternalEnd > getEternalTime()) {
            const double left = eternalEnd - getEternalTime();
            if (left <= kMaxStep) {
                // The last step lands on the slice's end exactly, so steps never add up to a drift.
                m_position.store(slice.projectEnd, std::memory_order_release);
                m_eternalTime.store(eternalEnd, std::memory_order_release);
            } else {
                m_position.store(getPositionSeconds() + kMaxStep, std::memory_order_release);
                m_eternalTime.store(getEternalTime() + kMaxStep, std::memory_order_release);
            }
            takeUpdateStamp();
            if (!offline && stopCheck())
                return false;
            updateMusicalPosition();
            fireTasks(m_timeTasks, getEternalTime());
            fireTasks(m_musicalTasks, getMusicalPosition());
            if (offline)
                fireWakeups(true);
        }
        if (!offline && (slice.flags & TProjectSlice::kEndsAtWrap))
            transformer.entryFinished();
    }
    return true;
}

bool TGTransport::stopCheck()
{
    const double stopTime = getStopTime();
    if (!(stopTime > 0.0) || !(getEternalTime() > stopTime))
        return false;
    if (isRecording())
        (void)stopRecording(isPunchOut() ? m_punchOutPosition.load() : stopTime);
    m_requestedState.store(kStopped, std::memory_order_release);
    TTransport::transportStopped();
    removeOneShotWakeups();
    m_engineState.store(kStopped, std::memory_order_release);
    if (m_locateAfterStop.load()) {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(kLocateCommand, stopTime);
        m_stopTime.store(-1.0, std::memory_order_release);
        m_requestedState.store(kLocated, std::memory_order_release);
    }
    deferChanged(1);
    return true;
}

void TGTransport::updateMusicalPosition()
{
    if (getEngineState() != kRunning && getTransportMode() != kOffline)
        return;
    if (m_tempoTrack)
        m_musicalPosition.store(m_tempoTrack->secondsToTicks(getPositionSeconds()),
                                std::memory_order_release);
}

// --- tasks

TTask* TGTransport::addTask(IWakeup* target, int32_t tag, double interval, int32_t kind, bool clockTime)
{
    // A clock task in ticks would belong to no list and never run.
    if (!target || !(interval > 0.0) || !std::isfinite(interval) || (clockTime && kind == TTask::kTicks))
        return nullptr;
    FScopedLock engine(&m_engineLock);
    auto* task = new TTask(target, tag, kind, interval, clockTime);
    if (clockTime) {
        task->m_dueTime = getClockTime();
        (void)m_clockTasks.appendLink(task);
    } else if (kind == TTask::kTicks) {
        task->m_dueTime = getMusicalPosition();
        (void)m_musicalTasks.appendLink(task);
    } else {
        task->m_dueTime = getPositionSeconds();
        (void)m_timeTasks.appendLink(task);
    }
    return task;
}

bool TGTransport::removeTask(TTask* task)
{
    if (!task)
        return false;
    // Under the engine lock, so that no tick is walking the lists meanwhile.
    FScopedLock engine(&m_engineLock);
    // Found by address alone, so that a stale handle answers false.
    CmIDLinkedList* list = nullptr;
    for (CmIDLinkedList* candidate : {&m_musicalTasks, &m_timeTasks, &m_clockTasks})
        for (CmIDLink* link = candidate->getFirst(); link && !list; link = link->getNext())
            if (link == task)
                list = candidate;
    if (!list || task->m_removed)
        return false;
    if (m_firingTasks > 0) {
        // Called from a task's own call: the walk still stands on it; deleted when it is over.
        task->m_removed = true;
        m_tasksRemovedWhileFiring = true;
        return true;
    }
    return list->removeLink(task);
}

void TGTransport::setTaskInterval(TTask* task, double interval)
{
    if (!task)
        return;
    FScopedLock engine(&m_engineLock);
    task->m_dueTime = -1.0;
    if (interval > 0.0 && std::isfinite(interval))
        task->m_interval = interval;
}

int32_t TGTransport::countTasks() const
{
    FScopedLock engine(const_cast<FLock*>(&m_engineLock));
    int32_t count = 0;
    for (const CmIDLinkedList* list : {&m_musicalTasks, &m_timeTasks, &m_clockTasks})
        for (CmIDLink* link = list->getFirst(); link; link = link->getNext())
            count += static_cast<TTask*>(link)->m_removed ? 0 : 1;
    return count;
}

void TGTransport::fireTasks(CmIDLinkedList& list, double value)
{
    ++m_firingTasks;
    for (CmIDLink* link = list.getFirst(); link;) {
        auto* task = static_cast<TTask*>(link);
        if (!task->m_removed && value >= task->m_dueTime) {
            task->m_dueTime = value + task->m_interval;
            task->m_target->wakeup(task->m_tag, value);
        }
        // Read after the call: the call may have added tasks behind this one.
        link = link->getNext();
    }
    if (--m_firingTasks == 0 && m_tasksRemovedWhileFiring)
        purgeRemovedTasks();
}

void TGTransport::purgeRemovedTasks()
{
    m_tasksRemovedWhileFiring = false;
    for (CmIDLinkedList* list : {&m_musicalTasks, &m_timeTasks, &m_clockTasks}) {
        for (CmIDLink* link = list->getFirst(); link;) {
            CmIDLink* next = link->getNext();
            if (static_cast<TTask*>(link)->m_removed)
                (void)list->removeLink(link);
            link = next;
        }
    }
}

void TGTransport::realignTasks(CmIDLinkedList& list, double value)
{
    for (CmIDLink* link = list.getFirst(); link; link = link->getNext()) {
        auto* task = static_cast<TTask*>(link);
        double due = value - std::fmod(value, task->m_interval);
        // Before 0 the remainder is negative: the multiple below is the one not after the value.
        if (due > value)
            due -= task->m_interval;
        task->m_dueTime = due;
    }
}

// --- wake-ups

TWakeup* TGTransport::addWakeup(IWakeup* target, int32_t tag, double time, bool oneShot)
{
    if (!target || std::isnan(time))
        return nullptr;
    FScopedLock lock(&m_wakeupLock);
    auto* wakeup = new TWakeup(target, tag, time, oneShot);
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
        recomputeNextWakeup();
    }
    return wakeup;
}

bool TGTransport::removeWakeup(TWakeup* wakeup)
{
    FScopedLock lock(&m_wakeupLock);
    // Found by address alone: the handle of a one-shot wake-up that has fired is stale.
    CmIDLink* link = m_wakeups.getFirst();
    while (link && link != wakeup)
        link = link->getNext();
    if (!link || wakeup->m_removed)
        return false;
    if (m_firingWakeups > 0) {
        wakeup->m_removed = true;
        m_wakeupsRemovedWhileFiring = true;
        return true;
    }
    eraseWakeup(wakeup);
    return true;
}

void TGTransport::eraseWakeup(TWakeup* wakeup)
{
    if (wakeup == m_nextWakeup)
        m_nextWakeup = static_cast<TWakeup*>(wakeup->getNext());
    if (wakeup == m_addedWhileFiring)
        m_addedWhileFiring = nullptr;
    if (wakeup == m_punchInWakeup)
        m_punchInWakeup = nullptr;
    if (wakeup == m_punchOutWakeup)
        m_punchOutWakeup = nullptr;
    (void)m_wakeups.removeLink(wakeup);
}

void TGTransport::purgeRemovedWakeups()
{
    m_wakeupsRemovedWhileFiring = false;
    for (CmIDLink* link = m_wakeups.getFirst(); link;) {
        CmIDLink* next = link->getNext();
        if (static_cast<TWakeup*>(link)->m_removed)
            eraseWakeup(static_cast<TWakeup*>(link));
        link = next;
    }
}

int32_t TGTransport::countWakeups() const
{
    FScopedLock lock(const_cast<FLock*>(&m_wakeupLock));
    int32_t count = 0;
    for (CmIDLink* link = m_wakeups.getFirst(); link; link = link->getNext())
        count += static_cast<TWakeup*>(link)->m_removed ? 0 : 1;
    return count;
}

void TGTransport::removeOneShotWakeups()
{
    FScopedLock lock(&m_wakeupLock);
    for (CmIDLink* link = m_wakeups.getFirst(); link;) {
        CmIDLink* next = link->getNext();
        auto* wakeup = static_cast<TWakeup*>(link);
        if (wakeup->m_oneShot) {
            if (m_firingWakeups > 0) {
                wakeup->m_removed = true;
                m_wakeupsRemovedWhileFiring = true;
            } else {
                eraseWakeup(wakeup);
            }
        }
        link = next;
    }
}

void TGTransport::recomputeNextWakeup()
{
    FScopedLock lock(&m_wakeupLock);
    const double position = getPositionSeconds();
    CmIDLink* link = m_wakeups.getFirst();
    while (link && (static_cast<TWakeup*>(link)->m_removed || static_cast<TWakeup*>(link)->m_time < position))
        link = link->getNext();
    m_nextWakeup = static_cast<TWakeup*>(link);
    m_addedWhileFiring = nullptr;
    ++m_wakeupEpoch;
}

void TGTransport::fireWakeups(bool strictlyLater)
{
    FScopedLock lock(&m_wakeupLock);
    ++m_firingWakeups;
    const uint32_t epoch = m_wakeupEpoch;
    TWakeup* wakeup = m_nextWakeup;
    for (;;) {
        while (wakeup && wakeup->m_removed)
            wakeup = static_cast<TWakeup*>(wakeup->getNext());
        if (!wakeup)
            break;
        const double eternal = getEternalTime();
        if (strictlyLater ? !(eternal > wakeup->m_time) : !(eternal >= wakeup->m_time))
            break;
        wakeup->m_target->wakeup(wakeup->m_tag, wakeup->m_time);
        // A locate from within the call has chosen the next wake-up anew.
        if (m_wakeupEpoch != epoch) {
            wakeup = nullptr;
            break;
        }
        if (wakeup->m_oneShot) {
            wakeup->m_removed = true;
            m_wakeupsRemovedWhileFiring = true;
        }
        wakeup = static_cast<TWakeup*>(wakeup->getNext());
    }
    if (m_wakeupEpoch == epoch) {
        m_nextWakeup = wakeup;
        if (m_addedWhileFiring && !m_addedWhileFiring->m_removed &&
            (!wakeup || m_addedWhileFiring->m_time < wakeup->m_time))
            m_nextWakeup = m_addedWhileFiring;
        m_addedWhileFiring = nullptr;
    }
    if (--m_firingWakeups == 0 && m_wakeupsRemovedWhileFiring)
        purgeRemovedWakeups();
}

void TGTransport::addRecordListener(IRecord* listener)
{
    if (!listener)
        return;
    FScopedLock lock(&m_recordLock);
    (void)m_recordListeners.append(listener);
}

void TGTransport::removeRecordListener(IRecord* listener)
{
    FScopedLock lock(&m_recordLock);
    (void)m_recordListeners.remove(listener);
}

// --- recording

void TGTransport::clearPrerollingLater()
{
    if (!m_deviceLink.load(std::memory_order_acquire))
        return;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage(kClearPrerollingMessage), true);
}

bool TGTransport::startRecording(double time)
{
    if (getTransportMode() != kNormal)
        return false;
    clearPrerollingLater();
    {
        FScopedLock lock(&m_recordLock);
        m_recording.store(true, std::memory_order_release);
        for (int32_t i = 0; i < m_recordListeners.count(); ++i)
            m_recordListeners.at(i)->startRecording(time);
    }
    deferChanged(1);
    return true;
}

bool TGTransport::stopRecording(double time)
{
    if (!isRecording() && !isPreRecording())
        return false;
    m_recording.store(false, std::memory_order_release);
    m_preRecording.store(false, std::memory_order_release);
    {
        FScopedLock lock(&m_recordLock);
        for (int32_t i = 0; i < m_recordListeners.count(); ++i)
            m_recordListeners.at(i)->stopRecording(time);
    }
    deferChanged(1);
    return true;
}

void TGTransport::wakeup(int32_t tag, double time)
{
    if (tag == kPunchInTag)
        (void)startRecording(time);
    else if (tag == kPunchOutTag && !isCycleEngaged())
        (void)stopRecording(time); // in cycle recording the punch-out point does not end the take
}

int32_t TGTransport::notify(FMessage& message)
{
    if (message.hasName(kClearPrerollingMessage)) {
        if (ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire))
            link->clearPrerolling();
        return 1;
    }
    if (message.hasName("PreRecording"))
        m_preRecording.store(true, std::memory_order_release);
    return TTransport::notify(message);
}

// --- locators, cycle and punch

bool TGTransport::cycleRangeChanged(const TTime& left, const TTime& right)
{
    const double leftSeconds = left.getSeconds();
    const double rightSeconds = right.getSeconds();
    if (!std::isfinite(leftSeconds) || !std::isfinite(rightSeconds))
        return false;
    FScopedLock engine(&m_engineLock);
    setLocatorsFromSeconds(leftSeconds, rightSeconds);
    return true;
}

void TGTransport::setLocatorsFromSeconds(double left, double right)
{
    m_rightLocator.store(right, std::memory_order_release);
    m_leftLocator.store(left, std::memory_order_release);
    TEternalToProjectTransformer::instance().reset(false);
    m_cycleEngaged.store(isCycleTransformerActive(), std::memory_order_release);
    m_musicalLeft = secondsToTicks(left);
    m_musicalRight = secondsToTicks(right);
    TTransport::cycleRangeChanged(seconds(left), seconds(right));
}

void TGTransport::setCycle(bool on)
{
    if (isRecording() || m_cycleOn.load() == on)
        return;
    if (on)
        TEternalToProjectTransformer::instance().setTransformer(nullptr);
    m_cycleOn.store(on, std::memory_order_release);
    if (getPositionSeconds() < getRightLocatorSeconds())
        cycleRangeChanged(getLeftLocator(), getRightLocator());
    changed(1);
}

bool TGTransport::isCycleOn() const
{
    return m_cycleOn.load() && getTransportMode() != kOffline;
}

bool TGTransport::isCycleEngaged() const
{
    return m_cycleEngaged.load() && getTransportMode() != kOffline;
}

bool TGTransport::isSkipEngaged() const
{
    return isCycleEngaged() && getLeftLocatorSeconds() > getRightLocatorSeconds();
}

double TGTransport::getCycleLength() const
{
    return getRightLocatorSeconds() - getLeftLocatorSeconds();
}

bool TGTransport::isCycleTransformerActive() const
{
    auto transformer = TEternalToProjectTransformer::instance().getTransformer();
    auto* cycle = castTo<TCycleTransformer>(cmObjectOf(transformer.get()));
    return cycle && cycle->getMode() != TCycleTransformer::kOff;
}

bool TGTransport::isPlayOrderActive() const
{
    auto transformer = TEternalToProjectTransformer::instance().getTransformer();
    CmObject* object = cmObjectOf(transformer.get());
    return object && (object->isA("TPlayOrderTrackEngine") || object->isA("TPlayOrderEngine"));
}

void TGTransport::reapplyPunch(bool in)
{
    FScopedLock lock(&m_wakeupLock);
    TWakeup*& handle = in ? m_punchInWakeup : m_punchOutWakeup;
    if (handle)
        (void)removeWakeup(handle);
    handle = nullptr;
    if (in ? m_punchIn.load() : m_punchOut.load())
        handle = addWakeup(this, in ? kPunchInTag : kPunchOutTag,
                           in ? m_punchInPosition.load() : m_punchOutPosition.load(), false);
}

void TGTransport::setPunchIn(bool on)
{
    m_punchIn.store(on, std::memory_order_release);
    reapplyPunch(true);
}

void TGTransport::setPunchOut(bool on)
{
    m_punchOut.store(on, std::memory_order_release);
    reapplyPunch(false);
}

void TGTransport::setPunchInPosition(const TTime& position)
{
    m_punchInPosition.store(position.getSeconds(), std::memory_order_release);
    reapplyPunch(true);
}

void TGTransport::setPunchOutPosition(const TTime& position)
{
    m_punchOutPosition.store(position.getSeconds(), std::memory_order_release);
    reapplyPunch(false);
}

void TGTransport::setRecordStart(const TTime& position)
{
    FScopedLock lock(&m_wakeupLock);
    if (m_punchInWakeup)
        (void)removeWakeup(m_punchInWakeup);
    m_recordStartPosition = position.getSeconds();
    m_punchInWakeup = addWakeup(this, kPunchInTag, m_recordStartPosition, true);
}

bool TGTransport::isPunchIn() const
{
    return m_punchIn.load();
}

bool TGTransport::isPunchOut() const
{
    return m_punchOut.load();
}

TTime TGTransport::getPunchInPosition() const
{
    return seconds(m_punchInPosition.load());
}

TTime TGTransport::getPunchOutPosition() const
{
    return seconds(m_punchOutPosition.load());
}

TTime TGTransport::getLeftLocator() const
{
    return seconds(getLeftLocatorSeconds());
}

TTime TGTransport::getRightLocator() const
{
    return seconds(getRightLocatorSeconds());
}

// --- tracks, domains and formats

void TGTransport::applyTracks()
{
    FScopedLock engine(&m_engineLock);
    (void)m_projectDomain.setMusical(m_tempoTrack, m_signatureTrack);
    if (m_displayMusical)
        (void)m_displayDomain.setMusical(m_tempoTrack, m_signatureTrack);
}

void TGTransport::setTempoTrack(Orvantide::ITempoTrack* track)
{
    {
        FScopedLock engine(&m_engineLock);
        if (CmObject* old = cmObjectOf(m_tempoTrack))
            old->removeDependent(this);
        Orvantide::ITempoTrack* previous = m_tempoTrack;
        if (track)
            track->addRef();
        else
            track = makeTrack<Orvantide::ITempoTrack, TSingleTempoTrack>();
        m_tempoTrack = track;
        if (CmObject* object = cmObjectOf(m_tempoTrack))
            object->addDependent(this);
        applyTracks();
        if (previous)
            previous->release();
    }
    changed(1);
}

void TGTransport::setSignatureTrack(Orvantide::ISignatureTrack* track)
{
    {
        FScopedLock engine(&m_engineLock);
        if (CmObject* old = cmObjectOf(m_signatureTrack))
            old->removeDependent(this);
        Orvantide::ISignatureTrack* previous = m_signatureTrack;
        if (track)
            track->addRef();
        else
            track = makeTrack<Orvantide::ISignatureTrack, TFixedSignatureTrack>();
        m_signatureTrack = track;
        if (CmObject* object = cmObjectOf(m_signatureTrack))
            object->addDependent(this);
        applyTracks();
        if (previous)
            previous->release();
    }
    changed(1);
}

double TGTransport::getTempoAtTicks(double ticks) const
{
    return m_tempoTrack ? m_tempoTrack->getTempoAtTicks(ticks) : 0.0;
}

double TGTransport::getTempoAt(const TTime& time) const
{
    return m_tempoTrack ? m_tempoTrack->getTempoAtSeconds(time.getSeconds()) : 0.0;
}

double TGTransport::secondsToTicks(double seconds) const
{
    return m_tempoTrack ? m_tempoTrack->secondsToTicks(seconds) : 0.0;
}

double TGTransport::musicalToSeconds(double time)
{
    TGTransport* transport = instance();
    if (!transport || transport->getTransportMode() == ITransport::kOffline)
        return time;
    return transport->ticksToSeconds(time);
}

double TGTransport::ticksToSeconds(double ticks) const
{
    return m_tempoTrack ? m_tempoTrack->ticksToSeconds(ticks) : 0.0;
}

bool TGTransport::getSignatureAt(double ticks, int32_t& numerator, int32_t& denominator) const
{
    Orvantide::BarPosition bar;
    if (!m_signatureTrack || !m_signatureTrack->getBarPosition(ticks, &bar))
        return false;
    numerator = bar.numerator;
    denominator = bar.denominator;
    return true;
}

TTimeDomain TGTransport::getDisplayDomain() const
{
    FScopedLock engine(const_cast<FLock*>(&m_engineLock));
    return m_displayDomain;
}

TTimeDomain TGTransport::getProjectDomain() const
{
    FScopedLock engine(const_cast<FLock*>(&m_engineLock));
    return m_projectDomain;
}

void TGTransport::setDisplayFormat(int32_t format)
{
    {
        FScopedLock engine(&m_engineLock);
        if (format == TTimeDomain::kMusical) {
            if (!m_displayDomain.setMusical(m_tempoTrack, m_signatureTrack))
                return;
            m_displayMusical = true;
        } else {
            const double rate = format == TTimeDomain::kSamples ? m_sampleRate : 1.0;
            if (!m_displayDomain.setFormat(format, rate))
                return;
            m_displayMusical = false;
        }
    }
    changed(1);
}

void TGTransport::setSampleRate(double rate)
{
    if (rate == m_sampleRate || !(rate > 0.0) || !std::isfinite(rate))
        return;
    bool samples;
    {
        FScopedLock engine(&m_engineLock);
        m_sampleRate = rate;
        samples = m_displayDomain.getFormat() == TTimeDomain::kSamples;
        if (samples)
            (void)m_displayDomain.setFormat(TTimeDomain::kSamples, rate);
    }
    if (samples)
        if (ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire))
            link->displayFormatChanged();
    changed(1);
}

void TGTransport::setFrameRateFormat(int32_t format)
{
    if (format < 0 || format >= TTimeDomain::kFormatCount)
        return;
    m_frameRateFormat = format;
    changed(1);
}

double TGTransport::getFrameRate() const
{
    return TTimeDomain::framesPerSecond(m_frameRateFormat);
}

void TGTransport::setFilmSpeedFactor(double factor)
{
    if (factor == gFilmSpeedFactor || !(factor > 0.0) || !std::isfinite(factor))
        return;
    gFilmSpeedFactor = factor;
    setDisplayFormat(m_displayMusical ? TTimeDomain::kMusical : getDisplayDomain().getFormat());
    if (ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire))
        link->displayFormatChanged();
    changed(1);
}

double TGTransport::getPulledSampleRate() const
{
    return m_sampleRate / gFilmSpeedFactor;
}

void TGTransport::setDeviceLink(ITransportDeviceLink* link)
{
    m_deviceLink.store(link, std::memory_order_release);
}

// --- time mapping

Orvantide::IPtr<Orvantide::IRefClock> TGTransport::referenceClock() const
{
    FScopedLock lock(&m_referenceLock);
    return Orvantide::IPtr<Orvantide::IRefClock>::share(m_referenceClock);
}

void TGTransport::setReferenceClock(Orvantide::IRefClock* clock)
{
    FScopedLock engine(&m_engineLock);
    Orvantide::IRefClock* previous;
    {
        FScopedLock lock(&m_referenceLock);
        previous = m_referenceClock;
        if (clock)
            clock->addRef();
        else
            clock = new TReferenceClock;
        m_referenceClock = clock;
    }
    if (previous)
        previous->release();
}

double TGTransport::toReference(double transportSeconds) const
{
    if (getTransportMode() == kOffline)
        return transportSeconds;
    auto clock = referenceClock();
    return clock ? clock->toReference(transportSeconds) : transportSeconds;
}

double TGTransport::toTransport(double referenceSeconds) const
{
    if (getTransportMode() == kOffline)
        return referenceSeconds;
    auto clock = referenceClock();
    return clock ? clock->toTransport(referenceSeconds) : referenceSeconds;
}

double TGTransport::toReferenceTime(const TTime& time) const
{
    return toReference(time.getSeconds());
}

double TGTransport::referenceToProject(double referenceSeconds) const
{
    return eternalToProject(toTransport(referenceSeconds));
}

double TGTransport::eternalToProject(double eternalSeconds) const
{
    return TEternalToProjectTransformer::instance().eternalToProject(eternalSeconds, gSecondsDomain);
}

TTime TGTransport::getPosition() const
{
    return seconds(getPositionSeconds());
}

void TGTransport::getTransformerState(ITransformerEngine::State& state)
{
    state.eternalTime = getEternalTime();
    state.position = getPositionSeconds();
    state.leftLocator = getLeftLocatorSeconds();
    state.rightLocator = getRightLocatorSeconds();
    state.cycleOn = isCycleOn();
}

// --- offline, resynchronisation, dependencies

void TGTransport::advanceTo(double eternalTime)
{
    FScopedLock engine(&m_engineLock);
    if (getEternalTime() < eternalTime)
        (void)runSlices(getEternalTime(), eternalTime, true);
    fireTasks(m_clockTasks, getEternalTime());
}

void TGTransport::resynchronise()
{
    if (getEngineState() != kRunning) {
        const int32_t requested = getRequestedState();
        ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire);
        positionSet(seconds(link ? link->getDisplayedTime() : getPositionSeconds()));
        if (requested == kRunning)
            transportStarted();
        return;
    }
    double locateTo;
    double resumeAt;
    double referenceTime;
    {
        FScopedLock engine(&m_engineLock);
        const double e0 = getEternalTime();
        const double lead = getLead();
        TProjectSliceArray slices;
        if (TEternalToProjectTransformer::instance().computeSlices(e0, e0 + lead, gSecondsDomain, slices) &&
            slices.count() > 0) {
            const TProjectSlice& last = slices.at(slices.count() - 1);
            locateTo = last.projectStart;
            // Where playback stands one lead later, across a wrap as well.
            resumeAt = last.projectEnd;
        } else {
            locateTo = getPositionSeconds();
            resumeAt = locateTo + lead;
        }
        referenceTime = toReference(e0) + lead;
    }
    positionSet(seconds(locateTo));
    startAt(referenceTime, seconds(resumeAt));
}

void TGTransport::update(CmObject* sender, int32_t message)
{
    if (message != 1 || !sender || !m_displayMusical)
        return;
    if (sender != cmObjectOf(m_tempoTrack) && sender != cmObjectOf(m_signatureTrack))
        return;
    double left;
    double right;
    {
        FScopedLock engine(&m_engineLock);
        left = ticksToSeconds(m_musicalLeft);
        right = ticksToSeconds(m_musicalRight);
        setLocatorsFromSeconds(left, right);
    }
    setPunchInPosition(seconds(left));
    setPunchOutPosition(seconds(right));
    changed(1);
}
