#include "platform/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

File::File(File&& other) noexcept : m_fd(other.m_fd), m_error(other.m_error)
{
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        (void)close();
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

File::~File()
{
    (void)close();
}

bool File::open(const std::string& path, OpenMode mode)
{
    (void)close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    do {
        m_fd = ::open(path.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    m_error = m_fd < 0 ? errno : 0;
    if (m_fd >= 0) {
        struct stat st;
        if (fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            m_error = EISDIR;
        }
    }
    return m_fd >= 0;
}

bool File::close()
{
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    m_fd = -1;
    if (result != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

namespace {

// Repeats one system call (`step(done)` moves bytes from offset `done` on) until all bytes are
// moved, it moves none (setting `stalled` when that is not 0) or it fails other than by an
// interruption. Answers the count moved, or -1 on a failure before any byte.
template <typename Step>
int64_t transfer(int64_t count, int& error, int stalled, Step step)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return done > 0 ? done : -1;
        }
        if (n == 0) {
            if (stalled != 0)
                error = stalled;
            break;
        }
        done += n;
    }
    return done;
}

} // namespace

int64_t File::read(void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    auto* bytes = static_cast<char*>(buffer);
    return transfer(count, m_error, 0, [&](int64_t done) {
        return ::read(m_fd, bytes + done, static_cast<size_t>(count - done));
    });
}

int64_t File::readAt(int64_t offset, void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0 || offset < 0)
        return -1;
    auto* bytes = static_cast<char*>(buffer);
    return transfer(count, m_error, 0, [&](int64_t done) {
        return ::pread(m_fd, bytes + done, static_cast<size_t>(count - done), offset + done);
    });
}

bool File::write(const void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0)
        return false;
    const auto* bytes = static_cast<const char*>(buffer);
    // A write that moves nothing has run out of space.
    return transfer(count, m_error, ENOSPC, [&](int64_t done) {
               return ::write(m_fd, bytes + done, static_cast<size_t>(count - done));
           }) == count;
}

bool File::writeAt(int64_t offset, const void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0 || offset < 0)
        return false;
    const auto* bytes = static_cast<const char*>(buffer);
    return transfer(count, m_error, ENOSPC, [&](int64_t done) {
               return ::pwrite(m_fd, bytes + done, static_cast<size_t>(count - done), offset + done);
           }) == count;
}

int64_t File::seek(int64_t offset, int whence)
{
    if (m_fd < 0)
        return -1;
    const int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    const off_t result = ::lseek(m_fd, offset, w);
    if (result < 0)
        m_error = errno;
    return result;
}

int64_t File::tell() const
{
    return m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR);
}

