// The project root's reader/writer lock through accessors: readers together, a writer waiting for
// them and keeping new readers out, a writer nesting accessors of either mode, and a reader that
// asks to write stopped in debug builds instead of waiting for itself.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "coretestkit.h"
#include "foundation/thread/frwlock.h"
#include "foundation/thread/fthreadevent.h"

namespace projectlocks_test {

namespace {

using Orvantide::IPtr;

constexpr int32_t kPatience = 10000;   // milliseconds: only a broken lock waits this long

struct LockedProject {
    CoreRootPtr root = CoreRootPtr::adopt(new MRoot("Project"));
    NodePtr node = makeArrayNode();
    LockedProject()
    {
        node->setRoot(root.get());
        addCoreEvent(*node, 0.0);
        addCoreEvent(*node, 1.0);
    }
};

} // namespace

TEST(ProjectLocks, ReadersWalkTogether)
{
    LockedProject project;
    auto first = project.node->newAccessor(MLockMode::kRead);
    FThreadEvent entered;
    std::thread reader([&] {
        auto second = project.node->newAccessor(MLockMode::kRead);
        EXPECT_EQ(second->count(), 2);
        entered.set();
    });
    EXPECT_TRUE(entered.waitFor(kPatience)) << "a second reader enters beside the first";
    reader.join();
}

TEST(ProjectLocks, AWriterWaitsForReadersAndKeepsNewOnesOut)
{
    LockedProject project;
    auto reading = project.node->newAccessor(MLockMode::kRead);
    std::atomic<bool> written{false};
    FThreadEvent writerDone;
    std::thread writer([&] {
        {
            auto writing = project.node->newAccessor(MLockMode::kWrite);
            EXPECT_TRUE(writing->insert(new CoreEvent(5.0, 1.0)));
            written.store(true);
        }
        writerDone.set();
    });
    EXPECT_FALSE(writerDone.waitFor(30));
    EXPECT_FALSE(written.load());
    EXPECT_EQ(reading->count(), 2) << "the reader sees a consistent content";
    // The reading thread may read again while the writer waits: it would otherwise wait for itself.
    EXPECT_NE(project.node->getAt(1), nullptr);
    reading = {};
    EXPECT_TRUE(writerDone.waitFor(kPatience));
    writer.join();
    EXPECT_EQ(project.node->getCount(), 3);
}

TEST(ProjectLocks, AWriterNestsAccessorsOfEitherMode)
{
    LockedProject project;
    FThreadEvent done;
    std::thread worker([&] {
        auto writing = project.node->newAccessor(MLockMode::kWrite);
        {
            auto reading = project.node->newAccessor(MLockMode::kRead);
            EXPECT_EQ(reading->count(), 2);
            auto nested = project.node->newAccessor(MLockMode::kWrite);
            EXPECT_TRUE(nested->insert(new CoreEvent(3.0, 1.0)));
        }
        EXPECT_TRUE(project.node->insert(new CoreEvent(4.0, 1.0))) << "the node's own write lock nests too";
        EXPECT_TRUE(project.root->getLock().isWriting());
        done.set();
    });
    EXPECT_TRUE(done.waitFor(kPatience)) << "nesting must not wait for itself";
    worker.join();
    EXPECT_FALSE(project.root->getLock().isWriting());
    auto after = project.node->newAccessor(MLockMode::kWrite);
    EXPECT_EQ(after->count(), 4) << "every nested hold was given back";
}

TEST(ProjectLocks, ManyThreadsReadWhileOneWrites)
{
    LockedProject project;
    std::atomic<int32_t> tornCounts{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < 200; ++i) {
                if (t == 0) {
                    auto writing = project.node->newAccessor(MLockMode::kWrite);
                    // Two inserts a reader must never see apart.
                    (void)writing->insert(new CoreEvent(10.0 + i, 1.0));
                    (void)writing->insert(new CoreEvent(10.5 + i, 1.0));
                } else {
                    auto reading = project.node->newAccessor(MLockMode::kRead);
                    if (reading->count() % 2 != 0)
                        tornCounts.fetch_add(1);
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(tornCounts.load(), 0);
    EXPECT_EQ(project.node->getCount(), 2 + 400);
}

#ifndef NDEBUG
TEST(ProjectLocksDeathTest, AReaderAskingToWriteIsStopped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FRwLock lock;
            lock.lockRead();
            lock.lockWrite();
        },
        "reader asked to write");
}
#endif

}  // namespace projectlocks_test
