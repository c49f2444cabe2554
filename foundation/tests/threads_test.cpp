#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/thread/flock.h"
#include "foundation/thread/frecursivelock.h"
#include "foundation/thread/frwlock.h"
#include "foundation/thread/fthread.h"
#include "foundation/thread/fthreadbarrier.h"
#include "foundation/thread/fthreadevent.h"
#include "foundation/thread/fthreadsemaphore.h"
#include "foundation/thread/fthreadsnapshot.h"
#include "platform/thread.h"

namespace threads_test {

using Orvantide::FThread;

namespace {

constexpr int32_t kPatience = 10000; // ms; only reached when something is broken

// A body that signals it runs, then waits until told to go or asked to stop.
class HeldThread : public FThread {
public:
    ~HeldThread() override
    {
        go.set();
        (void)terminate();
    }
    int32_t run() override
    {
        runs.fetch_add(1);
        running.set();
        while (!isStopRequested() && !go.waitFor(5)) {
        }
        return 0;
    }

    FThreadEvent running{true};
    FThreadEvent go{true};
    std::atomic<int32_t> runs{0};
};

class FaultingThread : public FThread {
public:
    explicit FaultingThread(int32_t mode) : m_mode(mode) {}
    ~FaultingThread() override { (void)terminate(); }
    int32_t run() override
    {
        runs.fetch_add(1);
        if (m_mode == 0)
            throw std::runtime_error("disk on fire");
        return m_mode;
    }
    std::atomic<int32_t> runs{0};

private:
    int32_t m_mode;
};

struct FaultLog {
    std::mutex mutex;
    std::vector<std::string> entries;
};
FaultLog s_faults;

void recordFault(const char* name, const char* description)
{
    std::lock_guard<std::mutex> guard(s_faults.mutex);
    s_faults.entries.push_back(std::string(name) + ": " + description);
}

int32_t niceOf(const FThread& thread)
{
    int32_t nice = 1000;
    EXPECT_TRUE(platform::threadNice(thread.getThreadId(), nice));
    return nice;
}

} // namespace

TEST(FThread, StartsWithNormalLevelAndAnyProcessor)
{
    HeldThread thread;
    EXPECT_EQ(thread.getPriority(), 2);
    EXPECT_EQ(thread.getProcessor(), -1);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.waitForEnd(0)) << "never started";
}

