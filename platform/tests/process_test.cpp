#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tests/tempfolder.h"

namespace process_test {

using platform::Process;

TEST(Process, ReportsExitCodes)
{
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        int32_t exitCode;
    };
    const Case cases[] = {
        {"/bin/true", {}, 0},
        {"/bin/false", {}, 1},
        {"python3", {"-c", "import sys; sys.exit(7)"}, 7}, // found through PATH
        {"python3", {"-c", "import os, signal; os.kill(os.getpid(), signal.SIGKILL)"}, 128 + 9},
    };
    for (const auto& c : cases) {
        int32_t exitCode = -2;
        ASSERT_TRUE(platform::runProgram(c.program, c.arguments, exitCode)) << c.program;
        EXPECT_EQ(exitCode, c.exitCode) << c.program;
    }
}

TEST(Process, PassesArgumentsUnchanged)
{
    TempFolder folder;
    const std::string out = folder.file("argv");
    const std::vector<std::string> sent = {"two words", "\"quoted\"", "'single'",    "$HOME",
                                           "a;b|c",     "",           "back\\slash", "*"};
    std::vector<std::string> arguments = {
        "-c",
        "import sys\n"
        "open(sys.argv[1], 'wb').write(b'\\0'.join(a.encode() for a in sys.argv[2:]))",
        out};
    arguments.insert(arguments.end(), sent.begin(), sent.end());
    int32_t exitCode = -1;
    ASSERT_TRUE(platform::runProgram("python3", arguments, exitCode));
    ASSERT_EQ(exitCode, 0);

    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> received;
    std::string item;
    for (char c : text.str() + '\0') {
        if (c == '\0') {
            received.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    EXPECT_EQ(received, sent);
}

TEST(Process, FailsCleanlyForMissingPrograms)
{
    for (const char* program : {"/nonexistent/program", "no-such-program-on-path", ""}) {
        Process process;
        int error = 0;
        EXPECT_FALSE(process.start(program, {}, &error)) << program;
        EXPECT_NE(error, 0) << program;
        EXPECT_FALSE(process.isStarted());
        EXPECT_FALSE(process.isRunning());
        int32_t exitCode = 0;
        EXPECT_FALSE(process.wait(exitCode));
    }
}

TEST(Process, ChildGetsNoInheritedDescriptors)
{
    // Opened without close-on-exec on purpose: the spawn itself must close it.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    int32_t exitCode = -1;
    ASSERT_TRUE(platform::runProgram(
        "python3",
        {"-c", "import os, sys; sys.exit(1 if os.path.exists('/proc/self/fd/' + sys.argv[1]) else 0)",
         std::to_string(fd)},
        exitCode));
    ::close(fd);
    EXPECT_EQ(exitCode, 0);
}

TEST(Process, TerminateEndsRunningChild)
{
    Process process;
    ASSERT_TRUE(process.start("/bin/sleep", {"30"}));
    EXPECT_TRUE(process.isRunning());
    EXPECT_FALSE(process.start("/bin/true", {})) << "a running child is not replaced";
    EXPECT_TRUE(process.terminate());
    EXPECT_FALSE(process.isRunning());
    EXPECT_FALSE(process.terminate()) << "nothing left to end";
    // The handle can start again once the first child is gone.
    ASSERT_TRUE(process.start("/bin/true", {}));
    int32_t exitCode = -1;
    ASSERT_TRUE(process.wait(exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST(Process, DestructionEndsChild)
{
    int32_t pid = 0;
    {
        Process process;
        ASSERT_TRUE(process.start("/bin/sleep", {"30"}));
        pid = process.pid();
    }
    // Ended and reaped by the destructor: no child of that pid is left to wait for.
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace process_test
