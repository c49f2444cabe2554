#include "platform/process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

int32_t exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// posix_spawn with a clean signal state and only the three standard descriptors.
int spawn(const std::string& program, const std::vector<std::string>& arguments, bool newSession, pid_t& pid)
{
    if (program.empty())
        return ENOENT;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attributes) != 0)
        return ENOMEM;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attributes);
        return ENOMEM;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession)
        flags |= POSIX_SPAWN_SETSID;
    int result = posix_spawnattr_setflags(&attributes, flags);
    if (result == 0)
        result = posix_spawnattr_setsigmask(&attributes, &none);
    if (result == 0)
        result = posix_spawnattr_setsigdefault(&attributes, &all);
    if (result == 0)
        result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (result == 0) {
        const bool searchPath = program.find('/') == std::string::npos;
        result = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                            : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result;
}

} // namespace

Process::~Process()
{
    terminate();
}

bool Process::start(const std::string& program, const std::vector<std::string>& arguments, int* error)
{
    if (isStarted() && isRunning()) {
        if (error)
            *error = EBUSY;
        return false;
    }
    pid_t pid = 0;
    const int result = spawn(program, arguments, false, pid);
    if (error)
        *error = result;
    if (result != 0)
        return false;
    m_pid = pid;
    m_reaped = false;
    m_exitCode = -1;
    return true;
}

bool Process::isRunning()
{
    if (!isStarted() || m_reaped)
        return false;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(m_pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return true;
    m_reaped = true;
    m_exitCode = done == m_pid ? exitCodeOf(status) : -1;
    return false;
}

bool Process::wait(int32_t& exitCode)
{
    exitCode = -1;
    if (!isStarted())
        return false;
    if (!m_reaped) {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(m_pid, &status, 0);
        } while (done < 0 && errno == EINTR);
        m_reaped = true;
        m_exitCode = done == m_pid ? exitCodeOf(status) : -1;
    }
    exitCode = m_exitCode;
    return m_exitCode >= 0;
}

bool Process::terminate()
{
    if (!isRunning())
        return false;
    ::kill(m_pid, SIGTERM);
    // A grace period of half a second, then the child is forced.
    for (int step = 0; step < 50 && isRunning(); ++step) {
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
    if (isRunning())
        ::kill(m_pid, SIGKILL);
    int32_t exitCode = 0;
    (void)wait(exitCode);
    return true;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    pid_t pid = 0;
    if (spawn(program, arguments, true, pid) != 0)
        return false;
    // Reaped on a thread of its own, so that no zombie stays behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool runProgram(const std::string& program, const std::vector<std::string>& arguments, int32_t& exitCode)
{
    exitCode = -1;
    Process process;
    if (!process.start(program, arguments))
        return false;
    return process.wait(exitCode);
}

namespace {
std::atomic<DesktopStarter> s_desktopStarter{nullptr};
} // namespace

void setDesktopStarter(DesktopStarter starter)
{
    s_desktopStarter.store(starter);
}

bool openWithDesktop(const std::string& path)
{
    // A leading '-' would read as an option of the opener.
    if (path.empty() || path.front() == '-')
        return false;
    DesktopStarter starter = s_desktopStarter.load();
    return starter ? starter("xdg-open", {path}) : startDetached("xdg-open", {path});
}

} // namespace platform
