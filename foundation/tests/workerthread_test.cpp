#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/thread/fthreadevent.h"
#include "foundation/thread/fworkclass.h"
#include "foundation/thread/fworkerthread.h"

namespace workerthread_test {

namespace {

constexpr int32_t kPatience = 10000; // ms; only reached when something is broken

class Log {
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> entries()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// A job that logs what happens to it. With a gate it waits in doWork until the gate opens (or, when
// it honours cancelling, until it is cancelled).
class TestJob : public FWorkClass {
public:
    TestJob(std::string name, Log& log, FThreadEvent* gate = nullptr, bool honoursCancel = true)
        : m_name(std::move(name)), m_log(log), m_gate(gate), m_honoursCancel(honoursCancel)
    {
    }

    void doWork(int32_t) override
    {
        m_log.add("run " + m_name);
        runs.fetch_add(1);
        started.set();
        while (m_gate && !m_gate->waitFor(5))
            if (m_honoursCancel && m_cancelled.load())
                break;
        m_log.add("done " + m_name);
    }
    void releaseWork() override
    {
        m_log.add("release " + m_name);
        releases.fetch_add(1);
        released.set();
    }
    void cancelWork() override
    {
        m_log.add("cancel " + m_name);
        m_cancelled.store(true);
        cancelled.set();
    }

    FThreadEvent started{true};
    FThreadEvent released{true};
    FThreadEvent cancelled{true};
    std::atomic<int32_t> runs{0};
    std::atomic<int32_t> releases{0};

private:
    std::string m_name;
    Log& m_log;
    FThreadEvent* m_gate;
    bool m_honoursCancel;
    std::atomic<bool> m_cancelled{false};
};

using Entries = std::vector<std::string>;

IWorkerThread& asInterface(FWorkerThread& worker)
{
    return worker;
}

} // namespace

TEST(FWorkerThread, StartsItsThreadWithTheFirstJobOnly)
{
    Log log;
    auto worker = std::make_unique<FWorkerThread>("Idle Worker");
    EXPECT_FALSE(worker->isRunning());
    EXPECT_EQ(worker->getThreadId(), 0);

    TestJob job("A", log);
    ASSERT_TRUE(asInterface(*worker).addJob(&job, 7));
    ASSERT_TRUE(job.released.waitFor(kPatience));
    EXPECT_TRUE(worker->isRunning());
    EXPECT_EQ(platform::threadName(worker->getThreadId()), "Idle Worker");
    EXPECT_EQ(log.entries(), (Entries{"run A", "done A", "release A"}));
}

TEST(FWorkerThread, TheFirstWorkerIsTheSharedOne)
{
    ASSERT_EQ(FWorkerThread::sharedWorker(), nullptr);
    {
        FWorkerThread first;
        FWorkerThread second("Other");
        EXPECT_EQ(FWorkerThread::sharedWorker(), &first);
        EXPECT_STREQ(first.getName(), "") << "the shared worker has no name of its own";
    }
    EXPECT_EQ(FWorkerThread::sharedWorker(), nullptr);
}

TEST(FWorkerThread, RunsJobsInTheOrderOfTheirEntry)
{
    struct Case { bool throughInterface; Entries order; };
    const Case cases[] = {
        {true, {"run A", "run B", "run C"}},    // first come, first served
        {false, {"run C", "run B", "run A"}},   // the newest runs next
    };
    for (const auto& c : cases) {
        Log log;
        FThreadEvent gate(true);
        TestJob blocker("G", log, &gate);
        TestJob a("A", log), b("B", log), jobC("C", log);
        {
            FWorkerThread worker("Order");
            ASSERT_TRUE(worker.addJob(&blocker, 0));
            ASSERT_TRUE(blocker.started.waitFor(kPatience));
            for (TestJob* job : {&a, &b, &jobC})
                ASSERT_TRUE(c.throughInterface ? asInterface(worker).addJob(job, 0) : worker.addJob(job, 0));
            EXPECT_EQ(worker.countJobs(), 3);
            gate.set();
            for (TestJob* job : {&a, &b, &jobC})
                ASSERT_TRUE(job->released.waitFor(kPatience));
        }
        Entries runs;
        for (const auto& entry : log.entries())
            if (entry.rfind("run ", 0) == 0 && entry != "run G")
                runs.push_back(entry);
        EXPECT_EQ(runs, c.order) << (c.throughInterface ? "interface" : "class side");
    }
}

TEST(FWorkerThread, PauseLetsTheRunningJobFinishAndHoldsTheNext)
{
    Log log;
    FThreadEvent gate(true);
    TestJob running("A", log, &gate);
    TestJob next("B", log);
    FWorkerThread worker("Pausing");
    ASSERT_TRUE(worker.addJob(&running, 0));
    ASSERT_TRUE(running.started.waitFor(kPatience));
    worker.pauseWorker();
    EXPECT_TRUE(worker.isPaused());
    ASSERT_TRUE(asInterface(worker).addJob(&next, 0));
    gate.set();
    ASSERT_TRUE(running.released.waitFor(kPatience)) << "the running job finishes";
    EXPECT_FALSE(next.started.waitFor(50)) << "the next one waits for resume";
    EXPECT_EQ(next.runs.load(), 0);
    worker.resumeWorker();
    EXPECT_FALSE(worker.isPaused());
    EXPECT_TRUE(next.released.waitFor(kPatience));
}

TEST(FWorkerThread, StopWaitsForTheRunningJobAndCancelsTheWaitingOnes)
{
    Log log;
    FThreadEvent gate(true);
    // The running job ignores cancelling: the stop must wait for it, not release it under its feet.
    TestJob running("G", log, &gate, false);
    TestJob a("A", log), b("B", log), jobC("C", log);
    auto worker = std::make_unique<FWorkerThread>("Stopping");
    ASSERT_TRUE(worker->addJob(&running, 0));
    ASSERT_TRUE(running.started.waitFor(kPatience));
    for (TestJob* job : {&a, &b, &jobC})
        ASSERT_TRUE(asInterface(*worker).addJob(job, 0));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        worker.release()->stopWorker();
        stopped.store(true);
    });
    ASSERT_TRUE(running.cancelled.waitFor(kPatience));
    EXPECT_FALSE(running.released.waitFor(50)) << "released while its doWork still runs";
    EXPECT_FALSE(stopped.load());
    gate.set();
    stopper.join();

