#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/window/ucontroller.h"
#include "foundation/thread/fthread.h"
#include "platform/crash.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "ui/app/ucrashhandler.h"

namespace crash_test {

namespace {

constexpr const char* kModeVariable = "WS_CRASH_CHILD_MODE";
constexpr const char* kFolderVariable = "WS_CRASH_CHILD_FOLDER";

// A fault that the undefined-behaviour checks do not catch first: a store to an unmapped, aligned,
// non-null address.
[[gnu::noinline]] void faultHere()
{
    volatile int* wild = reinterpret_cast<volatile int*>(uintptr_t{64});
    *wild = 1;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Sets environment variables for the life of the object, then puts back what was there.
class ScopedEnvironment {
public:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// Runs this program's child entry in the given mode; the exit code, 128 + signal for a signal.
int32_t runChild(const std::string& mode, const std::string& folder)
{
    ScopedEnvironment environment;
    environment.set(kModeVariable, mode);
    environment.set(kFolderVariable, folder);
    // The sanitizers' own fault handlers would report the fault in place of ours.
    environment.set("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0");
    platform::Process child;
    if (!child.start(platform::programPath(),
                     {"--gtest_filter=CrashChild.DISABLED_Run", "--gtest_also_run_disabled_tests"}))
        return -1;
    int32_t code = -1;
    return child.wait(code) ? code : -1;
}

class FreshFolder {
public:
    FreshFolder()
    {
        char pattern[] = "/tmp/ws-crash-XXXXXX";
        m_path = ::mkdtemp(pattern) ? pattern : "";
    }
    ~FreshFolder()
    {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class CountingAlerts : public IAlertHandler {
public:
    void runWarningAlert(const char* message) override { messages.emplace_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { messages.emplace_back(message); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return 0; }
    std::vector<std::string> messages;
};

// Faults in its message handler.
class Faulter : public CmObject {
public:
    int32_t notify(FMessage&) override
    {
        faultHere();
        return 1;
    }
};

class EndingThread : public Orvantide::FThread {
public:
    int32_t run() override { throw std::runtime_error("body gave up"); }
};

const UCrashHandler::Texts kTexts{"Workstation", "1.2", "345"};

} // namespace

// Not a test: the program that the tests below start and watch die.
TEST(CrashChild, DISABLED_Run)
{
    const char* mode = std::getenv(kModeVariable);
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_TRUE(mode && folder);
    const std::string which = mode;
    if (!UCrashHandler::install(folder, kTexts) && which != "unwritable")
        std::_Exit(3);
    if (which == "fault" || which == "unwritable") {
        // Inside a message of the loop, as a real fault would come.
        platform::ManualClock clock{0};
        platform::HeadlessDisplay display(clock);
        UController controller(display);
        Faulter target;
        FMessenger::instance()->post(&target, new FMessage("Fault"));
        display.postWakeup();
        (void)controller.processMessage(0);
    } else if (which == "two threads") {
        std::thread other([] { faultHere(); });
        faultHere();
        other.join();
    } else if (which == "thread body") {
        EndingThread thread;
        if (!thread.start("Worker"))
            std::_Exit(4);
        (void)thread.waitForEnd(5000);
        std::_Exit(platform::crashOccurred() ? 0 : 5);
    }
    std::_Exit(6); // a fault that went on
}

TEST(CrashHandler, FaultGivesOneReportAndDeathBySignal)
{
    FreshFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string program = platform::programPath();
    const int64_t programSize = platform::fileSize(program);
    const int64_t programTime = platform::modificationTime(program);
    const std::string log = folder.path() + "/Workstation.log";

    ASSERT_EQ(runChild("fault", folder.path()), 128 + 11);
    const std::string first = readFile(log);
    EXPECT_EQ(countOf(first, std::string(67, '=')), 1);
    for (const char* section : {"Workstation Version 1.2 Build 345 - ", "Exception code: C0000005 ACCESS_VIOLATION",
                                "Fault address:  ", "Registers:", "Float Save:", "Bytes at fault address:",
                                "Call stack:", "Accessed address: 0000000000000040"})
        EXPECT_NE(first.find(section), std::string::npos) << section << "\n" << first;
    // The faulting function's module is this program.
    EXPECT_NE(first.find(program), std::string::npos);

    ASSERT_EQ(runChild("fault", folder.path()), 128 + 11);
    const std::string second = readFile(log);
    EXPECT_EQ(countOf(second, std::string(67, '=')), 2) << "reports append";
    EXPECT_EQ(second.substr(0, first.size()), first);

    EXPECT_EQ(platform::fileSize(program), programSize);
    EXPECT_EQ(platform::modificationTime(program), programTime);
}

TEST(CrashHandler, TwoThreadsFaultingWriteOneReport)
{
    FreshFolder folder;
    ASSERT_EQ(runChild("two threads", folder.path()), 128 + 11);
    const std::string log = readFile(folder.path() + "/Workstation.log");
    EXPECT_EQ(countOf(log, "Exception code:"), 1) << log;
}

TEST(CrashHandler, UnwritableFolderStillEnds)
{
    FreshFolder folder;
    // A plain file where the settings folder should be: nothing can be made below it.
    const std::string blocker = folder.path() + "/file";
    std::ofstream(blocker) << "x";
    ASSERT_EQ(runChild("unwritable", blocker + "/settings"), 128 + 11);
    EXPECT_EQ(readFile(blocker), "x");
}

TEST(CrashHandler, ThreadBodyFaultIsNotedAndTheProgramGoesOn)
{
    FreshFolder folder;
    ASSERT_EQ(runChild("thread body", folder.path()), 0);
    const std::string log = readFile(folder.path() + "/Workstation.log");
    EXPECT_NE(log.find("Thread \"Worker\" ended\nbody gave up"), std::string::npos) << log;
}

TEST(CrashHandler, NextStartTellsOncePerNewReport)
{
    FreshFolder folder;
    ASSERT_EQ(runChild("fault", folder.path()), 128 + 11);
    // The handler is installed here only to name the log; it is taken out again at the end.
    ASSERT_TRUE(UCrashHandler::install(folder.path(), kTexts));
    platform::Settings store(folder.path() + "/settings.conf");
    CountingAlerts alerts;
    IAlertHandler* previous = getAlertHandler();
    setAlertHandler(&alerts);

    EXPECT_TRUE(UCrashHandler::tellAboutNewReports(store, "Software\\Test"));
    EXPECT_FALSE(UCrashHandler::tellAboutNewReports(store, "Software\\Test")) << "once per report";
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_NE(alerts.messages[0].find("restart Workstation."), std::string::npos);
    EXPECT_NE(alerts.messages[0].find(folder.path() + "/Workstation.log"), std::string::npos);

    std::ofstream(folder.path() + "/Workstation.log", std::ios::app) << "another report\n";
    EXPECT_TRUE(UCrashHandler::tellAboutNewReports(store, "Software\\Test"));

    setAlertHandler(previous);
    UCrashHandler::remove();
}

TEST(CrashHandler, SignalsMapToTheReportCodes)
{
    struct Case { int signal; int code; bool nearStack; uint32_t expected; const char* name; };
    const Case cases[] = {
        {11, 1, false, 0xC0000005u, "ACCESS_VIOLATION"},
        {11, 1, true, 0xC00000FDu, "STACK_OVERFLOW"},
        {7, 1, false, 0x80000002u, "DATATYPE_MISALIGNMENT"},   // BUS_ADRALN
        {7, 2, false, 0xC0000006u, "IN_PAGE_ERROR"},
        {8, 1, false, 0xC0000094u, "INT_DIVIDE_BY_ZERO"},      // FPE_INTDIV
        {8, 3, false, 0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},      // FPE_FLTDIV
        {4, 1, false, 0xC000001Du, "ILLEGAL_INSTRUCTION"},     // ILL_ILLOPC
        {4, 5, false, 0xC0000096u, "PRIV_INSTRUCTION"},        // ILL_PRVOPC
    };
    for (const auto& c : cases) {
        const uint32_t code = platform::crashExceptionCode(c.signal, c.code, c.nearStack);
        EXPECT_EQ(code, c.expected) << c.signal << "/" << c.code;
        EXPECT_STREQ(platform::crashExceptionName(code), c.name);
    }
    EXPECT_EQ(platform::crashExceptionCode(15, 0), 0u);
}

} // namespace crash_test
