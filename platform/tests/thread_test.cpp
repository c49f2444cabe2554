#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace thread_test {

namespace {

constexpr int32_t kPatience = 10000; // ms; only reached when something is broken

struct Held {
    platform::Event go{true};
    std::atomic<int32_t> runs{0};
};

void waitForGo(void* context)
{
    auto* held = static_cast<Held*>(context);
    held->runs.fetch_add(1);
    (void)held->go.wait(-1);
}

std::vector<int32_t> processProcessors()
{
    std::vector<int32_t> processors;
    EXPECT_TRUE(platform::threadProcessors(platform::currentThreadId(), processors));
    return processors;
}

} // namespace

TEST(PlatformThread, HoldsTheEntryUntilResumed)
{
    Held held;
    platform::Thread thread;
    ASSERT_TRUE(thread.create(waitForGo, &held));
    EXPECT_GT(thread.id(), 0);
    EXPECT_EQ(held.runs.load(), 0);
    EXPECT_FALSE(thread.create(waitForGo, &held)) << "one thread per object";
    thread.resume();
    EXPECT_FALSE(thread.join(0)) << "the entry waits for go";
    held.go.set();
    EXPECT_TRUE(thread.join(kPatience));
    EXPECT_TRUE(thread.hasEnded());
    EXPECT_EQ(held.runs.load(), 1);
}

TEST(PlatformThread, JoinOfAThreadNeverCreatedAnswersAtOnce)
{
    platform::Thread thread;
    EXPECT_TRUE(thread.join(0));
    EXPECT_EQ(thread.id(), 0);
}

TEST(PlatformThread, DestroyingAHeldThreadRunsAndJoinsIt)
{
    Held held;
    held.go.set();
    {
        platform::Thread thread;
        ASSERT_TRUE(thread.create(waitForGo, &held));
    }
    EXPECT_EQ(held.runs.load(), 1);
}

TEST(PlatformThread, NamesAreCutToWhatTheSystemKeeps)
{
    struct Case { const char* name; const char* shown; };
    const Case cases[] = {
        {"Worker Thread", "Worker Thread"},
        {"A name longer than fifteen", "A name longer t"},
    };
    for (const auto& c : cases) {
        Held held;
        platform::Thread thread;
        ASSERT_TRUE(thread.create(waitForGo, &held));
        EXPECT_TRUE(thread.setName(c.name));
        EXPECT_EQ(platform::threadName(thread.id()), c.shown);
        held.go.set();
        thread.resume();
        EXPECT_TRUE(thread.join(kPatience));
    }
}

TEST(PlatformThread, LevelTablesFollowTheProcessClass)
{
    const int32_t normal[6] = {19, 5, 0, -5, -10, -20};
    const int32_t high[6] = {19, 10, 5, 0, -5, -20};
    for (int32_t level = 0; level < 6; ++level)
        EXPECT_EQ(platform::niceForLevel(level), normal[level]) << level;
    platform::setProcessHighPriority(true);
    for (int32_t level = 0; level < 6; ++level)
        EXPECT_EQ(platform::niceForLevel(level), high[level]) << level;
    platform::setProcessHighPriority(false);
    EXPECT_EQ(platform::niceForLevel(-1), platform::kNoNice);
    EXPECT_EQ(platform::niceForLevel(6), platform::kNoNice);
}

TEST(PlatformThread, NiceIsSetPerThreadAndReadsBack)
{
    Held held;
    platform::Thread thread;
    ASSERT_TRUE(thread.create(waitForGo, &held));
    int32_t mine = 0;
    ASSERT_TRUE(platform::threadNice(platform::currentThreadId(), mine));

    // Lowering priority is always permitted.
    ASSERT_TRUE(platform::setThreadNice(thread.id(), 7));
    int32_t nice = 0;
    ASSERT_TRUE(platform::threadNice(thread.id(), nice));
    EXPECT_EQ(nice, 7);
    int32_t after = 0;
    ASSERT_TRUE(platform::threadNice(platform::currentThreadId(), after));
    EXPECT_EQ(after, mine) << "the creator keeps its own value";

    // Raising it needs the privilege: either applied, or refused with nothing changed.
    const bool raised = platform::setThreadNice(thread.id(), -5);
    ASSERT_TRUE(platform::threadNice(thread.id(), nice));
    EXPECT_EQ(nice, raised ? -5 : 7);

    EXPECT_FALSE(platform::setThreadNice(thread.id(), 20));
    EXPECT_FALSE(platform::setThreadNice(0, 0));
    held.go.set();
    thread.resume();
    EXPECT_TRUE(thread.join(kPatience));
}

