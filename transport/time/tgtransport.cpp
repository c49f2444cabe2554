#include "transport/time/tgtransport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/cminterfaces.h"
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

int64_t microsecondsNow()
{
    return platform::monotonicNanoseconds() / 1000;
}
} // namespace

// --- life

TGTransport::TGTransport()
{
    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    transformer.addDependent(this);
    transformer.setEngine(this);
    auto* cycle = new TCycleTransformer;
    transformer.setDefaultTransformer(cycle);
    transformer.setTransformer(nullptr);
    cycle->release();

    s_instance.store(this, std::memory_order_release);
    m_referenceClock = new TReferenceClock;

    const auto tempo = m_timeMap.getTempoTrack();
    const auto signature = m_timeMap.getSignatureTrack();
    if (CmObject* track = cmObjectOf(tempo.get()))
        track->addDependent(this);
    if (CmObject* track = cmObjectOf(signature.get()))
        track->addDependent(this);
    (void)m_projectDomain.setMusical(tempo.get(), signature.get());
}

TGTransport::~TGTransport()
{
    changed(2);
    stopClock();

    if (CmObject* track = cmObjectOf(m_timeMap.getTempoTrack().get()))
        track->removeDependent(this);
    if (CmObject* track = cmObjectOf(m_timeMap.getSignatureTrack().get()))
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
    (void)m_timeMap.exchangeTempoTrack({});
    (void)m_timeMap.exchangeSignatureTrack({});
    if (m_referenceClock)
        m_referenceClock->release();

    // Every task and wake-up the engine still holds goes with it: their owners lose the handles
    // with the engine.
    m_scheduler.removeAll();
    m_commands.clear();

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

void TGTransport::queueCommandLocked(CommandType type, double argument)
{
    m_commands.push_back({type, argument});
    m_commandCount.fetch_add(1, std::memory_order_acq_rel);
}

void TGTransport::queueCommand(CommandType type, double argument)
{
    FScopedLock lock(&m_commandLock);
    queueCommandLocked(type, argument);
}

void TGTransport::executeNowWhenOffline()
{
    if (getTransportMode() == Mode::kOffline)
        executeCommands();
}

bool TGTransport::transportStarted()
{
    {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(CommandType::kStart);
        m_requestedState.store(EngineState::kRunning, std::memory_order_release);
    }
    executeNowWhenOffline();
    return true;
}

bool TGTransport::transportStopped()
{
    {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(CommandType::kStop);
        m_requestedState.store(EngineState::kStopped, std::memory_order_release);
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
        queueCommandLocked(CommandType::kStop);
        queueCommandLocked(CommandType::kLocate, target);
        m_locatedTarget.store(target, std::memory_order_release);
        m_requestedState.store(EngineState::kLocated, std::memory_order_release);
    }
    executeNowWhenOffline();
    return true;
}

double TGTransport::getPrerollTime()
{
    return getLead();
}

void TGTransport::setTransportMode(Mode mode)
{
    FScopedLock engine(&m_engineLock);
    TTransport::setTransportMode(mode);
    m_scheduler.realignTasks(TTransportScheduler::TaskList::kClock,
                             mode == Mode::kOffline ? getEternalTime() : m_clockTime.load());
}

void TGTransport::startAt(double referenceTime, const TTime& position)
{
    double target = position.getSeconds();
    if (getTransportMode() == Mode::kOffline || !std::isfinite(target) || !std::isfinite(referenceTime))
        return;
    if (target < 0.0) {
        m_startClockTime.store(referenceTime - target, std::memory_order_release);
        target = 0.0;
    } else {
        m_startClockTime.store(referenceTime, std::memory_order_release);
    }
    FScopedLock lock(&m_commandLock);
    queueCommandLocked(CommandType::kStop);
    queueCommandLocked(CommandType::kLocate, target);
    queueCommandLocked(CommandType::kStartWhenLocated);
    m_locatedTarget.store(target, std::memory_order_release);
    m_requestedState.store(EngineState::kRunning, std::memory_order_release);
}

void TGTransport::locateAndResume(const TTime& position)
{
    FScopedLock engine(&m_engineLock);
    const bool resume = getRequestedState() == EngineState::kRunning;
    positionSet(position);
    executeCommands();
    if (resume)
        transportStarted();
}

void TGTransport::relocate(const TTime* position)
{
    // Under the engine lock: a start executed between the reads and writes below would be
    // overwritten, and the stop queued after it dropped.
    FScopedLock engine(&m_engineLock);
    const EngineState requested = getRequestedState();
    if (getEngineState() == EngineState::kLocated) {
        m_engineState.store(EngineState::kStopped, std::memory_order_release);
        m_requestedState.store(EngineState::kStopped, std::memory_order_release);
    }
    if (position)
        positionSet(*position);
    else
        positionSet(seconds(requested == EngineState::kLocated ? getLocatedTarget() : getPositionSeconds()));
}

void TGTransport::requestStartRecording()
{
    clearPrerollingLater();
    queueCommand(CommandType::kStartRecording);
    executeNowWhenOffline();
}

void TGTransport::requestStopRecording()
{
    queueCommand(CommandType::kStopRecording);
    executeNowWhenOffline();
}

void TGTransport::setStopTime(double eternalTime, bool locateAfter)
{
    // The tick reads the pair under the engine lock.
    FScopedLock engine(&m_engineLock);
    if (getTransportMode() == Mode::kOffline) {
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
        CommandType type;
        {
            FScopedLock lock(&m_commandLock);
            if (m_commands.empty())
                break;
            type = m_commands.front().type;
        }
        executeOne(type);
        FScopedLock lock(&m_commandLock);
        if (!m_commands.empty()) {
            m_commands.pop_front();
            m_commandCount.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
    m_executing = false;
}

void TGTransport::executeOne(CommandType type)
{
    switch (type) {
    case CommandType::kStop:
        executeStop();
        break;
    case CommandType::kStart:
        executeStart();
        break;
    case CommandType::kStartWhenLocated:
        executeStartWhenLocated();
        break;
    case CommandType::kLocate:
        executeLocate();
        break;
    case CommandType::kStartRecording:
        (void)startRecording(getEternalTime());
        break;
    case CommandType::kStopRecording:
        (void)stopRecording(getEternalTime());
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
    const EngineState state = getEngineState();
    if (state != EngineState::kWaiting && state != EngineState::kRunning)
        return;
    if (isRecording())
        (void)stopRecording(getEternalTime());
    TTransport::transportStopped();
    m_scheduler.removeOneShotWakeups();
    m_engineState.store(EngineState::kStopped, std::memory_order_release);
    deferChanged(1);
}

void TGTransport::executeStart()
{
    updateLead();
    if (getEngineState() != EngineState::kLocated) {
        // Stop, locate where the engine stands, start: next in line, before commands given after
        // this start, so that a later stop or locate still has the last word.
        FScopedLock lock(&m_commandLock);
        const bool last = m_commands.size() <= 1;
        const Command sequence[] = {{CommandType::kStop, 0.0},
                                    {CommandType::kLocate, getPositionSeconds()},
                                    {CommandType::kStart, 0.0}};
        const auto after = m_commands.empty() ? m_commands.end() : m_commands.begin() + 1;
        m_commands.insert(after, std::begin(sequence), std::end(sequence));
        m_commandCount.fetch_add(3, std::memory_order_acq_rel);
        if (last)
            m_requestedState.store(EngineState::kRunning, std::memory_order_release);
        return;
    }
    const double startClockTime = m_clockTime.load(std::memory_order_acquire) + getLead();
    m_startClockTime.store(startClockTime, std::memory_order_release);
    if (auto clock = referenceClock())
        clock->setReference(startClockTime, getPositionSeconds());
    TTransport::transportStarted();
    m_engineState.store(EngineState::kWaiting, std::memory_order_release);
    deferChanged(1);
}

void TGTransport::executeStartWhenLocated()
{
    if (getEngineState() != EngineState::kLocated)
        return;
    if (auto clock = referenceClock())
        clock->setReference(getStartClockTime(), getLocatedTarget());
    TTransport::transportStarted();
    m_engineState.store(EngineState::kWaiting, std::memory_order_release);
    deferChanged(1);
}

void TGTransport::executeLocate()
{
    double target;
    {
        // Only the last locate of the queue counts; what stands before it goes unexecuted.
        FScopedLock lock(&m_commandLock);
        const auto last = std::find_if(m_commands.rbegin(), m_commands.rend(),
                                       [](const Command& c) { return c.type == CommandType::kLocate; });
        if (last == m_commands.rend())
            return;
        const auto erased = m_commands.rend() - last - 1;
        target = last->argument;
        m_commands.erase(m_commands.begin(), m_commands.begin() + erased);
        m_commandCount.fetch_sub(static_cast<int32_t>(erased), std::memory_order_acq_rel);
    }

    const EngineState state = getEngineState();
    const double position = getPositionSeconds();
    if (state != EngineState::kStopped && (state != EngineState::kLocated || target == position)) {
        const bool cycleWanted = m_cycleOn.load() && position < getRightLocatorSeconds();
        if (m_cycleEngaged.load() == cycleWanted)
            return;
    }

    if (isRecording())
        (void)stopRecording(getEternalTime());
    m_position.store(target, std::memory_order_release);
    m_musicalPosition.store(secondsToTicks(target), std::memory_order_release);
    m_eternalTime.store(target, std::memory_order_release);
    TEternalToProjectTransformer::instance().reset(getTransportMode() != Mode::kPreview);
    m_cycleEngaged.store(isCycleTransformerActive(), std::memory_order_release);

    m_scheduler.realignTasks(TTransportScheduler::TaskList::kTime, target);
    m_scheduler.realignTasks(TTransportScheduler::TaskList::kMusical, getMusicalPosition());
    if (getTransportMode() == Mode::kOffline)
        m_scheduler.realignTasks(TTransportScheduler::TaskList::kClock, target);

    const TTime at = seconds(target);
    TTransport::locatePrepare(at);
    TTransport::positionSet(at);
    TTransport::locateFinished();

    m_scheduler.recomputeNextWakeup(getPositionSeconds());
    m_engineState.store(EngineState::kLocated, std::memory_order_release);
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
    m_clock->setTimer(Orvantide::IPtr<TTimer>::adopt(timer));
    if (runThread)
        (void)m_clock->start();
    takeUpdateStamp();
    m_clockTime.store(m_clock->getSystemTime(), std::memory_order_release);
    m_lead.store(largestListenerPreroll(), std::memory_order_release);
    m_scheduler.realignTasks(TTransportScheduler::TaskList::kClock, m_clockTime.load());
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
    if (getTransportMode() == Mode::kOffline)
        return getEternalTime();
    return m_clockTime.load(std::memory_order_acquire);
}

void TGTransport::takeUpdateStamp()
{
    m_updateStamp.store(microsecondsNow(), std::memory_order_release);
}

void TGTransport::tick()
{
    if (getTransportMode() == Mode::kOffline)
        return;
    FScopedLock engine(&m_engineLock);
    if (!m_clock)
        return;
    const int32_t previousTickThread = m_tickThread.exchange(platform::currentThreadId());

    if (hasPendingCommands())
        executeCommands();
    if (getEngineState() == EngineState::kStopped && m_locateAfterStop.load())
        m_stopTime.store(-1.0, std::memory_order_release);

    takeUpdateStamp();
    const double clockTime = m_clock->getSystemTime();
    m_clockTime.store(clockTime, std::memory_order_release);

    if (getEngineState() == EngineState::kWaiting && clockTime > getStartClockTime()) {
        ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire);
        m_recordAtStart.store(link && link->isRecordAtStart(), std::memory_order_release);
        m_engineState.store(EngineState::kRunning, std::memory_order_release);
        deferChanged(1);
    }

    bool stoppedHere = false;
    if (getEngineState() == EngineState::kRunning) {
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
        m_scheduler.fireTasks(TTransportScheduler::TaskList::kClock, clockTime);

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
                m_scheduler.realignTasks(TTransportScheduler::TaskList::kMusical, getMusicalPosition());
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
            m_scheduler.fireTasks(TTransportScheduler::TaskList::kTime, getEternalTime());
            m_scheduler.fireTasks(TTransportScheduler::TaskList::kMusical, getMusicalPosition());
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
    m_requestedState.store(EngineState::kStopped, std::memory_order_release);
    TTransport::transportStopped();
    m_scheduler.removeOneShotWakeups();
    m_engineState.store(EngineState::kStopped, std::memory_order_release);
    if (m_locateAfterStop.load()) {
        FScopedLock lock(&m_commandLock);
        queueCommandLocked(CommandType::kLocate, stopTime);
        m_stopTime.store(-1.0, std::memory_order_release);
        m_requestedState.store(EngineState::kLocated, std::memory_order_release);
    }
    deferChanged(1);
    return true;
}

void TGTransport::updateMusicalPosition()
{
    if (getEngineState() != EngineState::kRunning && getTransportMode() != Mode::kOffline)
        return;
    if (auto tempo = m_timeMap.getTempoTrack())
        m_musicalPosition.store(tempo->secondsToTicks(getPositionSeconds()), std::memory_order_release);
}

// --- tasks

TTaskHandle TGTransport::addTask(IWakeup* target, int32_t tag, double interval, TTask::Kind kind, bool clockTime)
{
    // A clock task in ticks would belong to no list and never run.
    if (clockTime && kind == TTask::Kind::kTicks)
        return {};
    using List = TTransportScheduler::TaskList;
    if (clockTime)
        return m_scheduler.addTask(List::kClock, target, tag, kind, interval, true, getClockTime());
    if (kind == TTask::Kind::kTicks)
        return m_scheduler.addTask(List::kMusical, target, tag, kind, interval, false, getMusicalPosition());
    return m_scheduler.addTask(List::kTime, target, tag, kind, interval, false, getPositionSeconds());
}

bool TGTransport::removeTask(TTaskHandle task)
{
    return m_scheduler.removeTask(task);
}

void TGTransport::setTaskInterval(TTaskHandle task, double interval)
{
    m_scheduler.setTaskInterval(task, interval);
}

int32_t TGTransport::countTasks() const
{
    return m_scheduler.countTasks();
}

// --- wake-ups

TWakeupHandle TGTransport::addWakeup(IWakeup* target, int32_t tag, double time, bool oneShot)
{
    return m_scheduler.addWakeup(target, tag, time, oneShot, getPositionSeconds());
}

bool TGTransport::removeWakeup(TWakeupHandle wakeup)
{
    return m_scheduler.removeWakeup(wakeup);
}

int32_t TGTransport::countWakeups() const
{
    return m_scheduler.countWakeups();
}

void TGTransport::fireWakeups(bool strictlyLater)
{
    m_scheduler.fireWakeups(strictlyLater, [this] { return getEternalTime(); });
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
    if (getTransportMode() != Mode::kNormal)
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
    {
        // Checked and applied under the engine lock, so two callers cannot both act on one state.
        FScopedLock engine(&m_engineLock);
        if (isRecording() || m_cycleOn.load() == on)
            return;
        if (on)
            TEternalToProjectTransformer::instance().setTransformer(nullptr);
        m_cycleOn.store(on, std::memory_order_release);
        if (getPositionSeconds() < getRightLocatorSeconds())
            cycleRangeChanged(getLeftLocator(), getRightLocator());
    }
    changed(1);
}

bool TGTransport::isCycleOn() const
{
    return m_cycleOn.load() && getTransportMode() != Mode::kOffline;
}

bool TGTransport::isCycleEngaged() const
{
    return m_cycleEngaged.load() && getTransportMode() != Mode::kOffline;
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
    return TEternalToProjectTransformer::instance().isCycleActive();
}

bool TGTransport::isPlayOrderActive() const
{
    auto transformer = TEternalToProjectTransformer::instance().getTransformer();
    CmObject* object = cmObjectOf(transformer.get());
    return object && (object->isA("TPlayOrderTrackEngine") || object->isA("TPlayOrderEngine"));
}

void TGTransport::reapplyPunch(bool in)
{
    std::lock_guard<std::mutex> guard(m_punchLock);
    TWakeupHandle& handle = in ? m_punchInWakeup : m_punchOutWakeup;
    (void)removeWakeup(handle);
    handle = {};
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
    std::lock_guard<std::mutex> guard(m_punchLock);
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
    const auto tempo = m_timeMap.getTempoTrack();
    const auto signature = m_timeMap.getSignatureTrack();
    (void)m_projectDomain.setMusical(tempo.get(), signature.get());
    if (m_displayMusical)
        (void)m_displayDomain.setMusical(tempo.get(), signature.get());
}

template <class Track> void TGTransport::replaceTrack(Orvantide::IPtr<Track> track)
{
    Orvantide::IPtr<Track> previous;
    {
        FScopedLock engine(&m_engineLock);
        if constexpr (std::is_same_v<Track, Orvantide::ITempoTrack>)
            previous = m_timeMap.exchangeTempoTrack(track);
        else
            previous = m_timeMap.exchangeSignatureTrack(track);
        if (CmObject* old = cmObjectOf(previous.get()))
            old->removeDependent(this);
        if (CmObject* object = cmObjectOf(track.get()))
            object->addDependent(this);
        applyTracks();
    }
    // The last reference may go here, or with a conversion still running on another thread.
    previous = {};
    changed(1);
}

void TGTransport::setTempoTrack(Orvantide::ITempoTrack* track)
{
    replaceTrack(track ? Orvantide::IPtr<Orvantide::ITempoTrack>::share(track) : TTimeMap::makeTempoTrack());
}

void TGTransport::setSignatureTrack(Orvantide::ISignatureTrack* track)
{
    replaceTrack(track ? Orvantide::IPtr<Orvantide::ISignatureTrack>::share(track)
                       : TTimeMap::makeSignatureTrack());
}

double TGTransport::getTempoAtTicks(double ticks) const
{
    return m_timeMap.getTempoAtTicks(ticks);
}

double TGTransport::getTempoAt(const TTime& time) const
{
    return m_timeMap.getTempoAtSeconds(time.getSeconds());
}

double TGTransport::secondsToTicks(double seconds) const
{
    return m_timeMap.secondsToTicks(seconds);
}

double TGTransport::musicalToSeconds(double time)
{
    TGTransport* transport = instance();
    if (!transport || transport->getTransportMode() == ITransport::Mode::kOffline)
        return time;
    return transport->ticksToSeconds(time);
}

double TGTransport::ticksToSeconds(double ticks) const
{
    return m_timeMap.ticksToSeconds(ticks);
}

bool TGTransport::getSignatureAt(double ticks, int32_t& numerator, int32_t& denominator) const
{
    return m_timeMap.getSignatureAt(ticks, numerator, denominator);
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

void TGTransport::setDisplayFormat(TTimeDomain::Format format)
{
    {
        FScopedLock engine(&m_engineLock);
        if (format == TTimeDomain::kMusical) {
            if (!m_displayDomain.setMusical(m_timeMap.getTempoTrack().get(), m_timeMap.getSignatureTrack().get()))
                return;
            m_displayMusical = true;
        } else {
            const double rate = format == TTimeDomain::kSamples ? getSampleRate() : 1.0;
            if (!m_displayDomain.setFormat(format, rate))
                return;
            m_displayMusical = false;
        }
    }
    changed(1);
}

void TGTransport::setSampleRate(double rate)
{
    bool samples;
    {
        // The rate and the display domain change together, and the unchanged-rate check with them.
        FScopedLock engine(&m_engineLock);
        if (!m_timeMap.setSampleRate(rate))
            return;
        samples = m_displayDomain.getFormat() == TTimeDomain::kSamples;
        if (samples)
            (void)m_displayDomain.setFormat(TTimeDomain::kSamples, rate);
    }
    if (samples)
        if (ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire))
            link->displayFormatChanged();
    changed(1);
}

void TGTransport::setFrameRateFormat(TTimeDomain::Format format)
{
    if (m_timeMap.setFrameRateFormat(format))
        changed(1);
}

double TGTransport::getFrameRate() const
{
    return m_timeMap.getFrameRate();
}

void TGTransport::setFilmSpeedFactor(double factor)
{
    if (!m_timeMap.setFilmSpeedFactor(factor))
        return;
    setDisplayFormat(m_displayMusical ? TTimeDomain::kMusical : getDisplayDomain().getFormat());
    if (ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire))
        link->displayFormatChanged();
    changed(1);
}

double TGTransport::getPulledSampleRate() const
{
    return m_timeMap.getPulledSampleRate();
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
    if (getTransportMode() == Mode::kOffline)
        return transportSeconds;
    auto clock = referenceClock();
    return clock ? clock->toReference(transportSeconds) : transportSeconds;
}

double TGTransport::toTransport(double referenceSeconds) const
{
    if (getTransportMode() == Mode::kOffline)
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
    m_scheduler.fireTasks(TTransportScheduler::TaskList::kClock, getEternalTime());
}

void TGTransport::resynchronise()
{
    if (getEngineState() != EngineState::kRunning) {
        const EngineState requested = getRequestedState();
        ITransportDeviceLink* link = m_deviceLink.load(std::memory_order_acquire);
        positionSet(seconds(link ? link->getDisplayedTime() : getPositionSeconds()));
        if (requested == EngineState::kRunning)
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
    if (sender != cmObjectOf(m_timeMap.getTempoTrack().get()) &&
        sender != cmObjectOf(m_timeMap.getSignatureTrack().get()))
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
