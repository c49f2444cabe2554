#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <string>

#include "files/component/fhostfileiterator.h"
#include "files/component/fhostfilesystem.h"
#include "files/component/fhostpath.h"
#include "files/component/ihostfileiterator.h"
#include "files/component/ihostfilesystem.h"
#include "files/component/ihostpath.h"
#include "files/path/fnpath.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/ibstream.h"
#include "foundation/text/cmtime.h"
#include "platform/tests/tempfolder.h"

namespace hostinterfaces_test {

using namespace Orvantide;

namespace {

const FUID kPathId(0xA1C994FE, 0x749E4BFD, 0xAE8F5A05, 0x5AFE8B5E);
const FUID kPathId2(0x6A5B5808, 0x6DF24D23, 0x9BE7B86E, 0x0540D4BC);
const FUID kFileSystemId(0xE75C4FCC, 0x3E32494D, 0x85F22763, 0x851CEED4);
const FUID kFileSystemId2(0xA1EBF758, 0x29F542BB, 0x8C3F6165, 0xA2284D4B);
const FUID kIteratorId(0x0E02C7B9, 0xED1D4612, 0xAEFCDB68, 0x382D04ED);

class HostInterfaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runStartupFunctions(); }
};

IPtr<IHostPath> newPath(const FUID& id = kPathId)
{
    return IPtr<IHostPath>::adopt(static_cast<IHostPath*>(createHostClassObject(id.data())));
}

IPtr<IHostPath> pathFor(const std::string& text, int32_t kind = 0)
{
    IPtr<IHostPath> path = newPath();
    EXPECT_EQ(path->setFullPath(text.c_str(), kind), kResultOk);
    return path;
}

CmObject* objectOf(FUnknown* unknown)
{
    void* object = nullptr;
    EXPECT_EQ(unknown->queryInterface(CmObject::cmObjectIid, &object), kResultOk);
    return static_cast<CmObject*>(object);
}

IHostFileSystem* fileSystem(const FUID& id = kFileSystemId)
{
    return static_cast<IHostFileSystem*>(createHostClassObject(id.data()));
}

std::string fullPath(IHostPath* path)
{
    char buffer[1024] = {};
    EXPECT_EQ(path->getFullPath(buffer), kResultOk);
    return buffer;
}

} // namespace

TEST_F(HostInterfaces, IdentifiersAreTheClassIds)
{
    EXPECT_EQ(std::memcmp(IHostPath::iid, kPathId.data(), 16), 0);
    EXPECT_EQ(std::memcmp(IHostPath::alternateIid, kPathId2.data(), 16), 0);
    EXPECT_EQ(std::memcmp(IHostFileSystem::iid, kFileSystemId.data(), 16), 0);
    EXPECT_EQ(std::memcmp(IHostFileSystem::alternateIid, kFileSystemId2.data(), 16), 0);
    EXPECT_EQ(std::memcmp(IHostFileIterator::iid, kIteratorId.data(), 16), 0);
}

// --- paths

TEST_F(HostInterfaces, EachPathIdMakesANewIndependentEmptyFilePath)
{
    IPtr<IHostPath> first = newPath();
    IPtr<IHostPath> second = newPath();
    IPtr<IHostPath> third = newPath(kPathId2);
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(fullPath(first.get()), "");
    int32_t kind = -1;
    EXPECT_EQ(third->getKind(&kind), kResultOk);
    EXPECT_EQ(kind, 0);

    ASSERT_EQ(first->setFullPath("/tmp/Song.wav", 0), kResultOk);
    EXPECT_EQ(fullPath(first.get()), "/tmp/Song.wav");
    EXPECT_EQ(fullPath(second.get()), "");
    EXPECT_EQ(objectOf(first.get())->getRefCount(), 1);
    EXPECT_TRUE(objectOf(first.get())->isA("FNPath"));
}

