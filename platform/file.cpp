#include "platform/file.h"

#include <cerrno>
#include <cstdio>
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

int64_t File::read(void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    int64_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(m_fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t File::readAt(int64_t offset, void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0 || offset < 0)
        return -1;
    int64_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pread(m_fd, bytes + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool File::write(const void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0)
        return false;
    int64_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        if (n == 0) {
            m_error = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool File::writeAt(int64_t offset, const void* buffer, int64_t count)
{
    if (m_fd < 0 || count < 0 || offset < 0)
        return false;
    int64_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pwrite(m_fd, bytes + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        if (n == 0) {
            m_error = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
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
