#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "ui/app/uapplication.h"
#include "ui/app/ucrashhandler.h"
#include "ui/window/ustudiohost.h"

namespace {

constexpr const char* kProgramName = "Workstation";
constexpr const char* kVersion = "0.1";
constexpr const char* kBuild = "1";

} // namespace

// The program entry in its first form: the crash handler, the display (which puts the system
// clipboard behind platform::clipboard while it is open), the frame with its default menus, the
// studio's host services, and the message loop until the user quits. The application shell replaces the plain
// UApplication with the program's own.
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::Settings& store = platform::Settings::user();
    const std::string settingsFolder = platform::joinPath(platform::configHome(), "Orvantide");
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
        UApplication application(*display, setup);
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