TEST_F(HostInterfaces, PathQueryAnswersBothIdsWithTheSameInterfaceAndCountsThroughThePath)
{
    IPtr<IHostPath> path = newPath();
    CmObject* object = objectOf(path.get());
    for (const FUID* id : {&kPathId, &kPathId2}) {
        void* answered = nullptr;
        ASSERT_EQ(path->queryInterface(id->data(), &answered), kResultOk);
        EXPECT_EQ(answered, path.get());
        EXPECT_EQ(object->getRefCount(), 2);
        static_cast<IHostPath*>(answered)->release();
    }
    void* none = nullptr;
    EXPECT_EQ(path->queryInterface(kIteratorId.data(), &none), kNoInterface);
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST_F(HostInterfaces, PathTextsAndKinds)
{
    IPtr<IHostPath> path = pathFor("/home/u/Audio/Take 1.wav");
    char text[300] = {};
    ASSERT_EQ(path->getName(text), kResultOk);
    EXPECT_STREQ(text, "Take 1.wav");
    ASSERT_EQ(path->getFolder(text), kResultOk);
    EXPECT_STREQ(text, "/home/u/Audio/");
    ASSERT_EQ(path->getNameWithoutExtension(text), kResultOk);
    EXPECT_STREQ(text, "Take 1");
    ASSERT_EQ(path->setName("Other.aif"), kResultOk);
    EXPECT_EQ(fullPath(path.get()), "/home/u/Audio/Other.aif");

    ASSERT_EQ(path->ascend(), kResultOk);
    EXPECT_EQ(fullPath(path.get()), "/home/u/Audio");
    ASSERT_EQ(path->descend("Mix.wav", 0), kResultOk);
    EXPECT_EQ(fullPath(path.get()), "/home/u/Audio/Mix.wav");

    IPtr<IHostPath> root = pathFor("/", 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(root->ascend(), kResultOk) << "ascend answers 0 also at the top";

    struct Case { int32_t given; int32_t kept; };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x10001, 0}};
    for (const auto& c : cases) {
        int32_t kind = -1;
        ASSERT_EQ(path->setFullPath("/tmp/x", c.given), kResultOk);
        ASSERT_EQ(path->getKind(&kind), kResultOk);
        EXPECT_EQ(kind, c.kept) << "setFullPath kind " << c.given;
        ASSERT_EQ(path->descend("y", c.given), kResultOk);
        ASSERT_EQ(path->getKind(&kind), kResultOk);
        EXPECT_EQ(kind, c.kept) << "descend kind " << c.given;
    }
    EXPECT_EQ(path->getKind(nullptr), kInvalidArgument);
    EXPECT_EQ(path->getFullPath(nullptr), kInvalidArgument);
}

// Out buffers hold 260 characters: a longer text is refused and nothing is written.
TEST_F(HostInterfaces, TextsLongerThanTheBufferAreRefusedWithoutWriting)
{
    constexpr size_t kDocumented = 260;
    const std::string longName(300, 'n');
    struct Case {
        std::string fullText;
        tresult full;
        tresult name;
    };
    const Case cases[] = {
        {"/" + std::string(258, 'a'), kResultOk, kResultOk},          // 259 characters and the zero
        {"/" + std::string(259, 'a'), kResultFalse, kResultOk},       // one too many
        {"/tmp/" + longName, kResultFalse, kResultFalse},
    };
    for (const auto& c : cases) {
        IPtr<IHostPath> path = pathFor(c.fullText);
        char buffer[kDocumented + 64];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(path->getFullPath(buffer), c.full) << c.fullText.size();
        if (c.full == kResultOk) {
            EXPECT_EQ(std::string(buffer), c.fullText);
        } else {
            EXPECT_EQ(buffer[0], 'Z') << "nothing written for " << c.fullText.size();
        }
        for (size_t i = kDocumented; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'Z') << "written past the buffer at " << i;
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(path->getName(buffer), c.name);
        EXPECT_EQ(path->getNameWithoutExtension(buffer), c.name);
        for (size_t i = kDocumented; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'Z') << "written past the buffer at " << i;
    }

    // A path made from a long URL, or grown by descending, is refused the same way.
    IHostPath* raw = nullptr;
    ASSERT_EQ(fileSystem()->pathFromUrl(("file:///tmp/" + longName).c_str(), &raw), kResultOk);
    IPtr<IHostPath> fromUrl = IPtr<IHostPath>::adopt(raw);
    IPtr<IHostPath> grown = pathFor("/tmp", 1);
    ASSERT_EQ(grown->descend(longName.c_str(), 0), kResultOk);
    for (IHostPath* path : {fromUrl.get(), grown.get()}) {
        char buffer[kDocumented + 64];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(path->getFullPath(buffer), kResultFalse);
        EXPECT_EQ(path->getFolder(buffer), kResultOk);
        EXPECT_STREQ(buffer, "/tmp/");
        for (size_t i = kDocumented; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'Z') << "written past the buffer at " << i;
    }
}