    EXPECT_EQ(running.releases.load(), 1);
    for (TestJob* job : {&a, &b, &jobC}) {
        EXPECT_EQ(job->runs.load(), 0);
        EXPECT_EQ(job->releases.load(), 1);
    }
    const Entries entries = log.entries();
    const auto at = [&](const std::string& entry) { return std::find(entries.begin(), entries.end(), entry) - entries.begin(); };
    EXPECT_LT(at("done G"), at("release G"));
    for (const char* name : {"A", "B", "C"})
        EXPECT_LT(at(std::string("cancel ") + name), at(std::string("release ") + name));
}

namespace {

// Queues a job from doWork, and from releaseWork through another thread that it waits for, which
// would deadlock when releasing ran under the worker's list lock.
class QueueingJob : public FWorkClass {
public:
    QueueingJob(FWorkerThread& worker, FWorkClass& fromWork, FWorkClass& fromRelease)
        : m_worker(worker), m_fromWork(fromWork), m_fromRelease(fromRelease)
    {
    }
    void doWork(int32_t) override { queuedFromWork = asInterface(m_worker).addJob(&m_fromWork, 1); }
    void releaseWork() override
    {
        std::thread helper([this] { queuedFromRelease = asInterface(m_worker).addJob(&m_fromRelease, 2); });
        helper.join();
    }
    std::atomic<bool> queuedFromWork{false};
    std::atomic<bool> queuedFromRelease{false};

private:
    FWorkerThread& m_worker;
    FWorkClass& m_fromWork;
    FWorkClass& m_fromRelease;
};

} // namespace

TEST(FWorkerThread, AJobMayQueueJobs)
{
    Log log;
    TestJob fromWork("W", log), fromRelease("R", log);
    FWorkerThread worker("Queueing");
    QueueingJob job(worker, fromWork, fromRelease);
    ASSERT_TRUE(asInterface(worker).addJob(&job, 0));
    ASSERT_TRUE(fromWork.released.waitFor(kPatience));
    ASSERT_TRUE(fromRelease.released.waitFor(kPatience));
    EXPECT_TRUE(job.queuedFromWork.load());
    EXPECT_TRUE(job.queuedFromRelease.load());
}

TEST(FWorkerThread, InterruptedJobRunsAgainBeforeTheOthers)
{
    Log log;
    FThreadEvent gate(true);
    TestJob running("G", log, &gate);
    TestJob waiting("B", log);
    FWorkerThread worker("Interrupt");
    ASSERT_TRUE(worker.addJob(&running, 0));
    ASSERT_TRUE(running.started.waitFor(kPatience));
    ASSERT_TRUE(asInterface(worker).addJob(&waiting, 0));
    // G honours cancelling, so both its runs end at once: its own flag stays set.
    worker.interruptCurrentJob(false);
    ASSERT_TRUE(waiting.released.waitFor(kPatience));
    EXPECT_EQ(running.runs.load(), 2);
    EXPECT_EQ(running.releases.load(), 1);
    EXPECT_EQ(log.entries(), (Entries{"run G", "cancel G", "done G", "run G", "done G", "release G", "run B",
                                      "done B", "release B"}));
}

TEST(FWorkerThread, DroppedJobIsReleasedOnceItsWorkHasReturned)
{
    Log log;
    FThreadEvent gate(true);
    TestJob running("G", log, &gate, false);
    TestJob waiting("B", log);
    FWorkerThread worker("Drop");
    ASSERT_TRUE(worker.addJob(&running, 0));
    ASSERT_TRUE(running.started.waitFor(kPatience));
    ASSERT_TRUE(asInterface(worker).addJob(&waiting, 0));
    worker.interruptCurrentJob(true);
    EXPECT_FALSE(running.released.waitFor(50)) << "not while doWork runs";
    gate.set();
    ASSERT_TRUE(waiting.released.waitFor(kPatience));
    EXPECT_EQ(running.runs.load(), 1);
    EXPECT_EQ(log.entries(),
              (Entries{"run G", "cancel G", "done G", "release G", "run B", "done B", "release B"}));
}

namespace {

class ThrowingJob : public FWorkClass {
public:
    void doWork(int32_t) override { throw std::runtime_error("bad frame"); }
    void releaseWork() override { released.set(); }
    FThreadEvent released{true};
};

std::atomic<int32_t> s_reports{0};
void countReport(const char*, const char*)
{
    s_reports.fetch_add(1);
}

} // namespace

TEST(FWorkerThread, AFailingJobIsReportedAndTheWorkerGoesOn)
{
    Orvantide::setThreadFaultHandler(countReport);
    Log log;
    ThrowingJob failing;
    TestJob after("B", log);
    {
        FWorkerThread worker("Failing");
        ASSERT_TRUE(asInterface(worker).addJob(&failing, 0));
        ASSERT_TRUE(asInterface(worker).addJob(&after, 0));
        ASSERT_TRUE(after.released.waitFor(kPatience));
        EXPECT_TRUE(failing.released.waitFor(0));
    }
    EXPECT_EQ(s_reports.load(), 1);
    Orvantide::setThreadFaultHandler(nullptr);
}

}  // namespace workerthread_test
