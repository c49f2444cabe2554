#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpostinitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fterminator.h"
#include "platform/display.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "studio/studio/pstudio.h"
#include "ui/app/uapplication.h"
#include "ui/app/ucrashhandler.h"
#include "ui/app/uskinstartup.h"
#include "ui/window/ustudiohost.h"

namespace {

constexpr const char* kProgramName = "Workstation";
constexpr const char* kVersion = "0.1";
constexpr const char* kBuild = "1";
// The folder name of the program's settings and of its installed data (share/<name>).
constexpr const char* kProductFolder = "Orvantide";

// Every list left is dropped unrun: after a failed start no terminator may run.
void discardStartupLists()
{
    FPreInitializer::discardAll();
    FInitializer::discardAll();
    FPostInitializer::discardAll();
    FTerminator::discardAll();
}

// The program's application: it runs the start-up records every library registered. The studio's
// device list exists before the initialisers, since the devices they make join it.
class ProgramApplication : public UApplication {
public:
    using UApplication::UApplication;
    ~ProgramApplication() override
    {
        // Terminators run only after a start that ran its initialisers (the runner checks).
        (void)FTerminator::runAll();
        discardStartupLists();
        m_studio.reset();
    }

    // The shipped skin, before the start-up records build anything from it.
    bool installSchemes() override
    {
        const std::string settings = platform::joinPath(platform::configHome(), kProductFolder);
        (void)loadSkin(makeShippedSkinSource(kProductFolder, settings), true);
        return true;
    }
    bool runPreInitializers() override
    {
        (void)FPreInitializer::runAll();
        return true;
    }
    bool runInitializers() override
    {
        m_studio = std::make_unique<PStudio>();
        if (FInitializer::runAll())
            return true;
        std::fprintf(stderr, "%s: a start-up step failed\n", kProgramName);
        discardStartupLists();
        return false;
    }
    void lateStartup() override
    {
        (void)FPostInitializer::runAll();
        UApplication::lateStartup();
    }

private:
    std::unique_ptr<PStudio> m_studio;
};

} // namespace

// The program entry in its first form: the crash handler, the display (which puts the system
// clipboard behind platform::clipboard while it is open), the frame with its default menus, the
// studio's host services, the start-up records, and the message loop until the user quits. The
// application shell replaces ProgramApplication with the program's own.
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::Settings& store = platform::Settings::user();
    const std::string settingsFolder = platform::joinPath(platform::configHome(), kProductFolder);
    if (!UCrashHandler::install(settingsFolder, {kProgramName, kVersion, kBuild}))
        std::fprintf(stderr, "%s: the crash handler could not be installed\n", kProgramName);

    std::string error;
    std::unique_ptr<platform::Display> display = platform::openSdlDisplay(error);
    if (!display) {
        // Without a display nothing crashed: no report, just the reason.
        std::fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
        UCrashHandler::remove();
        return 1;
    }
    UApplication::setVersion(kVersion, kBuild);
    UApplication::Setup setup;
    setup.displayName = kProgramName;
    setup.store = &store;
    setup.singleInstance = true;
    setup.arguments = arguments;
    int exitCode = 0;
    {
        ProgramApplication application(*display, setup);
        if (application.controller().isHandedOver()) {
            exitCode = 0;
        } else if (application.isAborted()) {
            std::fprintf(stderr, "%s: %s\n", kProgramName, application.controller().abortReason().c_str());
            exitCode = 1;
        } else {
            (void)UCrashHandler::tellAboutNewReports(store, "Software\\Orvantide\\" + std::string(kProgramName));
            UStudioHost host(application.controller());
            IStudioHost* previousHost = setStudioHost(&host);
            application.run();
            (void)setStudioHost(previousHost);
        }
    }
    UCrashHandler::remove();
    return exitCode;
}