// Components speak the code page; the path holds the file system's bytes, and a name without a
// code-page form is never handed out as another name.
TEST_F(HostInterfaces, TextsCrossInTheCodePage)
{
    IPtr<IHostPath> path = pathFor("/tmp/Caf\xE9.wav");
    CmObject* object = objectOf(path.get());
    EXPECT_EQ(castTo<FNPath>(object)->getSystemText(), "/tmp/Caf\xC3\xA9.wav");
    EXPECT_EQ(fullPath(path.get()), "/tmp/Caf\xE9.wav");

    ASSERT_EQ(path->setName("\xE9t\xE9"), kResultOk);
    EXPECT_EQ(castTo<FNPath>(object)->getSystemText(), "/tmp/\xC3\xA9t\xC3\xA9");

    castTo<FNPath>(object)->setSystemText("/tmp/\xE6\x97\xA5\xE6\x9C\xAC.txt", FPath::kFile);
    char buffer[300];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(path->getFullPath(buffer), kResultFalse);
    EXPECT_EQ(path->getName(buffer), kResultFalse);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(path->getFolder(buffer), kResultOk);
    EXPECT_STREQ(buffer, "/tmp/");
}

TEST_F(HostInterfaces, ExtensionLongerThan31CharactersIsRefused)
{
    struct Case { const char* name; tresult result; const char* extension; };
    const Case cases[] = {
        {"Song.wav", kResultOk, "wav"},
        {"Song.abcdefghijklmnopqrstuvwxyz01234", kResultOk, "abcdefghijklmnopqrstuvwxyz01234"}, // 31
        {"Song.aVeryLongExtensionOfMoreThan31Characters", kResultFalse, ""},
        {"Song", kResultFalse, ""},
    };
    for (const auto& c : cases) {
        IPtr<IHostPath> path = pathFor(std::string("/tmp/") + c.name);
        char text[300] = {};
        EXPECT_EQ(path->getExtension(text), c.result) << c.name;
        EXPECT_STREQ(text, c.extension) << c.name;
    }
}

TEST_F(HostInterfaces, CloneIsAnIndependentCopyWithItsOwnReference)
{
    IPtr<IHostPath> path = pathFor("/tmp/A.wav");
    IHostPath* raw = nullptr;
    ASSERT_EQ(path->clone(&raw), kResultOk);
    IPtr<IHostPath> copy = IPtr<IHostPath>::adopt(raw);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), path.get());
    EXPECT_EQ(fullPath(copy.get()), "/tmp/A.wav");
    ASSERT_EQ(copy->setName("B.wav"), kResultOk);
    EXPECT_EQ(fullPath(path.get()), "/tmp/A.wav");
    EXPECT_EQ(objectOf(copy.get())->getRefCount(), 1);
    EXPECT_EQ(path->clone(nullptr), kInvalidArgument);
}

TEST_F(HostInterfaces, FileTypeCrossesAsTheComponentRecord)
{
    IPtr<IHostPath> path = pathFor("/tmp/A.xyz");
    FFileType::ComponentRecord in = {};
    in.macType = 0x54455854;
    std::strcpy(in.dosExtension, "xyz");
    std::strcpy(in.description, "Test Type");
    ASSERT_EQ(path->setFileType(&in), kResultOk);
    FFileType::ComponentRecord out = {};
    ASSERT_EQ(path->getFileType(&out), kResultOk);
    EXPECT_EQ(out.macType, in.macType);
    EXPECT_STREQ(out.dosExtension, "xyz");
    EXPECT_STREQ(out.description, "Test Type");
    EXPECT_EQ(path->setFileType(nullptr), kInvalidArgument);
}