int64_t File::size() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool File::truncate(int64_t size)
{
    if (m_fd < 0 || size < 0 || ::ftruncate(m_fd, size) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

bool File::sync()
{
    if (m_fd < 0 || ::fsync(m_fd) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

int32_t File::blockSize() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0 || st.st_blksize <= 0)
        return 0;
    return static_cast<int32_t>(st.st_blksize);
}

bool File::adviseSequential()
{
    return m_fd >= 0 && ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL) == 0;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t modificationTime(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

int64_t fileSize(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

bool renameFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool makeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    if (folderExists(path))
        return true;
    const std::string parent = parentFolder(path);
    if (!parent.empty() && parent != path && !folderExists(parent) && !makeFolders(parent))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && folderExists(path));
}

bool syncFolder(const std::string& path)
{
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool listFolder(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

bool writeFileReplacing(const std::string& path, const void* data, int64_t count)
{
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    File file;
    if (!file.open(temp, OpenMode::Create))
        return false;
    const bool written = file.write(data, count) && file.sync() && file.close();
    if (!written || !renameFile(temp, path)) {
        (void)removeFile(temp);
        return false;
    }
    return syncFolder(parentFolder(path));
}

bool readWholeFile(const std::string& path, std::string& contents, int64_t limit)
{
    File file;
    if (!file.open(path, OpenMode::Read))
        return false;
    const int64_t size = file.size();
    if (size < 0 || size > limit)
        return false;
    contents.resize(static_cast<size_t>(size));
    return file.read(contents.data(), size) == size;
}

namespace {

EntryType typeOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Folder;
    if (S_ISLNK(mode))
        return EntryType::SymbolicLink;
    return EntryType::Other;
}

bool report(bool ok, int* error)
{
    if (error)
        *error = ok ? 0 : errno;
    return ok;
}

} // namespace

EntryType entryType(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return EntryType::Missing;
    return typeOfMode(st.st_mode);
}

EntryType targetType(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return EntryType::Missing;
    return typeOfMode(st.st_mode);
}

FolderReader::~FolderReader()
{
    close();
}

bool FolderReader::open(const std::string& path)
{
    close();
    m_path = path;
    DIR* dir = ::opendir(path.c_str());
    m_error = dir ? 0 : errno;
    m_dir = dir;
    return dir != nullptr;
}

void FolderReader::close()
{
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
}

bool FolderReader::next(FolderEntry& entry)
{
    if (!m_dir)
        return false;
    for (;;) {
        errno = 0;
        const dirent* found = ::readdir(static_cast<DIR*>(m_dir));
        if (!found) {
            m_error = errno;
            return false;
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0)
            continue;
        entry.name = found->d_name;
        entry.size = 0;
        switch (found->d_type) {
        case DT_DIR: entry.type = EntryType::Folder; break;
        case DT_LNK: entry.type = EntryType::SymbolicLink; break;
        case DT_REG: entry.type = EntryType::File; break;
        case DT_UNKNOWN: entry.type = EntryType::Missing; break;
        default: entry.type = EntryType::Other; break;
        }
        if (entry.type == EntryType::File || entry.type == EntryType::Missing) {
            struct stat st;
            if (::fstatat(::dirfd(static_cast<DIR*>(m_dir)), found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;   // gone since the listing
            entry.type = typeOfMode(st.st_mode);
            if (entry.type == EntryType::File)
                entry.size = st.st_size;
        }
        return true;
    }
}

bool makeFolder(const std::string& path, int* error)
{
    return report(::mkdir(path.c_str(), 0777) == 0, error);
}

bool removeFolder(const std::string& path, int* error)
{
    return report(::rmdir(path.c_str()) == 0, error);
}

bool removeEntry(const std::string& path, int* error)
{
    return report(::unlink(path.c_str()) == 0, error);
}

bool renameNoReplace(const std::string& from, const std::string& to, int* error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return report(true, error);
    if (errno != EINVAL && errno != ENOSYS)
        return report(false, error);
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0)
        return report(false, error);
    if (::unlink(from.c_str()) != 0) {
        const int saved = errno;
        (void)::unlink(to.c_str());
        errno = saved;
        return report(false, error);
    }
    return report(true, error);
}

bool copyFileData(const std::string& from, const std::string& to, int* error)
{
    File source;
    File target;
    if (!source.open(from, OpenMode::Read)) {
        if (error)
            *error = source.lastError();
        return false;
    }
    if (!target.open(to, OpenMode::CreateNew)) {
        if (error)
            *error = target.lastError();
        return false;
    }
    std::vector<char> block(1 << 20);
    int failure = 0;
    for (;;) {
        const int64_t n = source.read(block.data(), static_cast<int64_t>(block.size()));
        if (n < 0) {
            failure = source.lastError();
            break;
        }
        if (n == 0)
            break;
        if (!target.write(block.data(), n)) {
            failure = target.lastError();
            break;
        }
    }
    if (!failure && !target.sync())
        failure = target.lastError();
    if (!target.close() && !failure)
        failure = target.lastError() ? target.lastError() : EIO;
    if (failure) {
        (void)::unlink(to.c_str());
        if (error)
            *error = failure;
        return false;
    }
    if (error)
        *error = 0;
    return true;
}

bool isWritable(const std::string& path)
{
    // The permission bit, not access(): a privileged user may write to anything.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

bool setWritable(const std::string& path, bool writable, int* error)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return report(false, error);
    mode_t mode = st.st_mode & 07777;
    if (writable)
        mode |= S_IWUSR;
    else
        mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    return report(::chmod(path.c_str(), mode) == 0, error);
}

bool fileTimes(const std::string& path, int64_t& modified, int64_t& created)
{
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME | STATX_CTIME, &sx) != 0)
        return false;
    modified = static_cast<int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    const auto& birth = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    created = static_cast<int64_t>(birth.tv_sec) * 1000000000 + birth.tv_nsec;
    return true;
}

int32_t blockSizeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_blksize <= 0)
        return 0;
    return static_cast<int32_t>(st.st_blksize);
}

int32_t fileErrorCode(int error)
{
    switch (error) {
    case 0: return 0;
    case ENOENT:
    case ENOTDIR: return -2002;
    case EACCES:
    case EPERM: return -2006;
    case EIO: return -2001;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return -2004;
    case ENAMETOOLONG:
    case EILSEQ: return -2003;
    case EROFS: return -2005;
    default: return -2000;
    }
}

std::string errorText(int error)
{
    if (error == 0)
        return std::string();
    char buffer[256];
    // The GNU strerror_r answers a pointer that need not be the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

std::string parentFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace platform
