#include "platform/volumes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// Undoes the kernel's octal escapes ("\040" space, "\011" tab, "\012" newline, "\134" backslash).
std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        if (pos > start)
            fields.push_back(line.substr(start, pos - start));
    }
    return fields;
}

bool hasOption(std::string_view options, std::string_view name)
{
    size_t pos = 0;
    while (pos <= options.size()) {
        size_t end = options.find(',', pos);
        if (end == std::string_view::npos)
            end = options.size();
        if (options.substr(pos, end - pos) == name)
            return true;
        pos = end + 1;
    }
    return false;
}

bool isOneOf(const std::string& value, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (value == name)
            return true;
    return false;
}

// /sys/dev/block/<major>:<minor>/removable, or the parent device's for a partition.
bool isRemovableDevice(const std::string& source)
{
    struct stat info {};
    if (source.rfind("/dev/", 0) != 0 || ::stat(source.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
        return false;
    const std::string base =
        "/sys/dev/block/" + std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
    for (const char* candidate : {"/removable", "/../removable"}) {
        std::ifstream in(base + candidate);
        char flag = 0;
        if (in.get(flag))
            return flag == '1';
    }
    return false;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> table;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const auto fields = splitFields(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        if (fields.size() < 6 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.mountPoint = unescape(fields[4]);
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/')
            continue;
        entry.readOnly = hasOption(fields[5], "ro");
        entry.fsType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        // A later mount on the same point hides the earlier one.
        std::erase_if(table, [&](const MountEntry& old) { return old.mountPoint == entry.mountPoint; });
        table.push_back(std::move(entry));
    }
    return table;
}

std::vector<MountEntry> readMountTable()
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parseMountInfo(text.str());
}

uint32_t volumeKindOf(const MountEntry& entry)
{
    const std::string& type = entry.fsType;
    if (isOneOf(type,
                {"proc",    "sysfs",       "devtmpfs", "devpts",    "cgroup",   "cgroup2",   "securityfs",
                 "debugfs", "tracefs",     "mqueue",   "hugetlbfs", "pstore",   "bpf",       "configfs",
                 "fusectl", "binfmt_misc", "autofs",   "nsfs",      "efivarfs", "selinuxfs", "rpc_pipefs"}))
        return kVolumeUnknown;
    if (isOneOf(type, {"tmpfs", "ramfs"}))
        return kVolumeRamDisk;
    if (isOneOf(type, {"iso9660", "udf"}))
        return kVolumeCompactDisc;
    if (isOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "ceph", "afs", "glusterfs", "fuse.sshfs",
                       "fuse.rclone", "davfs", "fuse.davfs2"}))
        return kVolumeNetwork;
    if (isRemovableDevice(entry.source))
        return kVolumeRemovable;
    return kVolumeHardDisk;
}

bool findMount(const std::vector<MountEntry>& table, const std::string& path, MountEntry& found)
{
    if (path.empty() || path[0] != '/')
        return false;
    size_t best = 0;
    bool any = false;
    for (const auto& entry : table) {
        const std::string& point = entry.mountPoint;
        const bool inside = point == "/" || (path.compare(0, point.size(), point) == 0 &&
                                             (path.size() == point.size() || path[point.size()] == '/'));
        if (inside && (!any || point.size() > best)) {
            best = point.size();
            found = entry;
            any = true;
        }
    }
    return any;
}

bool volumeSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes)
{
    freeBytes = 0;
    totalBytes = 0;
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return false;
    const uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    freeBytes = static_cast<uint64_t>(info.f_bavail) * unit;
    totalBytes = static_cast<uint64_t>(info.f_blocks) * unit;
    return true;
}

bool isWritableFileSystem(const std::string& path)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0 || (info.f_flag & ST_RDONLY) != 0)
        return false;
    struct statfs kind {};
    if (::statfs(path.c_str(), &kind) != 0)
        return false;
    // The kernel's magic numbers of the types that hold no files of the user's or never take writes.
    static constexpr uint64_t kRefused[] = {
        0x9660,     // iso9660
        0x15013346, // udf
        0x9FA0,     // proc
        0x62656572, // sysfs
        0x1CD1,     // devpts
        0x27E0EB,   // cgroup
        0x63677270, // cgroup2
        0x73636673, // securityfs
        0x64626720, // debugfs
        0x74726163, // tracefs
        0x6165676C, // pstore
        0xCAFE4A11, // bpf
        0x62656570, // configfs
        0xDE5E81E4, // efivarfs
        0xF97CFF8C, // selinuxfs
        0x19800202, // mqueue
        0x42494E4D, // binfmt_misc
        0x6E736673, // nsfs
    };
    const auto type = static_cast<uint64_t>(static_cast<uint32_t>(kind.f_type));
    for (const uint64_t refused : kRefused)
        if (type == refused)
            return false;
    return true;
}

uint64_t volumeSerial(const std::string& path)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.f_fsid);
}

std::string volumeLabel(const MountEntry& entry)
{
    char resolvedSource[PATH_MAX];
    if (entry.source.rfind("/dev/", 0) != 0 || !::realpath(entry.source.c_str(), resolvedSource))
        return {};
    const std::string folder = "/dev/disk/by-label";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string label;
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.')
            continue;
        char target[PATH_MAX];
        const std::string link = folder + "/" + item->d_name;
        if (::realpath(link.c_str(), target) && std::string(target) == resolvedSource) {
            // udev escapes characters such as blanks as "\x20".
            label = unescape(item->d_name);
            std::string plain;
            for (size_t i = 0; i < label.size(); ++i) {
                if (label[i] == '\\' && i + 3 < label.size() && label[i + 1] == 'x') {
                    plain += static_cast<char>(std::strtol(label.substr(i + 2, 2).c_str(), nullptr, 16));
                    i += 3;
                } else {
                    plain += label[i];
                }
            }
            label = plain;
            break;
        }
    }
    ::closedir(dir);
    return label;
}

MountMonitor::~MountMonitor()
{
    close();
}

bool MountMonitor::open(std::vector<MountEntry>& table)
{
    close();
    m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (!readTable(table)) {
        close();
        return false;
    }
    return true;
}

void MountMonitor::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool MountMonitor::readTable(std::vector<MountEntry>& table)
{
    // Reading the whole file again is what clears the kernel's change flag.
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return false;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    table = parseMountInfo(text);
    return true;
}

bool MountMonitor::readIfChanged(std::vector<MountEntry>& table)
{
    if (m_fd < 0)
        return false;
    pollfd watch{m_fd, POLLPRI, 0};
    if (::poll(&watch, 1, 0) <= 0 || !(watch.revents & (POLLPRI | POLLERR)))
        return false;
    return readTable(table);
}

} // namespace platform
