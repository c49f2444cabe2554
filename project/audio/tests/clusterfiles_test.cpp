#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "files/path/fnpath.h"
#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"
#include "project/audiofiles/audiofile.h"

namespace clusterfiles_test {

// An audio file without a file behind it: a path, a frame count and the flags the clusters ask for.
class ClusterFakeFile : public AudioFile {
public:
    ClusterFakeFile(const std::string& path, int64_t frames)
        : m_path(Orvantide::IPtr<FNPath>::adopt(new FNPath(path.c_str(), FPath::kFile))), m_frames(frames)
    {
    }

    CmObject* getSourceObject() override { return m_path.get(); }
    int64_t getFrameCount() override { return m_frames; }
    int32_t getFrameSize() override { return 2; }
    int32_t getSampleSize() override { return 16; }
    bool isAvailable() override { return available; }
    bool refreshAvailability() override
    {
        ++refreshes;
        return available;
    }
    // The file is found at its new place, with the length it has there.
    bool relocate(CmObject* source) override
    {
        auto* path = castTo<FPath>(source);
        if (path == nullptr)
            return false;
        Orvantide::String text;
        (void)path->getFullPath(text);
        m_path = Orvantide::IPtr<FNPath>::adopt(new FNPath(text.getText(), FPath::kFile));
        available = true;
        m_frames = framesAtNewPlace;
        return true;
    }
    void setReadOnly() { m_flags |= kReadOnly; }
    void setFrames(int64_t frames) { m_frames = frames; }
    const FNPath& path() const { return *m_path; }

    bool available = true;
    int32_t refreshes = 0;
    int64_t framesAtNewPlace = 0;

private:
    Orvantide::IPtr<FNPath> m_path;
    int64_t m_frames;
};

// A file of a class of its own below the audio-file class.
class ClusterFakeSubFile : public ClusterFakeFile {
    CM_DECLARE_CLASS(ClusterFakeSubFile, ClusterFakeFile)
public:
    using ClusterFakeFile::ClusterFakeFile;
};
CM_CLASS_WITHOUT_RECORD(ClusterFakeSubFile)

namespace {

using FilePtr = Orvantide::IPtr<ClusterFakeFile>;

FilePtr fakeFile(const std::string& path, int64_t frames)
{
    return FilePtr::adopt(new ClusterFakeFile(path, frames));
}

Orvantide::IPtr<AudioCluster> over(AudioStream* stream)
{
    return Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(stream));
}

std::string nameOf(const FPath& path)
{
    return path.getName().getText() ? path.getName().getText() : "";
}

// A folder of its own for the test, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        m_path = std::filesystem::path(testing::TempDir()) /
                 ("clusterfiles_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    FNPath folderPath() const { return FNPath(m_path.string().c_str(), FPath::kFolder); }

private:
    std::filesystem::path m_path;
};

} // namespace

TEST(ClusterFiles, AnswerThroughTheirAudioFile)
{
    auto file = fakeFile("/audio/Take1.wav", 1000);
    auto cluster = over(file.get());
    EXPECT_EQ(cluster->getAudioFile(), file.get());
    EXPECT_TRUE(cluster->isWholeFile());
    cluster->setLocked(true);
    EXPECT_TRUE(file->isLocked());
    EXPECT_TRUE(cluster->isLocked());
    EXPECT_FALSE(cluster->isReadOnly());
    file->setReadOnly();
    EXPECT_TRUE(cluster->isReadOnly()) << "one segment: the file's";

    auto memory = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    ASSERT_EQ(memory->setFrameCount(10), true);
    auto plain = over(memory.get());
    EXPECT_EQ(plain->getAudioFile(), nullptr);
    plain->setLocked(true);
    EXPECT_FALSE(plain->isLocked()) << "no file to lock";
    EXPECT_FALSE(memory->isLocked());
    EXPECT_FALSE(plain->isWholeFile()) << "its segment reads a stream that is no file";

    auto sub = FilePtr::adopt(new ClusterFakeSubFile("/audio/Loop.rx2", 50));
    ASSERT_TRUE(cluster->insertAt(1000, 10, memory.get()));
    ASSERT_TRUE(cluster->insertAt(1010, 50, sub.get()));
    EXPECT_EQ(cluster->countAudioFiles(), 1) << "only the files of exactly the file class";
    EXPECT_EQ(cluster->audioFileAt(0), file.get());
    EXPECT_EQ(cluster->audioFileAt(1), sub.get()) << "any class of file, skipping the memory stream";
    EXPECT_EQ(cluster->audioFileAt(2), nullptr);
    EXPECT_EQ(cluster->audioFileAt(-1), nullptr);
    EXPECT_FALSE(cluster->isWholeFile()) << "more than one substream";
}

