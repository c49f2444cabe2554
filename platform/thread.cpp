#include "platform/thread.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/sync.h"

namespace platform {

struct Thread::State {
    ThreadEntry entry = nullptr;
    void* context = nullptr;
    pthread_t handle{};
    std::atomic<int32_t> id{0};
    std::atomic<bool> created{false};
    std::atomic<bool> joined{false};
    Event started{true};
    Event resumed{true};
    Event ended{true};
    Mutex joinLock;
};

namespace {

void* threadMain(void* argument)
{
    auto* state = static_cast<Thread::State*>(argument);
    state->id.store(static_cast<int32_t>(gettid()), std::memory_order_release);
    state->started.set();
    (void)state->resumed.wait(-1);
    state->entry(state->context);
    state->ended.set();
    return nullptr;
}

} // namespace

Thread::Thread() : m_state(std::make_unique<State>()) {}

Thread::~Thread()
{
    if (!m_state->created.load() || m_state->joined.load())
        return;
    if (isCurrent()) {
        // A thread that destroys its own object cannot join itself; it ends on its own.
        pthread_detach(m_state->handle);
        return;
    }
    resume();
    (void)join(-1);
}

bool Thread::create(ThreadEntry entry, void* context)
{
    if (!entry || m_state->created.load())
        return false;
    m_state->entry = entry;
    m_state->context = context;
    if (pthread_create(&m_state->handle, nullptr, threadMain, m_state.get()) != 0)
        return false;
    m_state->created.store(true);
    (void)m_state->started.wait(-1);
    return true;
}

void Thread::resume()
{
    if (m_state->created.load())
        m_state->resumed.set();
}

bool Thread::join(int32_t timeoutMs)
{
    if (!m_state->created.load())
        return true;
    if (isCurrent())
        return false;
    if (!m_state->ended.wait(timeoutMs))
        return false;
    m_state->joinLock.lock();
    if (!m_state->joined.load()) {
        pthread_join(m_state->handle, nullptr);
        m_state->joined.store(true);
    }
    m_state->joinLock.unlock();
    return true;
}

bool Thread::setName(const char* name)
{
    if (!m_state->created.load() || !name)
        return false;
    char cut[16] = {};
    std::strncpy(cut, name, sizeof(cut) - 1);
    return pthread_setname_np(m_state->handle, cut) == 0;
}

bool Thread::isCreated() const
{
    return m_state->created.load();
}

bool Thread::hasEnded() const
{
    return m_state->ended.isSet();
}

bool Thread::isCurrent() const
{
    return m_state->created.load() && pthread_equal(m_state->handle, pthread_self());
}

int32_t Thread::id() const
{
    return m_state->id.load(std::memory_order_acquire);
}

int32_t currentThreadId()
{
    // Asked on every timer wake-up and lock check; a thread's id never changes, so one system
    // call per thread is enough.
    thread_local const int32_t id = static_cast<int32_t>(gettid());
    return id;
}

std::string threadName(int32_t threadId)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", threadId);
    FILE* file = std::fopen(path, "r");
    if (!file)
        return {};
    char name[64] = {};
    const size_t count = std::fread(name, 1, sizeof(name) - 1, file);
    std::fclose(file);
    std::string result(name, count);
    while (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

// --- priorities

namespace {

std::atomic<bool> s_processHigh{false};

// Levels: idle, below normal, normal, above normal, highest, time critical. In the high class the
// middle levels sit one step lower, as the program's thread tables have always had them.
constexpr int32_t s_niceNormalClass[6] = {19, 5, 0, -5, -10, -20};
constexpr int32_t s_niceHighClass[6] = {19, 10, 5, 0, -5, -20};

} // namespace

int32_t niceForLevel(int32_t level)
{
    if (level < 0 || level > 5)
        return kNoNice;
    return s_processHigh.load() ? s_niceHighClass[level] : s_niceNormalClass[level];
}

void setProcessHighPriority(bool high)
{
    s_processHigh.store(high);
}

bool isProcessHighPriority()
{
    return s_processHigh.load();
}

bool setThreadNice(int32_t threadId, int32_t nice)
{
    if (threadId <= 0 || nice < -20 || nice > 19)
        return false;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

bool threadNice(int32_t threadId, int32_t& nice)
{
    if (threadId <= 0)
        return false;
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (value == -1 && errno != 0)
        return false;
    nice = value;
    return true;
}

// --- processors

namespace {

// The processors the process may use, as it started.
const cpu_set_t& processProcessors()
{
    static const cpu_set_t s_set = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(getpid(), sizeof(set), &set) != 0)
            CPU_SET(0, &set);
        return set;
    }();
    return s_set;
}

} // namespace

bool setThreadProcessor(int32_t threadId, int32_t processor)
{
    if (threadId <= 0 || processor < -1 || processor >= CPU_SETSIZE)
        return false;
    cpu_set_t set;
    if (processor == -1) {
        set = processProcessors();
    } else {
        if (!CPU_ISSET(processor, &processProcessors()))
            return false;
        CPU_ZERO(&set);
        CPU_SET(processor, &set);
    }
    return sched_setaffinity(static_cast<pid_t>(threadId), sizeof(set), &set) == 0;
}

bool threadProcessors(int32_t threadId, std::vector<int32_t>& processors)
{
    processors.clear();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (threadId <= 0 || sched_getaffinity(static_cast<pid_t>(threadId), sizeof(set), &set) != 0)
        return false;
    for (int32_t i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            processors.push_back(i);
    return true;
}

int32_t processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 && count <= INT32_MAX ? static_cast<int32_t>(count) : 1;
}

bool usableProcessors(std::vector<int32_t>& processors)
{
    return threadProcessors(static_cast<int32_t>(getpid()), processors);
}

// --- real-time scheduling

namespace {

struct SavedScheduling {
    bool saved = false;
    int policy = SCHED_OTHER;
    sched_param param{};
    int nice = 0;
};

thread_local SavedScheduling t_saved;

void* probeRealtime(void* result)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    *static_cast<bool*>(result) = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    return nullptr;
}

} // namespace

