#include "foundation/thread/fthread.h"

#include <cstdio>
#include <exception>

namespace Orvantide {

namespace {

void writeFaultToStandardError(const char* threadName, const char* description)
{
    std::fprintf(stderr, "Thread \"%s\": %s\n", threadName ? threadName : "", description ? description : "");
}

std::atomic<ThreadFaultHandler> s_faultHandler{nullptr};

} // namespace

FThread::FThread() = default;

FThread::~FThread()
{
    // Normally the subclass has stopped its thread already; this only keeps the body from
    // outliving the object.
    requestStop();
    if (!m_thread.isCurrent())
        (void)m_thread.join(-1);
}

void FThread::destroyAndDelete()
{
    delete this;
}

bool FThread::setPriority(int32_t level)
{
    if (level < 0 || level > 5)
        return false;
    m_priority.store(level);
    if (!m_thread.isCreated())
        return true;
    if (m_thread.hasEnded())
        return false;
    return platform::setThreadNice(m_thread.id(), platform::niceForLevel(level));
}

const char* FThread::getName() const
{
    return m_name.getText();
}

bool FThread::start(const char* name)
{
    if (m_running.exchange(true))
        return false;
    m_name = name ? name : "";
    if (!m_thread.create(threadMain, this)) {
        m_running.store(false);
        return false;
    }
    // Set up while the thread is held, as its body may depend on its level from the first step.
    const char* shown = getName();
    (void)m_thread.setName(shown && shown[0] ? shown : m_name.getText());
    (void)setPriority(m_priority.load());
    const int32_t processor = m_processor.load();
    if (processor != -1)
        (void)applyProcessor(processor);
    m_thread.resume();
    return true;
}

bool FThread::waitForEnd(int32_t milliseconds)
{
    return m_thread.join(milliseconds);
}

bool FThread::terminate()
{
    requestStop();
    return m_thread.join(-1);
}

bool FThread::setProcessor(int32_t index)
{
    if (index < -1)
        return false;
    m_processor.store(index);
    if (!m_thread.isCreated())
        return true;
    return applyProcessor(index);
}

bool FThread::applyProcessor(int32_t index)
{
    if (m_thread.hasEnded())
        return false;
    return platform::setThreadProcessor(m_thread.id(), index == -1 ? -1 : index % 32);
}

int32_t FThread::setMultimediaClass(bool enable, bool critical)
{
    // Scheduling is changed for the calling thread, so only the body itself may ask.
    if (!m_thread.isCurrent())
        return m_task;
    m_task = setThreadMultimediaClass(enable, critical, m_task);
    (void)applyProcessor(m_processor.load());
    return m_task;
}

void FThread::threadMain(void* self)
{
    auto* thread = static_cast<FThread*>(self);
    int32_t code = -1;
    // Nothing may leave the thread's entry: a fault ends the body, reported, and is not retried.
    try {
        code = thread->run();
        if (code != 0) {
            char description[64];
            std::snprintf(description, sizeof(description), "ended with error %d", code);
            reportThreadFault(thread->getName(), description);
        }
    } catch (const std::exception& exception) {
        reportThreadFault(thread->getName(), exception.what());
    } catch (...) {
        reportThreadFault(thread->getName(), "ended by an unknown exception");
    }
    thread->m_exitCode.store(code);
}

int32_t setThreadMultimediaClass(bool enable, bool critical, int32_t previousTask)
{
    if (previousTask != 0)
        (void)platform::revertCurrentThreadRealtime();
    if (!enable)
        return 0;
    // The system gives no task handles; 1 stands for "real-time scheduling applied".
    return platform::setCurrentThreadRealtime(critical) ? 1 : 0;
}

bool isMultimediaClassAvailable()
{
    return platform::isRealtimeAvailable();
}

void setProcessHighPriority(bool high)
{
    platform::setProcessHighPriority(high);
}

bool setProcessPriorityBoost(bool)
{
    return false;
}

void threadSleep(int32_t milliseconds)
{
    platform::sleepMilliseconds(milliseconds);
}

void setThreadFaultHandler(ThreadFaultHandler handler)
{
    s_faultHandler.store(handler);
}

void reportThreadFault(const char* threadName, const char* description)
{
    const ThreadFaultHandler handler = s_faultHandler.load();
    (handler ? handler : writeFaultToStandardError)(threadName, description);
}

} // namespace Orvantide