TEST(FThread, AppliesNameAndLevelAtStart)
{
    HeldThread thread;
    EXPECT_TRUE(thread.setPriority(1));
    ASSERT_TRUE(thread.start("Audio Prefetch"));
    EXPECT_FALSE(thread.start("again")) << "a thread starts once";
    ASSERT_TRUE(thread.running.waitFor(kPatience));
    EXPECT_TRUE(thread.isRunning());
    EXPECT_EQ(platform::threadName(thread.getThreadId()), "Audio Prefetch");
    EXPECT_EQ(niceOf(thread), platform::niceForLevel(1));

    // Out of range: refused and nothing changes, before start or after.
    EXPECT_FALSE(thread.setPriority(6));
    EXPECT_FALSE(thread.setPriority(-1));
    EXPECT_EQ(thread.getPriority(), 1);
    EXPECT_EQ(niceOf(thread), platform::niceForLevel(1));

    // Raising needs the privilege: applied, or refused with the old value kept.
    const bool raised = thread.setPriority(3);
    EXPECT_EQ(niceOf(thread), platform::niceForLevel(raised ? 3 : 1));
    thread.go.set();
    EXPECT_TRUE(thread.waitForEnd(kPatience));
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(FThread, ProcessHighClassPicksTheOtherTable)
{
    Orvantide::setProcessHighPriority(true);
    HeldThread thread;
    EXPECT_TRUE(thread.setPriority(1));
    ASSERT_TRUE(thread.start("High Class"));
    ASSERT_TRUE(thread.running.waitFor(kPatience));
    EXPECT_EQ(niceOf(thread), 10);
    Orvantide::setProcessHighPriority(false);
    EXPECT_TRUE(thread.setPriority(1));
    EXPECT_EQ(niceOf(thread), 5) << "normal class, level 1";
}

TEST(FThread, ProcessorChosenBeforeStartIsApplied)
{
    std::vector<int32_t> allowed;
    ASSERT_TRUE(platform::threadProcessors(platform::currentThreadId(), allowed));
    ASSERT_FALSE(allowed.empty());

    HeldThread thread;
    EXPECT_FALSE(thread.setProcessor(-2));
    EXPECT_TRUE(thread.setProcessor(allowed.back()));
    ASSERT_TRUE(thread.start("Pinned"));
    ASSERT_TRUE(thread.running.waitFor(kPatience));
    std::vector<int32_t> processors;
    ASSERT_TRUE(platform::threadProcessors(thread.getThreadId(), processors));
    EXPECT_EQ(processors, std::vector<int32_t>{allowed.back()});

    EXPECT_TRUE(thread.setProcessor(-1));
    ASSERT_TRUE(platform::threadProcessors(thread.getThreadId(), processors));
    EXPECT_EQ(processors, allowed);
}

TEST(FThread, AFaultingBodyIsReportedAndEndsWithoutRerun)
{
    Orvantide::setThreadFaultHandler(recordFault);
    {
        std::lock_guard<std::mutex> guard(s_faults.mutex);
        s_faults.entries.clear();
    }
    struct Case { int32_t mode; int32_t exitCode; const char* report; };
    const Case cases[] = {
        {0, -1, "Throwing: disk on fire"},
        {3, 3, "Throwing: ended with error 3"},
    };
    for (const auto& c : cases) {
        FaultingThread thread(c.mode);
        ASSERT_TRUE(thread.start("Throwing"));
        ASSERT_TRUE(thread.waitForEnd(kPatience));
        EXPECT_EQ(thread.runs.load(), 1) << "the body is not run again";
        EXPECT_EQ(thread.getExitCode(), c.exitCode);
        std::lock_guard<std::mutex> guard(s_faults.mutex);
        ASSERT_EQ(s_faults.entries.size(), 1u);
        EXPECT_EQ(s_faults.entries[0], c.report);
        s_faults.entries.clear();
    }
    Orvantide::setThreadFaultHandler(nullptr);
}

TEST(FThread, StopsCooperatively)
{
    HeldThread thread;
    ASSERT_TRUE(thread.start("Stoppable"));
    ASSERT_TRUE(thread.running.waitFor(kPatience));
    EXPECT_FALSE(thread.waitForEnd(0));
    EXPECT_TRUE(thread.terminate());
    EXPECT_TRUE(thread.hasEnded());
    EXPECT_EQ(thread.getExitCode(), 0) << "the body ended normally, not by force";
}

TEST(FThread, MultimediaClassOnlyWherePermitted)
{
    if (!Orvantide::isMultimediaClassAvailable()) {
        EXPECT_EQ(Orvantide::setThreadMultimediaClass(true, true, 0), 0);
        return;
    }
    std::thread audio([] {
        const int32_t task = Orvantide::setThreadMultimediaClass(true, true, 0);
        EXPECT_NE(task, 0);
        EXPECT_EQ(Orvantide::setThreadMultimediaClass(false, false, task), 0);
    });
    audio.join();
}

TEST(FThread, PriorityBoostIsNotOffered)
{
    EXPECT_FALSE(Orvantide::setProcessPriorityBoost(true));
}

TEST(FLock, IsReentrantForItsOwnerOnly)
{
    for (const bool recursiveName : {false, true}) {
        FRecursiveLock recursive;
        FLock plain;
        FLock& lock = recursiveName ? recursive : plain;
        lock.lock();
        ASSERT_TRUE(lock.tryLock()) << "the owner enters again";
        std::thread other([&] { EXPECT_FALSE(lock.tryLock()); });
        other.join();
        EXPECT_EQ(lock.unlock(), 0);
        std::thread stillHeld([&] { EXPECT_FALSE(lock.tryLock()) << "one unlock per lock"; });
        stillHeld.join();
        EXPECT_EQ(lock.unlock(), 0);
        std::thread free([&] {
            ASSERT_TRUE(lock.tryLock());
            lock.unlock();
        });
        free.join();
    }
}

TEST(FLock, ScopedLockIsLeftWhenAnExceptionPasses)
{
    FLock lock;
    try {
        FScopedLock guard(&lock);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    std::thread other([&] {
        ASSERT_TRUE(lock.tryLock());
        lock.unlock();
    });
    other.join();
}

TEST(FThreadEvent, AutoAndManualReset)
{
    FThreadEvent automatic;
    automatic.set();
    EXPECT_TRUE(automatic.waitFor(0));
    EXPECT_FALSE(automatic.waitFor(0));

    FThreadEvent manual(true);
    manual.set();
    EXPECT_TRUE(manual.waitFor(0));
    EXPECT_TRUE(manual.waitFor(0));
    manual.reset();
    EXPECT_FALSE(manual.waitFor(0));

    // A set from another thread wakes a waiter.
    std::thread setter([&] { automatic.set(); });
    automatic.wait();
    setter.join();
}

TEST(FThreadSemaphore, WaitsForReleasedCounts)
{
    FThreadSemaphore semaphore(0);
    EXPECT_FALSE(semaphore.wait(0));
    std::thread releaser([&] { EXPECT_TRUE(semaphore.release(2)); });
    EXPECT_TRUE(semaphore.wait(-1));
    releaser.join();
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.release(-1));
}

TEST(FThreadBarrier, HoldsEveryRoundOverManyRounds)
{
    constexpr int32_t kThreads = 3;
    constexpr int32_t kRounds = 500;
    FThreadBarrier barrier(kThreads);
    std::vector<std::atomic<int32_t>> arrived(kRounds);
    std::atomic<int32_t> early{0};
    std::atomic<int32_t> completers{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int32_t round = 0; round < kRounds; ++round) {
                arrived[round].fetch_add(1);
                if (barrier.wait())
                    completers.fetch_add(1);
                // Nobody may pass before all three arrived, nor take a later round's place.
                if (arrived[round].load() != kThreads)
                    early.fetch_add(1);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(early.load(), 0);
    EXPECT_EQ(completers.load(), kRounds);
    EXPECT_EQ(barrier.rounds(), static_cast<uint64_t>(kRounds));
}

TEST(FRwLock, TwoReadersTogetherWriterWaitsForBoth)
{
    FRwLock lock;
    ASSERT_TRUE(lock.isValid());
    lock.lockRead();
    FThreadEvent secondIn;
    FThreadEvent secondOut;
    std::thread reader([&] {
        lock.lockRead();
        secondIn.set();
        secondOut.wait();
        lock.unlockRead();
    });
    ASSERT_TRUE(secondIn.waitFor(kPatience)) << "a second reader enters beside the first";

    std::atomic<bool> written{false};
    FThreadEvent writerDone;
    std::thread writer([&] {
        lock.lockWrite();
        written.store(true);
        lock.unlockWrite();
        writerDone.set();
    });
    EXPECT_FALSE(writerDone.waitFor(20));
    lock.unlockRead();
    EXPECT_FALSE(writerDone.waitFor(20)) << "one reader is still inside";
    EXPECT_FALSE(written.load());
    secondOut.set();
    EXPECT_TRUE(writerDone.waitFor(kPatience));
    reader.join();
    writer.join();
}

TEST(FRwLock, WritersAreExclusive)
{
    FRwLock lock;
    int64_t shared = 0;
    std::atomic<int32_t> tornReads{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < 3000; ++i) {
                if (t < 2) {
                    lock.lockWrite();
                    shared += 1;   // two steps a reader must never see apart
                    shared += 1;
                    lock.unlockWrite();
                } else {
                    lock.lockRead();
                    if (shared % 2 != 0)
                        tornReads.fetch_add(1);
                    lock.unlockRead();
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared, 2 * 2 * 3000);
    EXPECT_EQ(tornReads.load(), 0);
}

TEST(FThreadSnapshot, FindsNewThreadsUpToItsLimit)
{
    // A sanitizer may start a thread of its own at any time; the test allows for those it sees.
    FThreadSnapshot probe;
    ASSERT_TRUE(probe.takeSnapshot());
    const int32_t before = probe.collectNewThreads();
    FThreadSnapshot snapshot;
    ASSERT_TRUE(snapshot.takeSnapshot());
    FThreadEvent go(true);
    std::vector<std::thread> threads;
    std::vector<std::atomic<int32_t>> ids(40);
    FThreadSemaphore started(0);
    for (int32_t i = 0; i < 40; ++i)
        threads.emplace_back([&, i] {
            ids[i].store(platform::currentThreadId());
            (void)started.release(1);
            go.wait();
        });
    for (int32_t i = 0; i < 40; ++i)
        ASSERT_TRUE(started.wait(kPatience));
    const int32_t after = snapshot.collectNewThreads();
    EXPECT_GE(after, before + 40);
    const int32_t foreign = after - before - 40;
    EXPECT_LE(foreign, 2);
    EXPECT_EQ(snapshot.newThreadCount(), FThreadSnapshot::kMaxNewThreads);
    int32_t ours = 0;
    for (int32_t i = 0; i < snapshot.newThreadCount(); ++i) {
        const int32_t id = snapshot.openNewThread(i);
        ours += std::any_of(ids.begin(), ids.end(), [&](const auto& known) { return known.load() == id; }) ? 1 : 0;
    }
    EXPECT_GE(ours, FThreadSnapshot::kMaxNewThreads - foreign);
    EXPECT_EQ(snapshot.openNewThread(-1), 0);
    EXPECT_EQ(snapshot.openNewThread(32), 0);
    go.set();
    for (auto& thread : threads)
        thread.join();
}

}  // namespace threads_test