bool isRealtimeAvailable()
{
    static std::once_flag s_once;
    static bool s_available = false;
    // Probed on a thread of its own, so that no thread of the program changes its scheduling.
    std::call_once(s_once, [] {
        bool result = false;
        pthread_t probe;
        if (pthread_create(&probe, nullptr, probeRealtime, &result) == 0) {
            pthread_join(probe, nullptr);
            s_available = result;
        }
    });
    return s_available;
}

namespace {

std::atomic<int32_t> s_driverPriority{-1};

// The runaway thread itself gets the signal (the kernel prefers the thread that ran out): back to
// normal scheduling, so the machine stays usable and the rest of the program goes on.
void demoteRunawayRealtime(int)
{
    sched_param normal{};
    (void)sched_setscheduler(0, SCHED_OTHER, &normal);
}

} // namespace

bool limitRealtimeCpu()
{
    static std::once_flag s_once;
    static bool s_handled = false;
    std::call_once(s_once, [] {
        struct sigaction previous {};
        if (sigaction(SIGXCPU, nullptr, &previous) != 0)
            return;
        if (previous.sa_handler == SIG_DFL) {
            struct sigaction action {};
            action.sa_handler = demoteRunawayRealtime;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            if (sigaction(SIGXCPU, &action, nullptr) != 0)
                return;
        }
        s_handled = true;
    });
    if (!s_handled)
        return false;
    // Set on every call: the kernel raises the soft limit by a second each time it signals, which
    // would let the next runaway run into the hard limit.
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
        const rlim_t soft = static_cast<rlim_t>(kRealtimeCpuLimitUs);
        // The hard limit is the kernel's last word (SIGKILL) should the demotion not take.
        const rlim_t hard = soft * 3;
        if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > hard)
            limit.rlim_max = hard;
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > soft)
            limit.rlim_cur = soft;
        if (limit.rlim_cur > limit.rlim_max)
            limit.rlim_cur = limit.rlim_max;
        return setrlimit(RLIMIT_RTTIME, &limit) == 0;
    }
}

void setDriverCallbackPriority(int32_t priority)
{
    s_driverPriority.store(priority < -1 ? -1 : priority, std::memory_order_release);
}

int32_t driverCallbackPriority()
{
    return s_driverPriority.load(std::memory_order_acquire);
}

int32_t realtimePriorityFor(bool critical)
{
    const int minimum = sched_get_priority_min(SCHED_FIFO);
    const int maximum = sched_get_priority_max(SCHED_FIFO);
    int priority = critical ? maximum - 11 : maximum - 20;
    const int32_t driver = driverCallbackPriority();
    if (driver == 0)
        return 0;
    if (driver > 0 && priority >= driver)
        priority = driver - 1;
    if (priority < minimum)
        return driver > 0 && driver - 1 < minimum ? 0 : minimum;
    return priority;
}

bool setCurrentThreadRealtime(bool critical)
{
    if (!isRealtimeAvailable())
        return false;
    const int32_t priority = realtimePriorityFor(critical);
    if (priority <= 0 || !limitRealtimeCpu())
        return false;
    SavedScheduling before;
    if (pthread_getschedparam(pthread_self(), &before.policy, &before.param) != 0)
        return false;
    if (!threadNice(currentThreadId(), before.nice))
        before.nice = 0;
    sched_param param{};
    param.sched_priority = priority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        return false;
    if (!t_saved.saved) {
        t_saved = before;
        t_saved.saved = true;
    }
    return true;
}

bool revertCurrentThreadRealtime()
{
    if (!t_saved.saved)
        return false;
    const bool restored = pthread_setschedparam(pthread_self(), t_saved.policy, &t_saved.param) == 0;
    if (restored && t_saved.policy == SCHED_OTHER)
        (void)setThreadNice(currentThreadId(), t_saved.nice);
    t_saved.saved = false;
    return restored;
}

// --- threads of the process

bool listThreadIds(std::vector<int32_t>& ids)
{
    ids.clear();
    DIR* folder = opendir("/proc/self/task");
    if (!folder)
        return false;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == 0 && id > 0 && id <= INT32_MAX)
            ids.push_back(static_cast<int32_t>(id));
    }
    closedir(folder);
    return true;
}

void sleepMilliseconds(int32_t milliseconds)
{
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

} // namespace platform