// --- the file system

TEST_F(HostInterfaces, FileSystemIsProgramWideAndSurvivesAnyNumberOfReleases)
{
    IHostFileSystem* system = fileSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(fileSystem(kFileSystemId2), system);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(system->release(), 1u);
    EXPECT_EQ(system->addRef(), 1u);
    void* answered = nullptr;
    ASSERT_EQ(system->queryInterface(kFileSystemId2.data(), &answered), kResultOk);
    EXPECT_EQ(answered, system);
    CmObject* object = objectOf(system);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isA("FNFileSystem"));
    TempFolder folder;
    bool found = false;
    EXPECT_EQ(system->exists(pathFor(folder.path(), 1).get(), &found), kResultOk);
    EXPECT_TRUE(found);
}

TEST_F(HostInterfaces, ExistsOnAMissingFileAnswersFalse)
{
    TempFolder folder;
    IHostFileSystem* system = fileSystem();
    bool found = true;
    EXPECT_EQ(system->exists(pathFor(folder.file("missing.wav")).get(), &found), kResultFalse);
    EXPECT_FALSE(found);
    EXPECT_EQ(system->exists(pathFor(folder.file("missing.wav")).get(), nullptr), kResultFalse);
}

TEST_F(HostInterfaces, ArgumentsMustBeNativePaths)
{
    IHostFileSystem* system = fileSystem();
    IPtr<FFileType> notAPath = IPtr<FFileType>::adopt(new FFileType());
    bool found = false;
    EXPECT_EQ(system->exists(nullptr, &found), kInvalidArgument);
    EXPECT_EQ(system->exists(notAPath.get(), &found), kInvalidArgument);
    EXPECT_EQ(system->remove(notAPath.get()), kInvalidArgument);
    EXPECT_EQ(system->folderExists(nullptr), kInvalidArgument);
    EXPECT_EQ(system->closeStream(pathFor("/tmp/x").get()), kInvalidArgument);
    IBStream* stream = reinterpret_cast<IBStream*>(1);
    EXPECT_EQ(system->openFile(notAPath.get(), 1, &stream), kInvalidArgument);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(notAPath->getRefCount(), 1);
}

TEST_F(HostInterfaces, FileLifeThroughTheInterfaces)
{
    TempFolder folder;
    IHostFileSystem* system = fileSystem();
    IPtr<IHostPath> sub = pathFor(folder.file("Sub"), 1);
    EXPECT_EQ(system->folderExists(sub.get()), kResultFalse);
    ASSERT_EQ(system->createFolder(sub.get()), kResultOk);
    EXPECT_EQ(system->folderExists(sub.get()), kResultOk);

    IPtr<IHostPath> file = pathFor(folder.file("Sub/Take.raw"));
    IBStream* raw = nullptr;
    ASSERT_EQ(system->createFile(file.get(), 0x02, &raw), kResultOk);
    ASSERT_NE(raw, nullptr);
    IPtr<IBStream> stream = IPtr<IBStream>::adopt(raw);
    int32_t written = 0;
    ASSERT_EQ(stream->write("hello", 5, &written), kResultOk);
    EXPECT_EQ(written, 5);
    EXPECT_EQ(system->closeStream(stream.get()), kResultOk);
    stream = {};

    ASSERT_EQ(system->openFile(file.get(), 0x01, &raw), kResultOk);
    stream = IPtr<IBStream>::adopt(raw);
    char bytes[8] = {};
    int32_t got = 0;
    ASSERT_EQ(stream->read(bytes, 8, &got), kResultOk);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(got)), "hello");
    EXPECT_EQ(system->closeStream(stream.get()), kResultOk);
    stream = {};

    ASSERT_EQ(system->openFile(pathFor(folder.file("none")).get(), 0x01, &raw), kResultFalse);
    EXPECT_EQ(raw, nullptr);

    ASSERT_EQ(system->rename(file.get(), "Renamed.raw"), kResultOk);
    EXPECT_EQ(system->exists(pathFor(folder.file("Sub/Renamed.raw")).get(), nullptr), kResultOk);
    IPtr<IHostPath> moved = pathFor(folder.file("Moved.raw"));
    ASSERT_EQ(system->move(pathFor(folder.file("Sub/Renamed.raw")).get(), moved.get(), 0), kResultOk);
    EXPECT_EQ(system->exists(moved.get(), nullptr), kResultOk);
    ASSERT_EQ(system->remove(moved.get()), kResultOk);
    EXPECT_EQ(system->exists(moved.get(), nullptr), kResultFalse);

    std::ofstream(folder.file("Sub/inner.txt")) << "x";
    ASSERT_EQ(system->remove(sub.get()), kResultOk) << "a folder goes with its content";
    EXPECT_EQ(system->folderExists(sub.get()), kResultFalse);
    EXPECT_EQ(system->remove(sub.get()), kResultFalse);
}

