#include "platform/dirwatch.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW;

std::string join(const std::string& folder, const char* name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}

bool isBelow(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

DirWatch::DirWatch()
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

DirWatch::~DirWatch()
{
    for (auto& [id, root] : m_roots)
        close(root.fd);
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void DirWatch::addFolder(Root& root, const std::string& folder, bool recursive)
{
    const int wd = inotify_add_watch(root.fd, folder.c_str(), kMask);
    if (wd < 0)
        return;
    root.dirs[wd] = folder;
    if (!recursive)
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string child = join(folder, entry->d_name);
        struct stat info;
        if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            addFolder(root, child, true);
    }
    closedir(dir);
}

int32_t DirWatch::addRoot(const std::string& folder, bool subtree)
{
    struct stat info;
    if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    Root root;
    root.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (root.fd < 0)
        return -1;
    root.folder = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    root.subtree = subtree;
    addFolder(root, root.folder, subtree);
    if (root.dirs.empty()) {
        close(root.fd);
        return -1;
    }
    int32_t id;
    {
        std::lock_guard guard(m_lock);
        id = m_nextRoot++;
        m_roots.emplace(id, std::move(root));
    }
    wake(); // the waiting reader picks up the new descriptor
    return id;
}

void DirWatch::removeRoot(int32_t id)
{
    {
        std::lock_guard guard(m_lock);
        auto it = m_roots.find(id);
        if (it == m_roots.end())
            return;
        close(it->second.fd);
        m_roots.erase(it);
    }
    wake();
}

void DirWatch::wake()
{
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        (void)!write(m_wakeFd, &one, sizeof one);
}

void DirWatch::forgetBelow(Root& root, const std::string& folder)
{
    for (auto it = root.dirs.begin(); it != root.dirs.end();) {
        if (isBelow(it->second, folder)) {
            inotify_rm_watch(root.fd, it->first);
            it = root.dirs.erase(it);
        } else {
            ++it;
        }
    }
}

void DirWatch::renameBelow(Root& root, const std::string& from, const std::string& to)
{
    for (auto& [wd, path] : root.dirs)
        if (isBelow(path, from))
            path = to + path.substr(from.size());
}

void DirWatch::translate(int32_t id, Root& root, const uint8_t* buffer, int64_t size, std::vector<DirEvent>& events)
{
    // A move's two halves come in one read, one after the other; an unpaired half is a move across
    // the border of the watched folders.
    struct Pending {
        uint32_t cookie = 0;
        std::string path;
        bool isDir = false;
        bool active = false;
    } pending;
    auto flushPending = [&] {
        if (!pending.active)
            return;
        if (pending.isDir)
            forgetBelow(root, pending.path);
        DirEvent e;
        e.kind = DirEvent::Removed;
        e.root = id;
        e.path = pending.path;
        events.push_back(std::move(e));
        pending.active = false;
    };

    int64_t offset = 0;
    while (offset + int64_t(sizeof(inotify_event)) <= size) {
        inotify_event header;
        std::memcpy(&header, buffer + offset, sizeof header);
        const int64_t next = offset + int64_t(sizeof header) + header.len;
        if (next > size)
            break;
        const char* name = header.len ? reinterpret_cast<const char*>(buffer + offset + sizeof header) : "";
        offset = next;

        if (header.mask & IN_Q_OVERFLOW) {
            flushPending();
            DirEvent e;
            e.kind = DirEvent::Overflow;
            e.root = id;
            e.path = root.folder;
            events.push_back(std::move(e));
            continue;
        }
        if (header.mask & IN_IGNORED) {
            root.dirs.erase(header.wd);
            continue;
        }
        auto dir = root.dirs.find(header.wd);
        if (dir == root.dirs.end() || !*name)
            continue;
        const std::string path = join(dir->second, name);
        const bool isDir = (header.mask & IN_ISDIR) != 0;

        if (header.mask & IN_MOVED_TO) {
            DirEvent e;
            e.root = id;
            e.path = path;
            if (pending.active && pending.cookie == header.cookie) {
                e.kind = DirEvent::Renamed;
                e.oldPath = pending.path;
                if (isDir)
                    renameBelow(root, pending.path, path);
                pending.active = false;
            } else {
                flushPending();
                e.kind = DirEvent::Added;
                if (isDir && root.subtree)
                    addFolder(root, path, true);
            }
            events.push_back(std::move(e));
            continue;
        }
        flushPending();
        if (header.mask & IN_MOVED_FROM) {
            pending = Pending{header.cookie, path, isDir, true};
            continue;
        }
        DirEvent e;
        e.root = id;
        e.path = path;
        if (header.mask & IN_CREATE) {
            e.kind = DirEvent::Added;
            if (isDir && root.subtree)
                addFolder(root, path, true);
        } else if (header.mask & IN_DELETE) {
            e.kind = DirEvent::Removed;
        } else {
            continue;
        }
        events.push_back(std::move(e));
    }
    flushPending();
}

bool DirWatch::readEvents(std::vector<DirEvent>& events, int32_t timeoutMs)
{
    if (m_wakeFd < 0)
        return false;
    std::vector<pollfd> fds;
    std::vector<int32_t> ids;
    {
        std::lock_guard guard(m_lock);
        fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
        for (const auto& [id, root] : m_roots) {
            fds.push_back(pollfd{root.fd, POLLIN, 0});
            ids.push_back(id);
        }
    }
    const int ready = poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0)
        return errno == EINTR;
    if (fds[0].revents & POLLIN) {
        uint64_t count;
        (void)!read(m_wakeFd, &count, sizeof count);
    }
    alignas(inotify_event) uint8_t buffer[16384];
    std::lock_guard guard(m_lock);
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN))
            continue;
        // The root may have gone (and its descriptor number been reused) since the poll began.
        auto it = m_roots.find(ids[i - 1]);
        if (it == m_roots.end() || it->second.fd != fds[i].fd)
            continue;
        for (;;) {
            const ssize_t got = read(it->second.fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            translate(it->first, it->second, buffer, got, events);
        }
    }
    return true;
}

} // namespace platform
