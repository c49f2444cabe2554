#include "platform/instance.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/tests/tempfolder.h"

namespace instance_test {

using platform::SingleInstance;

// A second process, forked while this one has no other thread, that waits for the go-ahead and
// then runs `body`; its result is the exit code.
class SecondStart {
public:
    template <typename Body>
    explicit SecondStart(Body body)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[1]);
            char go = 0;
            const int code = ::read(fds[0], &go, 1) == 1 ? body() : 99;
            ::_exit(code);
        }
        ::close(fds[0]);
        m_go = fds[1];
    }
    ~SecondStart()
    {
        if (m_go >= 0)
            ::close(m_go);
        if (m_pid > 0 && !m_waited)
            (void)exitCode();
    }

    void go()
    {
        const char byte = 1;
        EXPECT_EQ(::write(m_go, &byte, 1), 1);
    }
    int exitCode()
    {
        int status = 0;
        m_waited = true;
        if (::waitpid(m_pid, &status, 0) != m_pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_waited = false;
};

// Waits in real time for the listener to hand a text over, as the UI thread would on a wake-up.
class Mailbox {
public:
    explicit Mailbox(SingleInstance& instance) : m_instance(instance)
    {
        instance.setNotify([this] {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_count;
            m_arrived.notify_all();
        });
    }
    bool wait(std::string& text, int32_t ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_count > 0; });
        return m_instance.takeMessage(text);
    }

private:
    SingleInstance& m_instance;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    int m_count = 0;
};

int rawConnect(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the other side closes the connection within `ms`, with no answer byte.
bool closedWithoutAnswer(int fd, int32_t ms)
{
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char byte = 0;
    return ::recv(fd, &byte, 1, 0) == 0;
}

TEST(SingleInstance, HandsTheTextToTheFirstProcessUnchanged)
{
    TempFolder folder;
    const std::string path = folder.file("Song Station.sock");
    const std::string text = "/home/me/My Songs/L\xC3\xA4ndler 2.song";
    SecondStart second([&] {
        SingleInstance instance;
        std::string error;
        if (instance.claim(path, error) != SingleInstance::Claim::Running)
            return 2;
        return SingleInstance::send(path, text, error) ? 0 : 3;
    });

    SingleInstance first;
    Mailbox mailbox(first);
    std::string error;
    ASSERT_EQ(first.claim(path, error), SingleInstance::Claim::First) << error;
    second.go();
    std::string received;
    ASSERT_TRUE(mailbox.wait(received, 10000));
    EXPECT_EQ(received, text);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(first.takeMessage(received));
}

TEST(SingleInstance, RefusesTextsOverTheLimit)
{
    TempFolder folder;
    const std::string path = folder.file("limit.sock");
    SingleInstance first;
    Mailbox mailbox(first);
    std::string error;
    ASSERT_EQ(first.claim(path, error), SingleInstance::Claim::First) << error;

    const std::string longest(SingleInstance::kMaxText, 'x');
    ASSERT_TRUE(SingleInstance::send(path, longest, error)) << error;
    std::string received;
    ASSERT_TRUE(mailbox.wait(received, 10000));
    EXPECT_EQ(received, longest);

    for (const std::string& refused : {longest + "x", std::string("a\0b", 3)}) {
        error.clear();
        EXPECT_FALSE(SingleInstance::send(path, refused, error));
        EXPECT_FALSE(error.empty());
    }

    // A peer that claims a longer text is cut off unanswered, whatever it sends.
    const int fd = rawConnect(path);
    ASSERT_GE(fd, 0);
    const uint8_t header[4] = {0x01, 0x10, 0x00, 0x00};   // 4097
    ASSERT_EQ(::send(fd, header, 4, MSG_NOSIGNAL), 4);
    EXPECT_TRUE(closedWithoutAnswer(fd, 5000));
    ::close(fd);
    EXPECT_FALSE(first.takeMessage(received));
}

TEST(SingleInstance, SilentPeerHoldsNothingUp)
{
    TempFolder folder;
    const std::string path = folder.file("silent.sock");
    SingleInstance first;
    Mailbox mailbox(first);
    std::string error;
    ASSERT_EQ(first.claim(path, error), SingleInstance::Claim::First) << error;

    const int silent = rawConnect(path);
    ASSERT_GE(silent, 0);
    std::string received;
    EXPECT_FALSE(first.takeMessage(received));   // answers at once
    ASSERT_TRUE(SingleInstance::send(path, "next", error)) << error;
    ASSERT_TRUE(mailbox.wait(received, 10000));
    EXPECT_EQ(received, "next");

    // Past its deadline the silent peer is let go.
    EXPECT_TRUE(closedWithoutAnswer(silent, SingleInstance::kPeerDeadlineMs + 3000));
    ::close(silent);
}

TEST(SingleInstance, ReplacesAStaleSocketButNoOtherFile)
{
    TempFolder folder;
    const std::string stale = folder.file("stale.sock");
    {
        // A listener that ended without removing its socket.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    std::string error;
    {
        SingleInstance first;
        ASSERT_EQ(first.claim(stale, error), SingleInstance::Claim::First) << error;
        EXPECT_TRUE(SingleInstance::send(stale, "after", error)) << error;
    }
    struct stat st;
    EXPECT_NE(::lstat(stale.c_str(), &st), 0);   // removed at the end

    const std::string regular = folder.file("regular.sock");
    std::ofstream(regular) << "keep me";
    SingleInstance blocked;
    error.clear();
    EXPECT_EQ(blocked.claim(regular, error), SingleInstance::Claim::Failed);
    EXPECT_NE(error.find(regular), std::string::npos);
    std::ifstream in(regular);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");

    // Nobody listens: the second start says so.
    EXPECT_FALSE(SingleInstance::send(folder.file("nobody.sock"), "x", error));
}

TEST(SingleInstance, AcceptsOnlyItsOwnUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user: run as root";
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string path = folder.file("shared.sock");
    SecondStart stranger([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 2;
        std::string error;
        return SingleInstance::send(path, "/etc/shadow", error) ? 3 : 0;
    });

    SingleInstance first;
    Mailbox mailbox(first);
    std::string error;
    ASSERT_EQ(first.claim(path, error), SingleInstance::Claim::First) << error;
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);   // reachable, so only the peer check stops it
    stranger.go();
    EXPECT_EQ(stranger.exitCode(), 0);
    std::string received;
    EXPECT_FALSE(mailbox.wait(received, 200));
}

TEST(SingleInstance, KeepsItsSocketInAPrivateFolder)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    TempFolder runtime;
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);

    struct Case {
        bool privateRuntime;
        const char* className;
    };
    const Case cases[] = {{true, "StudioFrameWindowClass"}, {false, "StudioFrameWindowClass"}};
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(runtime.path().c_str(), c.privateRuntime ? 0700 : 0755), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        std::string error;
        const std::string path = SingleInstance::socketPath(c.className, error);
        ASSERT_FALSE(path.empty()) << error;
        const std::string folder = path.substr(0, path.rfind('/'));
        if (c.privateRuntime)
            EXPECT_EQ(folder, runtime.path());
        else
            EXPECT_EQ(folder.rfind("/tmp/", 0), 0u) << folder;
        struct stat st;
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }

    // Names that cannot be file names stay apart and inside the folder.
    std::string error;
    const std::string a = SingleInstance::socketPath("a/../b c", error);
    const std::string b = SingleInstance::socketPath("a/../b_c", error);
    const std::string c = SingleInstance::socketPath(std::string(300, 'n'), error);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("/../"), std::string::npos);
    EXPECT_LT(c.size(), 108u);

    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace instance_test
