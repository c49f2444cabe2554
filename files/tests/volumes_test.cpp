#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "files/system/fnlaunchpath.h"
#include "files/system/fnshell.h"
#include "files/system/fnvolumes.h"
#include "files/system/fnvolumewatcher.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmarray.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"
#include "foundation/stream/ffiletype.h"
#include "platform/volumes.h"

namespace volumes_test {

namespace {

// A mount table as the kernel writes it: optional fields of varying number, blanks escaped as
// "\040", a tab as "\011", a read-only mount, a line cut short, and a mount point mounted over.
const char kMountInfo[] = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/nonexistent-sda1 rw\n"
                          "23 22 0:5 / /proc rw,nosuid,nodev,noexec shared:12 - proc proc rw\n"
                          "24 22 0:21 / /dev/shm rw shared:3 master:2 - tmpfs tmpfs rw,size=100k\n"
                          "25 22 8:17 / /mnt/My\\040Disk rw,noatime - ext4 /dev/nonexistent-sdb1 rw\n"
                          "26 22 0:50 / /mnt/net rw - nfs4 server:/export rw,vers=4.2\n"
                          "27 22 11:0 / /media/cd ro,nosuid - iso9660 /dev/nonexistent-sr0 ro\n"
                          "28 22 0:51 / /mnt/tab\\011name rw - ext4 /dev/nonexistent-sdc1 rw\n"
                          "29 22 0:52 / /mnt/short rw - ext4\n"
                          "30 22 0:53 / /mnt/net rw - cifs //server/share rw\n"
                          "garbage line\n";

std::string trimmed(std::string text)
{
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

FNVolumes fixtureVolumes()
{
    return FNVolumes(platform::parseMountInfo(kMountInfo));
}

} // namespace

TEST(MountTable, ParsesEscapesOptionsAndOverMounts)
{
    const auto table = platform::parseMountInfo(kMountInfo);
    struct Expected {
        const char* mountPoint;
        const char* fsType;
        const char* source;
        bool readOnly;
    };
    const Expected expected[] = {
        {"/", "ext4", "/dev/nonexistent-sda1", false},
        {"/proc", "proc", "proc", false},
        {"/dev/shm", "tmpfs", "tmpfs", false},
        {"/mnt/My Disk", "ext4", "/dev/nonexistent-sdb1", false},
        {"/media/cd", "iso9660", "/dev/nonexistent-sr0", true},
        {"/mnt/tab\tname", "ext4", "/dev/nonexistent-sdc1", false},
        {"/mnt/net", "cifs", "//server/share", false}, // the later mount hides the nfs one
    };
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].mountPoint, expected[i].mountPoint) << i;
        EXPECT_EQ(table[i].fsType, expected[i].fsType) << i;
        EXPECT_EQ(table[i].source, expected[i].source) << i;
        EXPECT_EQ(table[i].readOnly, expected[i].readOnly) << i;
    }
}

TEST(MountTable, SurvivesHostileText)
{
    for (const char* text : {"", "\n\n", "1 2 3 4 5 6 -", "1 2 3 4 relative opts - ext4 /dev/x rw",
                             "1 2 3 / /a\\ rw - ext4 /dev/x", "1 2 3 / /a\\0 rw - ext4 /dev/x rw",
                             "1 2 3 / /a\\777 rw - - - -"}) {
        const auto table = platform::parseMountInfo(text);
        for (const auto& entry : table)
            EXPECT_EQ(entry.mountPoint.front(), '/') << text;
    }
    const auto odd = platform::parseMountInfo("1 2 3 / /a\\0 rw - ext4 /dev/x rw\n");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].mountPoint, "/a\\0") << "an incomplete escape stays as it is";
}