TEST(ClusterFiles, FollowTheirFileWhenItIsFoundOrChanges)
{
    auto file = fakeFile("/old/Take1.wav", 1000);
    auto cluster = over(file.get());
    file->available = false;
    file->framesAtNewPlace = 1200;
    FNPath moved("/new/Take1.wav", FPath::kFile);
    EXPECT_TRUE(cluster->relocate(&moved));
    EXPECT_TRUE(file->path().isEqual(&moved));
    EXPECT_EQ(cluster->getFrameCount(), 1200) << "the whole missing file was found with its new length";

    file->available = true;
    file->framesAtNewPlace = 1500;
    EXPECT_TRUE(cluster->relocate(&moved));
    EXPECT_EQ(cluster->getFrameCount(), 1200) << "a file that was there keeps the cluster as it was";

    ASSERT_TRUE(cluster->removeRange(100, 100));
    file->available = false;
    EXPECT_TRUE(cluster->relocate(&moved));
    EXPECT_EQ(cluster->getFrameCount(), 1100) << "an edited cluster is no whole file";

    auto plain = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster);
    EXPECT_TRUE(plain->relocate(&moved)) << "nothing to move";

    // Growing and shrinking files.
    auto grown = fakeFile("/a/Rec.wav", 100);
    auto recording = over(grown.get());
    grown->setFrames(150);
    EXPECT_TRUE(recording->syncLength());
    EXPECT_EQ(recording->getFrameCount(), 150);
    EXPECT_FALSE(recording->syncLength()) << "nothing changed";
    grown->setFrames(120);
    EXPECT_TRUE(recording->checkFileLength(0)) << "one segment follows the file";
    EXPECT_EQ(recording->getFrameCount(), 120);
    EXPECT_FALSE(recording->checkFileLength(1)) << "no second file";
    ASSERT_TRUE(recording->insertAt(60, 10, nullptr));
    grown->setFrames(100);
    EXPECT_FALSE(recording->checkFileLength(0)) << "pieces cannot follow a shorter file";
    grown->available = false;
    EXPECT_FALSE(recording->checkFileLength(0)) << "a missing file";

    // Availability asks every file.
    auto second = fakeFile("/a/Other.wav", 100);
    ASSERT_TRUE(cluster->insertAt(0, 10, second.get()));
    second->available = false;
    file->refreshes = 0;
    EXPECT_FALSE(cluster->refreshAvailability());
    EXPECT_EQ(file->refreshes, 1);
    EXPECT_EQ(second->refreshes, 1);
}

TEST(ClusterFiles, KeepTheirSubstreamsInOrder)
{
    auto main = fakeFile("/a/Main.wav", 1000);
    auto used = fakeFile("/a/Used.wav", 100);
    auto idle = fakeFile("/a/Idle.wav", 100);
    auto memory = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    ASSERT_TRUE(memory->setFrameCount(100));
    auto cluster = over(main.get());
    ASSERT_TRUE(cluster->insertAt(0, 10, used.get()));
    ASSERT_TRUE(cluster->insertAt(0, 10, idle.get()));
    ASSERT_TRUE(cluster->insertAt(0, 10, memory.get()));
    ASSERT_TRUE(cluster->removeRange(0, 20)); // the memory stream's and the idle file's pieces
    ASSERT_EQ(cluster->countSubstreams(), 4);
    cluster->dropIdleSubstreams();
    ASSERT_EQ(cluster->countSubstreams(), 3) << "only the idle file goes";
    EXPECT_EQ(cluster->getSubstream(0), main.get());
    EXPECT_EQ(cluster->getSubstream(1), used.get());
    EXPECT_EQ(cluster->getSubstream(2), memory.get()) << "a stream that is no file stays";

    cluster->makeMainStream(used.get());
    EXPECT_EQ(cluster->getMainStream(), used.get());
    EXPECT_EQ(cluster->getSubstream(1), main.get());
    cluster->makeMainStream(idle.get());
    EXPECT_EQ(cluster->getMainStream(), used.get()) << "no substream: nothing";

    // Segments: used 0..9, main 10..1009.
    ASSERT_TRUE(cluster->insertAt(500, 20, nullptr));
    std::vector<AClusterSegment*> found;
    cluster->collectSegments(found, 9, 600);
    ASSERT_EQ(found.size(), 3u) << "from the first ending after 9 to the last starting by 600";
    EXPECT_EQ(found[0]->getStart(), 10);
    EXPECT_EQ(found[1]->getStream(), nullptr);
    EXPECT_EQ(cluster->nextSegmentWithStream(found[0]), found[2]);
    EXPECT_EQ(cluster->nextSegmentWithStream(found[2]), nullptr);

    AudioCluster copy;
    copy.assign(*cluster);
    EXPECT_TRUE(copy.isEqual(cluster.get()));
    EXPECT_EQ(copy.getMainStream(), used.get());
    EXPECT_NE(copy.getSegment(0), cluster->getSegment(0)) << "segments are copied";
}

