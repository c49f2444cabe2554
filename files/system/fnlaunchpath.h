#pragma once

#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "platform/process.h"

// A program to launch, as the studio's launch items hold it, with the process it launched. The
// program is started without a shell; an arguments text is split at blanks, double quotes grouping
// (and removed), as a command line reads. The launched process ends with the launch path.
// Used on the user-interface thread.
class FNLaunchPath {
public:
    FNLaunchPath();
    explicit FNLaunchPath(const FNPath& program);
    FNLaunchPath(const FNLaunchPath&) = delete;
    FNLaunchPath& operator=(const FNLaunchPath&) = delete;
    ~FNLaunchPath();

    FNPath& program() { return *m_program; }
    const FNPath& program() const { return *m_program; }

    // True when the process was made; a running process of this launch path is kept and the answer
    // is false.
    [[nodiscard]] bool launch(const char* arguments);
    [[nodiscard]] bool launch(const std::vector<std::string>& arguments);
    // Ends the launched process. True when one was running.
    bool terminate();
    // Windows belong to the window system, which offers no raising of another program's windows:
    // true when the launched process still runs (then it is left as it is).
    bool bringToFront();
    // Launches only when the launched process is not running any more.
    [[nodiscard]] bool activateOrLaunch(const char* arguments);
    bool isRunning() { return m_process.isRunning(); }

    static std::vector<std::string> splitArguments(const char* text);

private:
    Orvantide::IPtr<FNPath> m_program;
    platform::Process m_process;
};
