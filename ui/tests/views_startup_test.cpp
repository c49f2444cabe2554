// The program's start-up records, run as the program runs them: the linked libraries' lists with
// the studio's device list in place. A child process runs them, so that the lists the other tests
// read stay untouched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpostinitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/startup/fterminator.h"
#include "platform/tests/tempfolder.h"
#include "studio/studio/pstudio.h"

namespace views_startup_test {

// Exit codes of the child: 0 when every step held.
enum StartupFailure : int {
    kPreFailed = 1,
    kInitFailed = 2,
    kNoTransportDevice = 3,
    kNoMetronome = 4,
    kListsLeft = 5,
    kPostFailed = 6,
    kTerminatorsFailed = 7,
};

[[noreturn]] void runTheProgramsLists(const std::string& settingsFolder)
{
    // The settings the steps write go to the test's folder.
    ::setenv("XDG_CONFIG_HOME", settingsFolder.c_str(), 1);
    int code = 0;
    {
        PStudio studio;
        if (!FPreInitializer::runAll())
            code = kPreFailed;
        else if (!FInitializer::runAll())
            code = kInitFailed;
        else if (!studio.findDeviceOfClass("TransportDevice"))
            code = kNoTransportDevice;
        else if (!studio.findDeviceOfClass("TMetronome"))
            code = kNoMetronome;
        else if (FStartupList<FInitializer>::list() || FStartupList<FPreInitializer>::list())
            code = kListsLeft;
        else if (!FPostInitializer::runAll())
            code = kPostFailed;
        else if (!FTerminator::runAll())
            code = kTerminatorsFailed;
    }
    std::_Exit(code);
}

TEST(ProgramStartup, TheLinkedLibrariesRecordsRunWithTheStudioInPlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder settings;
    EXPECT_EXIT(runTheProgramsLists(settings.path()), ::testing::ExitedWithCode(0), "");
}

} // namespace views_startup_test