TEST(ClusterSiblings, AreNumberedAfterTheMainFileAndItsNumberedFiles)
{
    struct Case {
        const char* main;
        std::vector<const char*> others;
        const char* expected;
    };
    const Case cases[] = {
        {"Take7.wav", {}, "Take8.wav"},
        {"Take.wav", {}, "Take1.wav"},
        {"Take7.wav", {"Take9.wav", "Other12.wav", "Take3.wav", "Take.wav"}, "Take10.wav"},
        {"Take7.wav", {"take20.wav", "Take 20.wav"}, "Take8.wav"},
        {"Take007", {}, "Take8"},
        {"Take99999999999999.wav", {}, "Take1000000000.wav"},
        {"123.wav", {"124.wav"}, "125.wav"},
    };
    for (const auto& c : cases) {
        auto main = fakeFile(std::string("/audio/") + c.main, 100);
        auto cluster = over(main.get());
        std::vector<FilePtr> others;
        for (const char* name : c.others) {
            others.push_back(fakeFile(std::string("/audio/") + name, 10));
            ASSERT_TRUE(cluster->insertAt(0, 1, others.back().get()));
        }
        auto path = cluster->siblingPath(nullptr);
        ASSERT_TRUE(path) << c.main;
        EXPECT_EQ(nameOf(*path), c.expected) << c.main;
        Orvantide::String folder = path->folderText();
        EXPECT_STREQ(folder.getText(), "/audio/") << c.main;
    }
}

TEST(ClusterSiblings, CountOnlyFilesOfTheFolderAskedForAndNeverAnExistingFile)
{
    TempFolder here;
    auto main = fakeFile(here.file("Take7.wav"), 100);
    auto cluster = over(main.get());
    auto neighbour = fakeFile(here.file("Take20.wav"), 10);
    ASSERT_TRUE(cluster->insertAt(0, 1, neighbour.get()));
    auto elsewhere = fakeFile("/elsewhere/sub/Take11.wav", 10);
    ASSERT_TRUE(cluster->insertAt(0, 1, elsewhere.get()));

    auto beside = cluster->siblingPath(nullptr);
    ASSERT_TRUE(beside);
    EXPECT_EQ(nameOf(*beside), "Take21.wav") << "every numbered file counts";

    const FNPath sub("/elsewhere/sub", FPath::kFolder);
    auto inSub = cluster->siblingPath(&sub);
    ASSERT_TRUE(inSub);
    EXPECT_EQ(nameOf(*inSub), "Take12.wav") << "only the files in the folder";
    EXPECT_STREQ(Orvantide::String(inSub->folderText()).getText(), "/elsewhere/sub/");

    std::ofstream(here.file("Take21.wav")) << "taken";
    auto unique = cluster->siblingPath(nullptr);
    ASSERT_TRUE(unique);
    EXPECT_NE(nameOf(*unique), "Take21.wav") << "an existing file is never the sibling";
    EXPECT_FALSE(std::filesystem::exists(here.file(nameOf(*unique))));

    const FNPath notAFolder("/elsewhere/sub/file.wav", FPath::kFile);
    EXPECT_FALSE(cluster->siblingPath(&notAFolder));
    auto memory = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    EXPECT_FALSE(over(memory.get())->siblingPath(nullptr)) << "no main file path";
}

namespace {

struct MadeFile {
    std::string path;
    uint32_t readerFlags = 0;
    AudioStream* formatOf = nullptr;
};
MadeFile s_made;

Orvantide::IPtr<AudioStream> makeFakeFile(const FPath& path, bool, uint32_t readerFlags,
                                          AudioStream* formatOf)
{
    Orvantide::String text;
    (void)path.getFullPath(text);
    s_made = {text.getText(), readerFlags, formatOf};
    return Orvantide::IPtr<AudioStream>::adopt(new ClusterFakeFile(text.getText(), 0));
}

// Installs the test's file maker for one test and puts back what was there.
class WithFileMaker {
public:
    WithFileMaker() : m_before(AudioCluster::setFileMaker(&makeFakeFile)) {}
    ~WithFileMaker() { (void)AudioCluster::setFileMaker(m_before); }

private:
    AudioCluster::FileMaker m_before;
};

} // namespace

TEST(ClusterSiblings, AreClustersOverANewEmptyFile)
{
    auto main = fakeFile("/audio/Take1.wav", 1000);
    auto cluster = over(main.get());
    EXPECT_FALSE(cluster->createSiblingCluster(nullptr, false)) << "no file maker installed";
    {
        WithFileMaker maker;
        for (const bool flag : {false, true}) {
            auto sibling = cluster->createSiblingCluster(nullptr, flag);
            ASSERT_TRUE(sibling);
            EXPECT_EQ(s_made.path, "/audio/Take2.wav");
            EXPECT_EQ(s_made.readerFlags, flag ? AudioCluster::kSiblingReaderFlag : 0u);
            EXPECT_EQ(s_made.formatOf, main.get()) << "the new file takes the main stream's format";
            ASSERT_EQ(sibling->countSegments(), 1);
            EXPECT_EQ(sibling->getSegment(0)->getLength(), 0);
            EXPECT_TRUE(sibling->getMainStream()->isA(AudioCluster::kAudioFileClass));
        }
        AudioCluster overPath(FNPath("/audio/Other.wav", FPath::kFile), true);
        EXPECT_EQ(s_made.path, "/audio/Other.wav");
        EXPECT_EQ(overPath.countSubstreams(), 1);
    }
    AudioCluster withoutMaker(FNPath("/audio/Other.wav", FPath::kFile), true);
    EXPECT_EQ(withoutMaker.countSubstreams(), 0);
}

} // namespace clusterfiles_test
