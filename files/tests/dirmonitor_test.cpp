#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "files/monitor/filesystemchange.h"
#include "files/monitor/fnmonitor.h"
#include "files/monitor/ifilesystemlistener.h"
#include "files/path/fnpath.h"
#include "foundation/message/fmessenger.h"
#include "platform/dirwatch.h"

namespace dirmonitor_test {

namespace {

struct Seen {
    int32_t kind;
    std::string path;
    std::string oldPath;
    std::string folder;
    bool pathIsFolder;
};

std::string fullText(const FPath* path)
{
    if (!path)
        return "";
    Orvantide::String text;
    (void)path->getFullPath(text);
    return text.getText() ? text.getText() : "";
}

class Recorder : public IFileSystemListener {
public:
    void fileSystemChanged(FileSystemChange& change) override
    {
        seen.push_back(Seen{change.getKind(), fullText(change.getPath()), fullText(change.getOldPath()),
                            fullText(change.getFolder()), change.getPath() && change.getPath()->isFolder()});
    }
    bool has(int32_t kind, const std::string& path) const
    {
        for (const auto& s : seen)
            if (s.kind == kind && s.path == path)
                return true;
        return false;
    }
    std::vector<Seen> seen;
};

// Delivers posted messages until the condition holds; the bound is generous for loaded machines.
bool deliverUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        FMessenger::instance()->dispatchPosted();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Lets notices still in flight arrive, by making one more change the listener must see after them.
void settle(Recorder& recorder, const std::string& folder)
{
    const std::string marker = folder + "/.settle";
    FILE* f = std::fopen(marker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kAdded, marker); }));
    std::remove(marker.c_str());
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kRemoved, marker); }));
}

void touch(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

class DirMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dirmonitorXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_monitor = Orvantide::IPtr<FNMonitor>::adopt(new FNMonitor);
    }
    void TearDown() override
    {
        m_monitor = {};
        FMessenger::instance()->dispatchPosted();
        (void)!system(("rm -rf '" + m_root + "'").c_str());
    }
    FNPath folderPath(const std::string& text) const { return FNPath((text + "/").c_str(), FPath::kFolder); }

    std::string m_root;
    Orvantide::IPtr<FNMonitor> m_monitor;
};

} // namespace

TEST_F(DirMonitorTest, SeesCreateRenameAndDelete)
{
    Recorder recorder;
    const FNPath root = folderPath(m_root);
    ASSERT_TRUE(m_monitor->addWatch(&recorder, root, FNMonitor::kSubtree | FNMonitor::kLastWrite));
    EXPECT_TRUE(m_monitor->isThreadRunning());

    const std::string file = m_root + "/take.wav";
    touch(file);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kAdded, file); }));
    EXPECT_EQ(recorder.seen.back().folder, fullText(&root));

    const std::string renamed = m_root + "/take 2.wav";
    ASSERT_EQ(std::rename(file.c_str(), renamed.c_str()), 0);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kRenamed, renamed); }));
    EXPECT_EQ(recorder.seen.back().oldPath, file);

    // Writing contents reports nothing, even with the last-write flag.
    FILE* f = std::fopen(renamed.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);

    // A folder made inside is watched as it appears; deleting it reports a file.
    const std::string sub = m_root + "/Audio";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kAdded, sub); }));
    EXPECT_TRUE(recorder.seen.back().pathIsFolder);
    const std::string deep = sub + "/deep.wav";
    touch(deep);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kAdded, deep); }));
    EXPECT_EQ(recorder.seen.back().folder, fullText(&root));
    ASSERT_EQ(std::remove(deep.c_str()), 0);
    ASSERT_EQ(rmdir(sub.c_str()), 0);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kRemoved, sub); }));
    EXPECT_FALSE(recorder.seen.back().pathIsFolder);

    ASSERT_EQ(std::remove(renamed.c_str()), 0);
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kRemoved, renamed); }));
    settle(recorder, m_root);
    for (const auto& s : recorder.seen)
        EXPECT_NE(s.kind, 0);
    size_t changesOfContents = 0;
    for (const auto& s : recorder.seen)
        changesOfContents += s.path == renamed && s.kind == FileSystemChange::kAdded;
    EXPECT_EQ(changesOfContents, 0u);

    EXPECT_TRUE(m_monitor->removeWatch(&recorder, nullptr));
    EXPECT_FALSE(m_monitor->isThreadRunning());
    EXPECT_FALSE(m_monitor->removeWatch(&recorder, nullptr));
}

