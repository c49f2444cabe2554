#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Child processes through posix_spawn: never through a shell, every argument passed as it is. The
// child gets no descriptors but standard input, output and error, an empty signal mask and default
// signal handling. A Process belongs to one thread at a time.
namespace platform {

class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Ends a child that still runs, so that none outlives its owner or stays a zombie.
    ~Process();

    // A program without '/' is looked up in PATH. The arguments follow the program name. False (with
    // errno in error when not null) when the process could not be made; then nothing is left open.
    [[nodiscard]] bool start(const std::string& program, const std::vector<std::string>& arguments,
                             int* error = nullptr);
    bool isStarted() const { return m_pid > 0; }
    // Reaps the child when it has ended.
    bool isRunning();
    // Waits for the end. The exit status (0..255), or 128 + the signal that ended it.
    [[nodiscard]] bool wait(int32_t& exitCode);
    // Asks the child to end (SIGTERM), forces it after a grace period, and reaps it. True when a
    // running child was ended.
    bool terminate();
    int32_t pid() const { return m_pid; }

private:
    int32_t m_pid = 0;
    bool m_reaped = false;
    int32_t m_exitCode = -1;
};

// Starts a program that runs on its own (a viewer, a file manager); its end is reaped in the
// background.
[[nodiscard]] bool startDetached(const std::string& program, const std::vector<std::string>& arguments);
// Runs a program to its end; false when it could not start.
[[nodiscard]] bool runProgram(const std::string& program, const std::vector<std::string>& arguments,
                              int32_t& exitCode);
// Opens a file or folder with the desktop's choice of program ("xdg-open"), started detached.
[[nodiscard]] bool openWithDesktop(const std::string& path);
// How openWithDesktop starts its program: tests record the argument vector instead. Null restores
// startDetached.
using DesktopStarter = bool (*)(const std::string& program, const std::vector<std::string>& arguments);
void setDesktopStarter(DesktopStarter starter);

} // namespace platform