TEST(PlatformThread, AffinityChoosesAmongTheProcessProcessors)
{
    const std::vector<int32_t> allowed = processProcessors();
    ASSERT_FALSE(allowed.empty());
    Held held;
    platform::Thread thread;
    ASSERT_TRUE(thread.create(waitForGo, &held));

    std::vector<int32_t> processors;
    ASSERT_TRUE(platform::setThreadProcessor(thread.id(), allowed.back()));
    ASSERT_TRUE(platform::threadProcessors(thread.id(), processors));
    EXPECT_EQ(processors, std::vector<int32_t>{allowed.back()});

    ASSERT_TRUE(platform::setThreadProcessor(thread.id(), -1));
    ASSERT_TRUE(platform::threadProcessors(thread.id(), processors));
    EXPECT_EQ(processors, allowed);

    int32_t outside = 0;
    while (std::find(allowed.begin(), allowed.end(), outside) != allowed.end())
        ++outside;
    EXPECT_FALSE(platform::setThreadProcessor(thread.id(), outside));
    EXPECT_FALSE(platform::setThreadProcessor(thread.id(), -2));
    ASSERT_TRUE(platform::threadProcessors(thread.id(), processors));
    EXPECT_EQ(processors, allowed) << "a refused choice changes nothing";

    held.go.set();
    thread.resume();
    EXPECT_TRUE(thread.join(kPatience));
}

TEST(PlatformThread, RealtimeOnlyWherePermittedAndRevertible)
{
    std::thread probe([] {
        int policy = -1;
        sched_param param{};
        if (!platform::isRealtimeAvailable()) {
            EXPECT_FALSE(platform::setCurrentThreadRealtime(true));
        } else {
            ASSERT_TRUE(platform::setCurrentThreadRealtime(true));
            ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
            EXPECT_EQ(policy, SCHED_FIFO);
            EXPECT_TRUE(platform::revertCurrentThreadRealtime());
        }
        ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
        EXPECT_EQ(policy, SCHED_OTHER);
        EXPECT_FALSE(platform::revertCurrentThreadRealtime()) << "nothing left to revert";
    });
    probe.join();
}

TEST(PlatformThread, RealtimeStaysBelowTheDriverCallbackWithTheCpuLimitSet)
{
    struct Restore {
        ~Restore() { platform::setDriverCallbackPriority(-1); }
    } restore;
    std::thread probe([] {
        int policy = -1;
        sched_param param{};
        const int maximum = sched_get_priority_max(SCHED_FIFO);
        EXPECT_EQ(platform::realtimePriorityFor(true), maximum - 11) << "below what the device backend asks for";
        platform::setDriverCallbackPriority(0);
        EXPECT_EQ(platform::realtimePriorityFor(true), 0);
        EXPECT_FALSE(platform::setCurrentThreadRealtime(true)) << "driver without real-time: ours neither";
        ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
        EXPECT_EQ(policy, SCHED_OTHER);

        platform::setDriverCallbackPriority(40);
        EXPECT_EQ(platform::realtimePriorityFor(true), 39);
        EXPECT_EQ(platform::realtimePriorityFor(false), 39);
        platform::setDriverCallbackPriority(1);
        EXPECT_EQ(platform::realtimePriorityFor(true), 0) << "no room below the lowest";
        platform::setDriverCallbackPriority(40);
        if (!platform::isRealtimeAvailable())
            return;
        ASSERT_TRUE(platform::setCurrentThreadRealtime(true));
        ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
        EXPECT_EQ(policy, SCHED_FIFO);
        EXPECT_EQ(param.sched_priority, 39);
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
        EXPECT_LE(limit.rlim_cur, rlim_t(platform::kRealtimeCpuLimitUs));
        EXPECT_NE(limit.rlim_max, RLIM_INFINITY);
        EXPECT_TRUE(platform::revertCurrentThreadRealtime());
    });
    probe.join();
}

TEST(PlatformThread, RunawayRealtimeThreadIsPutBackToNormal)
{
    std::thread probe([] {
        if (!platform::isRealtimeAvailable())
            return;
        ASSERT_TRUE(platform::setCurrentThreadRealtime(false));
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
        // Spins without blocking past the limit; the signal demotes this very thread. (Asked of
        // the kernel: the C library's answer is what it last set itself.)
        int policy = SCHED_FIFO;
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(int64_t(limit.rlim_cur) * 2 + 500000);
        while (policy != SCHED_OTHER && std::chrono::steady_clock::now() < until)
            policy = sched_getscheduler(0);
        EXPECT_EQ(policy, SCHED_OTHER);
        (void)platform::revertCurrentThreadRealtime();
    });
    probe.join();
}