TEST(MountTable, KindsFollowFileSystemTypes)
{
    struct Case {
        const char* fsType;
        const char* source;
        uint32_t kind;
    };
    const Case cases[] = {
        {"ext4", "/dev/nonexistent-sda1", platform::kVolumeHardDisk},
        {"overlay", "overlay", platform::kVolumeHardDisk},
        {"tmpfs", "tmpfs", platform::kVolumeRamDisk},
        {"nfs4", "server:/x", platform::kVolumeNetwork},
        {"fuse.sshfs", "me@host:", platform::kVolumeNetwork},
        {"iso9660", "/dev/nonexistent-sr0", platform::kVolumeCompactDisc},
        {"udf", "/dev/nonexistent-sr0", platform::kVolumeCompactDisc},
        {"proc", "proc", platform::kVolumeUnknown},
        {"cgroup2", "cgroup2", platform::kVolumeUnknown},
    };
    for (const auto& c : cases) {
        platform::MountEntry entry;
        entry.mountPoint = "/x";
        entry.fsType = c.fsType;
        entry.source = c.source;
        EXPECT_EQ(platform::volumeKindOf(entry), c.kind) << c.fsType;
    }
}

TEST(MountTable, FindsTheInnermostMountOnFolderBoundaries)
{
    const auto table = platform::parseMountInfo(kMountInfo);
    struct Case {
        const char* path;
        const char* mountPoint;
    };
    const Case cases[] = {
        {"/mnt/My Disk/Audio/take.wav", "/mnt/My Disk"},
        {"/mnt/My Disk", "/mnt/My Disk"},
        {"/mnt/My Disks/x", "/"}, // a prefix that is no folder boundary
        {"/dev/shm", "/dev/shm"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        platform::MountEntry found;
        ASSERT_TRUE(platform::findMount(table, c.path, found)) << c.path;
        EXPECT_EQ(found.mountPoint, c.mountPoint) << c.path;
    }
    platform::MountEntry found;
    EXPECT_FALSE(platform::findMount(table, "relative/path", found));
    EXPECT_FALSE(platform::findMount({}, "/x", found));
}

TEST(Volumes, ListsOnlyTheKindsOfTheMask)
{
    const auto volumes = fixtureVolumes();
    struct Case {
        uint32_t mask;
        std::vector<std::string> roots;
    };
    const Case cases[] = {
        {FNVolumes::kHardDisk, {"/", "/mnt/My Disk", "/mnt/tab\tname"}},
        {FNVolumes::kNetwork | FNVolumes::kCompactDisc, {"/media/cd", "/mnt/net"}},
        {FNVolumes::kRamDisk, {"/dev/shm"}},
        {FNVolumes::kRemovable, {}},
        {FNVolumes::kAllKinds & ~FNVolumes::kArchive,
         {"/", "/dev/shm", "/mnt/My Disk", "/media/cd", "/mnt/tab\tname", "/mnt/net"}},
    };
    for (const auto& c : cases) {
        CmArray list;
        ASSERT_TRUE(volumes.listVolumes(list, c.mask));
        ASSERT_EQ(list.count(), static_cast<int32_t>(c.roots.size())) << c.mask;
        for (int32_t i = 0; i < list.count(); ++i) {
            auto* root = castTo<FNPath>(list.at(i));
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(root->isFolder());
            EXPECT_EQ(trimmed(root->getSystemText()), c.roots[static_cast<size_t>(i)]) << c.mask;
        }
    }
}

TEST(Volumes, AnswersKindRootAndNameOfAPath)
{
    const auto volumes = fixtureVolumes();
    struct Case {
        const char* path;
        uint32_t kind;
        const char* root;
        const char* name;
    };
    const Case cases[] = {
        {"/mnt/My Disk/Audio/take.wav", FNVolumes::kHardDisk, "/mnt/My Disk", "Harddisk"},
        {"/mnt/net/song.cpr", FNVolumes::kNetwork, "/mnt/net", "Network Drive"},
        {"/media/cd/track01.wav", FNVolumes::kCompactDisc, "/media/cd", "Compact Disc"},
        {"/dev/shm/x", FNVolumes::kRamDisk, "/dev/shm", nullptr}, // a RAM disk has no kind name
        {"/proc/self", 0, "/proc", nullptr},
    };
    for (const auto& c : cases) {
        const FNPath path(c.path, FPath::kFile);
        EXPECT_EQ(volumes.getVolumeKind(path), c.kind) << c.path;
        const auto root = volumes.getVolumeRoot(path);
        ASSERT_TRUE(root) << c.path;
        EXPECT_TRUE(root->isFolder());
        EXPECT_EQ(trimmed(castTo<FNPath>(root.get())->getSystemText()), c.root) << c.path;
        Orvantide::String name;
        EXPECT_EQ(volumes.getVolumeName(path, name), c.name != nullptr) << c.path;
        if (c.name) {
            EXPECT_STREQ(name.getText(), c.name) << c.path;
        }
    }
    EXPECT_EQ(FNVolumes::volumeKindName(FNVolumes::kRemovable), std::string("Removable Drive"));
    EXPECT_EQ(FNVolumes::volumeKindName(FNVolumes::kArchive), nullptr);
    EXPECT_FALSE(FNVolumes::isAlias(FNPath("/mnt/net/x", FPath::kFile)));
}

TEST(Volumes, ReportsSpaceAndWritabilityOfRealFolders)
{
    TempFolder temp;
    const FNVolumes volumes;
    const FNPath folder((temp.path() + "/").c_str(), FPath::kFolder);
    int64_t freeBytes = -1, totalBytes = -1;
    ASSERT_TRUE(volumes.getFreeSpace(folder, freeBytes, &totalBytes));
    EXPECT_GT(totalBytes, 0);
    EXPECT_GE(totalBytes, freeBytes);
    EXPECT_GE(freeBytes, 0);

    // Python's statvfs as the oracle for the total size (free space moves while the test runs).
    const std::string out = temp.file("total");
    const std::string command = "python3 -c \"import os; s = os.statvfs('" + temp.path() + "'); open('" +
                                out + "', 'w').write(str(s.f_blocks * s.f_frsize))\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    int64_t expectedTotal = 0;
    in >> expectedTotal;
    EXPECT_EQ(totalBytes, expectedTotal);
    EXPECT_TRUE(volumes.isWritableVolume(folder));
    EXPECT_NE(volumes.getVolumeSerialNumber(folder), 0u);

    const FNPath missing(temp.file("missing").c_str(), FPath::kFile);
    EXPECT_FALSE(volumes.isWritableVolume(missing));
    freeBytes = totalBytes = 7;
    EXPECT_FALSE(volumes.getFreeSpace(missing, freeBytes, &totalBytes));
    EXPECT_EQ(freeBytes, 0);
    EXPECT_EQ(totalBytes, 0);
}

// A chroot or a container may list no mount for a folder, or an unrelated one: writability and
// space come from the folder itself, whatever the table says.
TEST(Volumes, WritabilityAndSpaceComeFromTheFolderNotTheMountTable)
{
    TempFolder temp;
    const FNPath folder((temp.path() + "/").c_str(), FPath::kFolder);
    std::vector<platform::MountEntry> misleading(1);
    misleading[0].mountPoint = "/";
    misleading[0].source = "/dev/sr0";
    misleading[0].fsType = "iso9660";
    misleading[0].readOnly = true;
    for (const auto& table : {std::vector<platform::MountEntry>{}, misleading}) {
        const FNVolumes volumes(table);
        EXPECT_TRUE(volumes.isWritableVolume(folder)) << table.size() << " mount lines";
        int64_t freeBytes = -1, totalBytes = -1;
        EXPECT_TRUE(volumes.getFreeSpace(folder, freeBytes, &totalBytes));
        EXPECT_GT(totalBytes, 0);
        EXPECT_NE(volumes.getVolumeSerialNumber(folder), 0u);
        // Pseudo file systems hold no files of the user's, whatever the table says.
        EXPECT_FALSE(volumes.isWritableVolume(FNPath("/proc/self/", FPath::kFolder)));
    }
}

TEST(LaunchPath, SplitsArgumentsLikeACommandLine)
{
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"   ", {}},
        {"-a  -b", {"-a", "-b"}},
        {"\"two words\" x", {"two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"\"open", {"open"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FNLaunchPath::splitArguments(c.text), c.arguments) << (c.text ? c.text : "(null)");
}

TEST(LaunchPath, ActivateOrLaunchStartsTheProgramOnce)
{
    FNLaunchPath launcher(FNPath("/bin/sleep", FPath::kFile));
    EXPECT_FALSE(launcher.bringToFront());
    ASSERT_TRUE(launcher.activateOrLaunch("30"));
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_TRUE(launcher.activateOrLaunch("30")) << "the running program answers";
    EXPECT_FALSE(launcher.launch("30")) << "no second process while the first runs";
    EXPECT_TRUE(launcher.terminate());
    EXPECT_FALSE(launcher.isRunning());

    FNLaunchPath relative(FNPath("sleep", FPath::kFile));
    EXPECT_FALSE(relative.launch("1")) << "a stored item names its program by full path";
    FNLaunchPath missing(FNPath("/nonexistent/program", FPath::kFile));
    EXPECT_FALSE(missing.launch(nullptr));
    EXPECT_FALSE(missing.isRunning());
}

namespace {

class RecordingFileSystem : public FNFileSystem {
public:
    void notifyChange(int32_t kind, const FPath& path, const FPath*) override
    {
        m_kind = kind;
        m_path = castTo<FNPath>(const_cast<FPath*>(&path))->getSystemText();
    }
    int32_t m_kind = 0;
    std::string m_path;
};

} // namespace

TEST(Shell, MovesToTheTrashAndTellsTheFileSystem)
{
    TempFolder temp;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", temp.file("data").c_str(), 1);
    std::ofstream(temp.file("take.wav")) << "x";

    RecordingFileSystem fileSystem;
    const FNPath path(temp.file("take.wav").c_str(), FPath::kFile);
    ASSERT_TRUE(FNShell::moveToRecycleBin(path, fileSystem));
    EXPECT_EQ(fileSystem.m_kind, FFileSystem::kChangeRemoved);
    EXPECT_EQ(fileSystem.m_path, temp.file("take.wav"));
    EXPECT_TRUE(platform::fileExists(temp.file("data/Trash/files/take.wav")));

    fileSystem.m_kind = 0;
    EXPECT_FALSE(FNShell::moveToRecycleBin(path, fileSystem)) << "gone already";
    EXPECT_EQ(fileSystem.m_kind, 0);
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(Shell, ShowInExplorerRefusesMissingEntries)
{
    TempFolder temp;
    EXPECT_FALSE(FNShell::showInExplorer(FNPath(temp.file("missing.wav").c_str(), FPath::kFile)));
    EXPECT_FALSE(FNShell::showInExplorer(FNPath((temp.file("missing") + "/").c_str(), FPath::kFolder)));
}

TEST(Shell, ChangeFileTypeRenamesAndKeepsThePathOnFailure)
{
    TempFolder temp;
    RecordingFileSystem fileSystem;
    static const FFileType wave("Wave File", "WAVE", "wav", "wav", nullptr, nullptr);
    std::ofstream(temp.file("take.aif")) << "x";

    FNPath path(temp.file("take.aif").c_str(), FPath::kFile);
    ASSERT_TRUE(FNShell::changeFileType(path, wave, fileSystem));
    EXPECT_EQ(path.getSystemText(), temp.file("take.wav"));
    EXPECT_TRUE(platform::fileExists(temp.file("take.wav")));
    EXPECT_FALSE(platform::fileExists(temp.file("take.aif")));

    // The new name is taken: nothing is replaced and the path stays.
    std::ofstream(temp.file("other.aif")) << "y";
    std::ofstream(temp.file("other.wav")) << "z";
    FNPath blocked(temp.file("other.aif").c_str(), FPath::kFile);
    EXPECT_FALSE(FNShell::changeFileType(blocked, wave, fileSystem));
    EXPECT_EQ(blocked.getSystemText(), temp.file("other.aif"));
    FNPath missing(temp.file("missing.aif").c_str(), FPath::kFile);
    EXPECT_FALSE(FNShell::changeFileType(missing, wave, fileSystem));
    EXPECT_EQ(missing.getSystemText(), temp.file("missing.aif"));
}

TEST(Shell, ShortcutsAreLinksThatResolveToTheirTarget)
{
    TempFolder temp;
    std::ofstream(temp.file("song.cpr")) << "x";
    const FNPath target(temp.file("song.cpr").c_str(), FPath::kFile);

    FNPath first(temp.file("song link").c_str(), FPath::kFile);
    FNPath second(temp.file("song link").c_str(), FPath::kFile);
    ASSERT_TRUE(FNShell::createShortcut(target, first));
    ASSERT_TRUE(FNShell::createShortcut(target, second));
    EXPECT_EQ(first.getKind(), FPath::kShortcut);
    EXPECT_NE(first.getSystemText(), second.getSystemText()) << "the second link gets a unique name";

    ASSERT_TRUE(FNShell::resolveShortcut(second));
    EXPECT_EQ(second.getSystemText(), target.getSystemText());
    EXPECT_EQ(second.getKind(), FPath::kFile);

    FNPath plain(target);
    EXPECT_FALSE(FNShell::resolveShortcut(plain)) << "no link";
    ASSERT_TRUE(platform::removeEntry(temp.file("song.cpr")));
    const std::string dangling = first.getSystemText();
    EXPECT_FALSE(FNShell::resolveShortcut(first));
    EXPECT_EQ(first.getSystemText(), dangling);
}

namespace {

class VolumeListener : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        auto* root = castTo<FNPath>(message.getObjectArg(FNVolumeWatcher::kRootPath));
        m_seen.push_back(std::string(message.getName().getText()) + " " +
                         (root && root->isFolder() ? trimmed(root->getSystemText()) : "(no folder)"));
        return 0;
    }
    std::vector<std::string> m_seen;
};

platform::MountEntry mount(const char* point, const char* type, const char* source)
{
    platform::MountEntry entry;
    entry.mountPoint = point;
    entry.fsType = type;
    entry.source = source;
    return entry;
}

} // namespace

TEST(VolumeWatcher, PostsMediaArrivalsAndRemovalsToEachListener)
{
    FNVolumeWatcher watcher;
    auto first = Orvantide::IPtr<VolumeListener>::adopt(new VolumeListener);
    auto second = Orvantide::IPtr<VolumeListener>::adopt(new VolumeListener);
    const std::vector<platform::MountEntry> base = {mount("/", "ext4", "/dev/nonexistent-sda1")};
    EXPECT_EQ(watcher.applyMountTable(base), 0) << "nothing is watched without listeners";

    watcher.addVolumeListener(first.get());
    watcher.addVolumeListener(second.get());
    EXPECT_TRUE(watcher.isWatching());
    (void)watcher.applyMountTable(base);

    auto withDisc = base;
    withDisc.push_back(mount("/media/My CD", "iso9660", "/dev/nonexistent-sr0"));
    withDisc.push_back(mount("/run/user/1", "tmpfs", "tmpfs"));      // no medium
    withDisc.push_back(mount("/mnt/net", "nfs4", "server:/export")); // no medium
    EXPECT_EQ(watcher.applyMountTable(withDisc), 1);
    EXPECT_EQ(watcher.applyMountTable(withDisc), 0) << "an unchanged table posts nothing";
    EXPECT_EQ(watcher.applyMountTable(base), 1);
    FMessenger::instance()->dispatchPosted();

    const std::vector<std::string> expected = {"VolMount /media/My CD", "VolUnmount /media/My CD"};
    EXPECT_EQ(first->m_seen, expected);
    EXPECT_EQ(second->m_seen, expected);

    watcher.removeVolumeListener(first.get());
    EXPECT_TRUE(watcher.isWatching());
    watcher.removeVolumeListener(second.get());
    EXPECT_FALSE(watcher.isWatching()) << "the last listener stops the watching";
    EXPECT_EQ(watcher.applyMountTable(withDisc), 0);
    EXPECT_EQ(watcher.checkForChanges(), 0);

    // Watching again starts afresh from the system's table.
    watcher.addVolumeListener(first.get());
    EXPECT_TRUE(watcher.isWatching());
    EXPECT_EQ(watcher.checkForChanges(), 0) << "nothing was mounted meanwhile";
    watcher.removeVolumeListener(first.get());
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(first->m_seen.size(), 2u);
}

}  // namespace volumes_test