TEST_F(HostInterfaces, FileTimeFillsATimeObject)
{
    TempFolder folder;
    std::ofstream(folder.file("a.txt")) << "x";
    IHostFileSystem* system = fileSystem();
    IPtr<IHostPath> file = pathFor(folder.file("a.txt"));
    IPtr<CmTime> time = IPtr<CmTime>::adopt(new CmTime());
    ASSERT_EQ(system->getFileTime(file.get(), 0, static_cast<CmObject*>(time.get())), kResultOk);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(time->toUnixTime() - now), 60);
    EXPECT_EQ(system->getFileTime(file.get(), 1, static_cast<CmObject*>(time.get())), kResultOk);
    EXPECT_EQ(system->getFileTime(file.get(), 2, static_cast<CmObject*>(time.get())), kInvalidArgument);
    EXPECT_EQ(system->getFileTime(file.get(), 0, nullptr), kInvalidArgument);
    EXPECT_EQ(system->getFileTime(file.get(), 0, file.get()), kInvalidArgument);
    EXPECT_EQ(system->getFileTime(pathFor(folder.file("none")).get(), 0, static_cast<CmObject*>(time.get())), kResultFalse);
    uint32_t serial = 7;
    EXPECT_EQ(system->getVolumeSerialNumber(file.get(), &serial), kResultOk);
    EXPECT_EQ(system->getVolumeSerialNumber(nullptr, &serial), kResultOk);
    EXPECT_EQ(serial, 0u);
}

TEST_F(HostInterfaces, MakeValidFileNameAnswersWhetherItChanged)
{
    IHostFileSystem* system = fileSystem();
    struct Case { const char* in; tresult result; const char* out; };
    const Case cases[] = {
        {"Song.wav", kResultFalse, "Song.wav"},
        {"a/b:c?.wav", kResultOk, "a_b_c_.wav"},
        {"", kResultFalse, ""},
    };
    for (const auto& c : cases) {
        char text[300] = {};
        std::strcpy(text, c.in);
        EXPECT_EQ(system->makeValidFileName(text), c.result) << c.in;
        EXPECT_STREQ(text, c.out) << c.in;
    }
    EXPECT_EQ(system->makeValidFileName(nullptr), kInvalidArgument);
}

TEST_F(HostInterfaces, PathFromUrlTakesTheUnescapedPathPart)
{
    IHostFileSystem* system = fileSystem();
    struct Case { const char* text; const char* full; };
    const Case cases[] = {
        {"file:///tmp/My%20Song.wav", "/tmp/My Song.wav"},
        {"http://host/a/b.txt?x=1#top", "/a/b.txt"},
        {"file:/tmp/x%41.wav", "/tmp/xA.wav"},
        {"file:///tmp/bad%2", "/tmp/bad%2"},
        {"file:///tmp/z%00.wav", "/tmp/z%00.wav"},
        {"/home/u/plain.wav", "/home/u/plain.wav"},
        {"C:\\Audio\\x.wav", "/Audio/x.wav"},
    };
    for (const auto& c : cases) {
        IHostPath* raw = nullptr;
        ASSERT_EQ(system->pathFromUrl(c.text, &raw), kResultOk) << c.text;
        IPtr<IHostPath> path = IPtr<IHostPath>::adopt(raw);
        EXPECT_EQ(fullPath(path.get()), c.full) << c.text;
        int32_t kind = -1;
        EXPECT_EQ(path->getKind(&kind), kResultOk);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(objectOf(path.get())->getRefCount(), 1);
    }
    EXPECT_EQ(system->pathFromUrl("x", nullptr), kInvalidArgument);
}

