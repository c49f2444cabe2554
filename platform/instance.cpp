#include "platform/instance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

#include "platform/clock.h"

namespace platform {

namespace {

constexpr size_t kMaxPendingPeers = 16;

std::string instanceErrorText(const char* what, const std::string& path)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

// A folder that only this user can reach: owned by us, no access for group or others, no link.
bool isPrivateFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Letters, digits, '.', '-' and '_' pass; anything else would make the name ambiguous or unsafe
// as a file name, so it becomes '_' and a hash of the whole name keeps names apart.
std::string fileNameFor(std::string_view className)
{
    std::string name;
    bool changed = className.empty();
    for (char c : className) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && !name.empty());
        name += plain ? c : '_';
        changed |= !plain;
    }
    if (name.size() > 48) {
        name.resize(48);
        changed = true;
    }
    if (changed) {
        uint64_t hash = 1469598103934665603ull;   // FNV-1a
        for (char c : className)
            hash = (hash ^ uint8_t(c)) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        name += '-';
        name += hex;
    }
    return name + ".sock";
}

bool makeAddress(const std::string& path, sockaddr_un& address, std::string& error)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        error = "the socket path \"" + path + "\" is too long or empty";
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

class InstanceFd {
public:
    explicit InstanceFd(int fd = -1) : m_fd(fd) {}
    ~InstanceFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InstanceFd(const InstanceFd&) = delete;
    InstanceFd& operator=(const InstanceFd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Connects to the socket at `path`; -1 with errno set when nobody listens there.
int connectTo(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int64_t msUntilDeadline(int64_t deadlineNs)
{
    const int64_t left = deadlineNs - monotonicNanoseconds();
    return left <= 0 ? 0 : (left + 999999) / 1000000;
}

// Blocking transfer of all bytes on a descriptor with a deadline.
bool sendAllBytes(int fd, const uint8_t* data, size_t size, int64_t deadlineNs)
{
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(msUntilDeadline(deadlineNs)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

struct InstancePeer {
    int fd = -1;
    int64_t deadlineNs = 0;
    std::vector<uint8_t> bytes;   // the length, then the text
};

// True once the peer's message is whole, false while more may come; `drop` when it must go.
bool readInstancePeer(InstancePeer& peer, bool& drop)
{
    uint8_t chunk[4096];
    for (;;) {
        const ssize_t got = ::recv(peer.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (got <= 0) {   // closed before the message was whole, or failed
            drop = true;
            return false;
        }
        peer.bytes.insert(peer.bytes.end(), chunk, chunk + got);
        if (peer.bytes.size() < 4)
            continue;
        const uint32_t length = uint32_t(peer.bytes[0]) | uint32_t(peer.bytes[1]) << 8 |
                                uint32_t(peer.bytes[2]) << 16 | uint32_t(peer.bytes[3]) << 24;
        if (length > SingleInstance::kMaxText || peer.bytes.size() > 4 + size_t(length)) {
            drop = true;
            return false;
        }
        if (peer.bytes.size() == 4 + size_t(length))
            return true;
    }
}

bool samePeerUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    if (m_stop[1] >= 0) {
        ::close(m_stop[1]);
        m_stop[1] = -1;
    }
    if (m_listener.joinable())
        m_listener.join();
    if (m_stop[0] >= 0)
        ::close(m_stop[0]);
    if (m_socket >= 0) {
        ::close(m_socket);
        // A later first instance may have replaced the socket; leave that one.
        struct stat st;
        if (::lstat(m_path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && uint64_t(st.st_dev) == m_device &&
            uint64_t(st.st_ino) == m_inode)
            ::unlink(m_path.c_str());
    }
}

std::string SingleInstance::socketPath(std::string_view className, std::string& error)
{
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime)) {
        folder = runtime;
    } else {
        folder = "/tmp/ws-runtime-" + std::to_string(::geteuid());
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = instanceErrorText("cannot make the folder", folder);
            return {};
        }
        // Someone else may have made it first: use it only when it is ours and closed.
        if (!isPrivateFolder(folder)) {
            error = "the folder \"" + folder + "\" is not a private folder of this user";
            return {};
        }
    }
    std::string path = folder + "/" + fileNameFor(className);
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return {};
    return path;
}

SingleInstance::Claim SingleInstance::claim(const std::string& path, std::string& error)
{
    if (m_socket >= 0) {
        error = "this object listens already";
        return Claim::Failed;
    }
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return Claim::Failed;

    // Two starts at once must not both find a stale socket and replace each other's.
    const std::string lockPath = path + ".lock";
    InstanceFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) {
        error = instanceErrorText("cannot open", lockPath);
        return Claim::Failed;
    }
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = instanceErrorText("cannot lock", lockPath);
            return Claim::Failed;
        }
    }

    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = "\"" + path + "\" is in the way: it is not a socket, so it was left alone";
            return Claim::Failed;
        }
        const int running = connectTo(address);
        if (running >= 0) {
            ::close(running);
            return Claim::Running;
        }
        if (errno != ECONNREFUSED && errno != ENOENT) {
            error = instanceErrorText("cannot reach the running program at", path);
            return Claim::Failed;
        }
        // A socket nobody listens on: left by a program that ended without removing it.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            error = instanceErrorText("cannot replace the stale socket", path);
            return Claim::Failed;
        }
    } else if (errno != ENOENT) {
        error = instanceErrorText("cannot look at", path);
        return Claim::Failed;
    }

    InstanceFd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (server.get() < 0) {
        error = instanceErrorText("cannot make a socket for", path);
        return Claim::Failed;
    }
    // Only this user's processes reach the socket anyway (the folder is private); the mode says
    // so again for folders the caller chose.
    const mode_t oldMask = ::umask(077);
    const int bound = ::bind(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(oldMask);
    if (bound != 0) {
        error = instanceErrorText("cannot listen at", path);
        return Claim::Failed;
    }
    if (::lstat(path.c_str(), &st) != 0 || ::listen(server.get(), 8) != 0) {
        error = instanceErrorText("cannot listen at", path);
        ::unlink(path.c_str());
        return Claim::Failed;
    }
    if (::pipe2(m_stop, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = instanceErrorText("cannot listen at", path);
        ::unlink(path.c_str());
        return Claim::Failed;
    }
    m_device = uint64_t(st.st_dev);
    m_inode = uint64_t(st.st_ino);
    m_path = path;
    m_socket = server.release();
    m_listener = std::thread([this] { listen(); });
    return Claim::First;
}

void SingleInstance::listen()
{
    std::vector<InstancePeer> peers;
    std::vector<pollfd> polls;
    for (;;) {
        polls.clear();
        polls.push_back({m_stop[0], POLLIN, 0});
        polls.push_back({m_socket, POLLIN, 0});
        int64_t nearest = -1;
        for (const InstancePeer& peer : peers) {
            polls.push_back({peer.fd, POLLIN, 0});
            const int64_t left = msUntilDeadline(peer.deadlineNs);
            nearest = nearest < 0 ? left : std::min(nearest, left);
        }
        const int ready = ::poll(polls.data(), polls.size(), int(nearest));
        if (ready < 0 && errno != EINTR)
            break;
        if (polls[0].revents != 0)
            break;   // the owner closed the pipe

        for (size_t i = 0; i < peers.size();) {
            InstancePeer& peer = peers[i];
            bool drop = false;
            bool whole = false;
            if (polls[2 + i].revents != 0)
                whole = readInstancePeer(peer, drop);
            if (!whole && !drop && msUntilDeadline(peer.deadlineNs) == 0)
                drop = true;   // a peer that keeps silent loses its turn
            if (whole) {
                std::string text(peer.bytes.begin() + 4, peer.bytes.end());
                if (text.find('\0') == std::string::npos) {
                    {
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_messages.push_back(std::move(text));
                    }
                    if (m_notify)
                        m_notify();
                    const uint8_t ack = 1;
                    (void)::send(peer.fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
                drop = true;
            }
            if (drop) {
                ::close(peer.fd);
                // polls[2 + i] belongs to this peer: keep the two lists in step.
                peers.erase(peers.begin() + ptrdiff_t(i));
                polls.erase(polls.begin() + 2 + ptrdiff_t(i));
            } else {
                ++i;
            }
        }

        if (polls[1].revents != 0) {
            for (;;) {
                const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                if (!samePeerUser(fd) || peers.size() >= kMaxPendingPeers) {
                    ::close(fd);
                    continue;
                }
                peers.push_back({fd, monotonicNanoseconds() + int64_t(kPeerDeadlineMs) * 1000000, {}});
            }
        }
    }
    for (const InstancePeer& peer : peers)
        ::close(peer.fd);
}

bool SingleInstance::takeMessage(std::string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_messages.empty())
        return false;
    text = std::move(m_messages.front());
    m_messages.pop_front();
    return true;
}

bool SingleInstance::send(const std::string& path, std::string_view text, std::string& error)
{
    if (text.size() > kMaxText) {
        error = "The argument is too long to hand to the running program (" + std::to_string(text.size()) +
                " bytes; at most " + std::to_string(kMaxText) + ")";
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        error = "The argument holds a NUL character";
        return false;
    }
    sockaddr_un address;
    if (!makeAddress(path, address, error))
        return false;
    InstanceFd fd(connectTo(address));
    if (fd.get() < 0) {
        error = instanceErrorText("cannot reach the running program at", path);
        return false;
    }
    const int64_t deadline = monotonicNanoseconds() + int64_t(kPeerDeadlineMs) * 1000000;
    std::vector<uint8_t> message(4 + text.size());
    const uint32_t length = uint32_t(text.size());
    for (int i = 0; i < 4; ++i)
        message[size_t(i)] = uint8_t(length >> (8 * i));
    std::memcpy(message.data() + 4, text.data(), text.size());
    if (!sendAllBytes(fd.get(), message.data(), message.size(), deadline)) {
        error = "the running program at \"" + path + "\" did not take the text";
        return false;
    }
    for (;;) {
        pollfd p{fd.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(msUntilDeadline(deadline)));
        if (ready < 0 && errno == EINTR)
            continue;
        uint8_t ack = 0;
        if (ready > 0 && ::recv(fd.get(), &ack, 1, MSG_DONTWAIT) == 1 && ack == 1)
            return true;
        error = "the running program at \"" + path + "\" did not take the text";
        return false;
    }
}

} // namespace platform