TEST_F(DirMonitorTest, TwoListenersShareOneWatch)
{
    Recorder first;
    Recorder second;
    const FNPath root = folderPath(m_root);
    ASSERT_TRUE(m_monitor->addWatch(&first, root, FNMonitor::kSubtree));
    ASSERT_TRUE(m_monitor->addWatch(&second, root, 0));
    EXPECT_EQ(m_monitor->getWatchedCount(), 1);
    EXPECT_EQ(m_monitor->getUseCount(root), 2);

    const std::string file = m_root + "/both.wav";
    touch(file);
    ASSERT_TRUE(deliverUntil([&] {
        return first.has(FileSystemChange::kAdded, file) && second.has(FileSystemChange::kAdded, file);
    }));

    // Removing one listener keeps the folder watched for the other.
    EXPECT_TRUE(m_monitor->removeWatch(&first, &root));
    EXPECT_EQ(m_monitor->getUseCount(root), 1);
    const std::string later = m_root + "/later.wav";
    touch(later);
    ASSERT_TRUE(deliverUntil([&] { return second.has(FileSystemChange::kAdded, later); }));
    EXPECT_FALSE(first.has(FileSystemChange::kAdded, later));

    EXPECT_TRUE(m_monitor->removeWatch(&second, &root));
    EXPECT_EQ(m_monitor->getWatchedCount(), 0);
    EXPECT_FALSE(m_monitor->isThreadRunning());
    // The next watch starts a new thread.
    ASSERT_TRUE(m_monitor->addWatch(&second, root, 0));
    EXPECT_TRUE(m_monitor->isThreadRunning());
}

TEST_F(DirMonitorTest, NestedWatchesEachReportTheirFolder)
{
    const std::string sub = m_root + "/B";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    Recorder outer;
    Recorder inner;
    const FNPath rootPath = folderPath(m_root);
    const FNPath subPath = folderPath(sub);
    ASSERT_TRUE(m_monitor->addWatch(&outer, rootPath, FNMonitor::kSubtree));
    ASSERT_TRUE(m_monitor->addWatch(&inner, subPath, FNMonitor::kSubtree));
    const std::string file = sub + "/c.wav";
    touch(file);
    ASSERT_TRUE(deliverUntil([&] {
        return outer.has(FileSystemChange::kAdded, file) && inner.has(FileSystemChange::kAdded, file);
    }));
    EXPECT_EQ(outer.seen.back().folder, fullText(&rootPath));
    EXPECT_EQ(inner.seen.back().folder, fullText(&subPath));
}

TEST_F(DirMonitorTest, ExclusionsDropChanges)
{
    Recorder recorder;
    ASSERT_TRUE(m_monitor->addWatch(&recorder, folderPath(m_root), FNMonitor::kSubtree));
    m_monitor->addExclusion((m_root + "/Skip*").c_str());
    m_monitor->addExclusion((m_root + "/SKIP*").c_str()); // kept once
    touch(m_root + "/skipped.wav");
    touch(m_root + "/kept.wav");
    ASSERT_TRUE(deliverUntil([&] { return recorder.has(FileSystemChange::kAdded, m_root + "/kept.wav"); }));
    settle(recorder, m_root);
    EXPECT_FALSE(recorder.has(FileSystemChange::kAdded, m_root + "/skipped.wav"));
}

TEST_F(DirMonitorTest, RefusesFoldersThatCannotBeWatched)
{
    Recorder recorder;
    EXPECT_FALSE(m_monitor->addWatch(&recorder, folderPath(m_root + "/missing"), 0));
    EXPECT_EQ(m_monitor->getWatchedCount(), 0);
    EXPECT_FALSE(m_monitor->removeWatch(&recorder, nullptr));
    EXPECT_FALSE(m_monitor->isThreadRunning());
}

TEST(DirMonitorInstance, AnswersNullAfterShutdown)
{
    FNMonitor* monitor = FNMonitor::instance();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(FNMonitor::instance(), monitor);
    FNMonitor::shutDown();
    EXPECT_EQ(FNMonitor::instance(), nullptr);
}

TEST(DirWatchOverflow, BecomesARescanNoticeAndWatchingGoesOn)
{
    char pattern[] = "/tmp/dirwatchXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    platform::DirWatch watch;
    const int32_t id = watch.addRoot(root, false);
    ASSERT_GE(id, 0);
    // More changes than the kernel queues (16384 by default) while nobody reads.
    int32_t limit = 16384;
    if (FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(f, "%d", &limit) != 1)
            limit = 16384;
        std::fclose(f);
    }
    if (limit > 200000)
        GTEST_SKIP() << "the kernel queue is too long to overflow quickly";
    const std::string file = root + "/x";
    for (int32_t i = 0; i <= limit / 2 + 10; ++i) {
        touch(file);
        ASSERT_EQ(std::remove(file.c_str()), 0);
    }
    std::vector<platform::DirEvent> events;
    bool overflow = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!overflow && std::chrono::steady_clock::now() < end) {
        events.clear();
        ASSERT_TRUE(watch.readEvents(events, 1000));
        for (const auto& e : events)
            overflow |= e.kind == platform::DirEvent::Overflow && e.root == id && e.path == root;
    }
    ASSERT_TRUE(overflow);
    touch(root + "/after");
    bool after = false;
    while (!after && std::chrono::steady_clock::now() < end) {
        events.clear();
        ASSERT_TRUE(watch.readEvents(events, 1000));
        for (const auto& e : events)
            after |= e.kind == platform::DirEvent::Added && e.path == root + "/after";
    }
    EXPECT_TRUE(after);
    (void)!system(("rm -rf '" + root + "'").c_str());
}

}  // namespace dirmonitor_test