TEST_F(HostInterfaces, SelectionWithoutADialogServiceChoosesNothing)
{
    IHostFileSystem* system = fileSystem();
    IHostPath* path = reinterpret_cast<IHostPath*>(1);
    EXPECT_EQ(system->selectFile(0, "Open", nullptr, &path), kResultFalse);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(system->selectFolder(1, "Folder", nullptr, &path), kResultFalse);
    EXPECT_EQ(path, nullptr);
    FFileType::ComponentRecord record = {};
    FUnknown* list = nullptr;
    EXPECT_EQ(system->selectFiles("Open", &record, 1, nullptr, nullptr, 0, &list), kResultFalse);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(system->selectFiles("Open", nullptr, 1, nullptr, nullptr, 0, &list), kInvalidArgument);
    EXPECT_EQ(system->selectFiles("Open", &record, 1, nullptr, nullptr, 0, nullptr), kInvalidArgument);
}

// --- the iterator

TEST_F(HostInterfaces, IteratorListsAFolderAndStaysAtItsEnd)
{
    TempFolder folder;
    std::ofstream(folder.file("a.wav")) << "a";
    std::ofstream(folder.file("b.txt")) << "b";
    IPtr<IHostPath> sub = pathFor(folder.file("Sub"), 1);
    ASSERT_EQ(fileSystem()->createFolder(sub.get()), kResultOk);

    auto iterator = IPtr<IHostFileIterator>::adopt(
        static_cast<IHostFileIterator*>(createHostClassObject(kIteratorId.data())));
    ASSERT_TRUE(iterator);
    EXPECT_EQ(iterator->next(), nullptr) << "no folder before init";
    EXPECT_EQ(iterator->init(nullptr, 0), kInvalidArgument);
    IPtr<FFileType> notAPath = IPtr<FFileType>::adopt(new FFileType());
    EXPECT_EQ(iterator->init(notAPath.get(), 0), kInvalidArgument);
    ASSERT_EQ(iterator->init(pathFor(folder.path(), 1).get(), 0), kResultOk);

    for (int round = 0; round < 2; ++round) {
        std::set<std::string> names;
        std::set<std::string> folders;
        while (IHostPath* entry = iterator->next()) {
            EXPECT_EQ(objectOf(entry)->getRefCount(), 1) << "the entry belongs to the iterator";
            char name[300] = {};
            ASSERT_EQ(entry->getName(name), kResultOk);
            names.insert(name);
            int32_t kind = -1;
            ASSERT_EQ(entry->getKind(&kind), kResultOk);
            if (kind == 1)
                folders.insert(name);
            EXPECT_EQ(fullPath(entry), folder.file(name));
        }
        EXPECT_EQ(names, (std::set<std::string>{"a.wav", "b.txt", "Sub"}));
        EXPECT_EQ(folders, std::set<std::string>{"Sub"});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(iterator->next(), nullptr);
        EXPECT_EQ(iterator->reset(), kResultOk);
    }

    CmObject* object = objectOf(iterator.get());
    ASSERT_NE(object, nullptr);
    void* answered = nullptr;
    ASSERT_EQ(iterator->queryInterface(kIteratorId.data(), &answered), kResultOk);
    EXPECT_EQ(answered, iterator.get());
    EXPECT_EQ(object->getRefCount(), 2);
    static_cast<IHostFileIterator*>(answered)->release();
    EXPECT_EQ(object->getRefCount(), 1);
}

}  // namespace hostinterfaces_test
