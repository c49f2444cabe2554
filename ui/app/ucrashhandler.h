#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Settings;
}

// The window system's side of the crash handler (platform/crash.h does the signal side): where the
// log lives, the thread-body faults it records, and telling the user at the next start.
//
// The log is "<program name>.log" in the settings folder, never beside the program file. A fault
// ends the program after its report; the user learns of it when the program starts again, once per
// new report: the size of the log the user was last told about is kept in the settings store.
// UI thread, except the thread-fault handler, which any thread may reach.
class UCrashHandler {
public:
    struct Texts {
        std::string programName;
        std::string version;
        std::string build;
    };

    // Installs the signal side with the log in `settingsFolder` (made when missing) and takes over
    // the thread fault handler of foundation/thread. False when the handlers could not be installed.
    [[nodiscard]] static bool install(const std::string& settingsFolder, const Texts& texts);
    // Puts the previous handlers back and the default thread fault handler.
    static void remove();
    static const std::string& logPath();

    // The error text naming the program and the log.
    static std::string errorText(const std::string& programName, const std::string& logPath);
    // Shows errorText through the alert handler when the log has grown since the user was last told
    // (the size kept as "CrashLogSize" under `key` of the store); true when it did.
    static bool tellAboutNewReports(platform::Settings& store, const std::string& key);
};