TEST(PlatformThread, ListsTheThreadsOfTheProcess)
{
    Held held;
    platform::Thread thread;
    ASSERT_TRUE(thread.create(waitForGo, &held));
    std::vector<int32_t> ids;
    ASSERT_TRUE(platform::listThreadIds(ids));
    EXPECT_NE(std::find(ids.begin(), ids.end(), platform::currentThreadId()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), thread.id()), ids.end());
    held.go.set();
    thread.resume();
    EXPECT_TRUE(thread.join(kPatience));
}

TEST(PlatformEvent, AutoResetLetsOneThroughManualResetStays)
{
    platform::Event automatic(false);
    EXPECT_FALSE(automatic.wait(0));
    automatic.set();
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(0)) << "cleared by the waiter it let through";

    platform::Event manual(true);
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));
}

TEST(PlatformEvent, PulseReleasesOnlyThreadsAlreadyWaiting)
{
    for (const bool manual : {false, true}) {
        platform::Event event(manual);
        event.pulse();
        EXPECT_FALSE(event.wait(0)) << "a pulse with nobody waiting leaves nothing behind";

        std::atomic<bool> through{false};
        std::thread waiter([&] {
            EXPECT_TRUE(event.wait(kPatience));
            through.store(true);
        });
        // The waiter may not be waiting yet; pulses before that pass it by.
        while (!through.load()) {
            event.pulse();
            std::this_thread::yield();
        }
        waiter.join();
        EXPECT_FALSE(event.isSet());
    }
}

TEST(PlatformSemaphore, CountsWithinItsCeiling)
{
    platform::Semaphore semaphore(1, 3);
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.release(3));
    EXPECT_FALSE(semaphore.release(1)) << "past the ceiling";
    EXPECT_FALSE(semaphore.release(0));
    EXPECT_EQ(semaphore.count(), 3);

    std::thread other([&] { EXPECT_TRUE(semaphore.wait(kPatience)); });
    other.join();
    EXPECT_EQ(semaphore.count(), 2);
}

TEST(PlatformBarrier, EveryRoundHoldsUntilAllHaveArrived)
{
    constexpr int32_t kThreads = 4;
    constexpr int32_t kRounds = 300;
    platform::Barrier barrier(kThreads);
    std::vector<std::atomic<int32_t>> arrived(kRounds);
    std::atomic<int32_t> completers{0};
    std::atomic<int32_t> early{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int32_t round = 0; round < kRounds; ++round) {
                arrived[round].fetch_add(1);
                if (barrier.wait())
                    completers.fetch_add(1);
                if (arrived[round].load() != kThreads)
                    early.fetch_add(1);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(early.load(), 0) << "a thread left a round before all had arrived";
    EXPECT_EQ(completers.load(), kRounds);
    EXPECT_EQ(barrier.generation(), static_cast<uint64_t>(kRounds));
}

TEST(PlatformRwLock, ReadersShareWritersAreAlone)
{
    platform::RwLock lock;
    std::atomic<int32_t> readers{0};
    std::atomic<int32_t> writers{0};
    std::atomic<int32_t> violations{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < 2000; ++i) {
                if (t % 3 == 0) {
                    lock.lockWrite();
                    if (writers.fetch_add(1) != 0 || readers.load() != 0)
                        violations.fetch_add(1);
                    writers.fetch_sub(1);
                    lock.unlockWrite();
                } else {
                    lock.lockRead();
                    readers.fetch_add(1);
                    if (writers.load() != 0)
                        violations.fetch_add(1);
                    readers.fetch_sub(1);
                    lock.unlockRead();
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(violations.load(), 0);
}

TEST(PlatformClock, ManualClockMovesOnlyWhenTold)
{
    platform::ManualClock clock(100);
    EXPECT_EQ(clock.nanoseconds(), 100);
    clock.advance(50);
    EXPECT_EQ(clock.nanoseconds(), 150);
    clock.set(7);
    EXPECT_EQ(clock.nanoseconds(), 7);

    const int64_t first = platform::systemClock().nanoseconds();
    const int64_t second = platform::monotonicNanoseconds();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

}  // namespace thread_test
