#pragma once

#include <cstdint>
#include <string>

// Processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) become a text report appended to a crash log;
// then the default action runs: nothing goes on after a fault.
//
// The handler runs on an alternate stack (so a stack overflow is reported too) and uses only
// async-signal-safe calls: every text it needs is prepared at installation, memory at the fault
// address is read only through a checked system call, and the log is opened, appended to and closed
// with plain system calls. One report is written at a time; a second thread faulting meanwhile waits
// for the process to end. A fault inside the handler ends the process at once.
//
// The report's sections: a separator, "<program> Version <version> Build <build> - <date time>",
// the program file's time stamp and path, "Exception code: <code> <name>" (the code a signal maps
// to, see crashExceptionCode), the fault address with its module and offset from /proc/self/maps,
// the registers and floating-point state (x86-64), the 32 code bytes at the fault address, and the
// call stack.
namespace platform {

struct CrashSetup {
    std::string logPath;     // the report goes here, never to the program file
    std::string programName; // texts of the version line; empty ones are written empty
    std::string version;
    std::string build;
};

// Installs the handlers and an alternate stack for the calling thread; also loads the stack walker,
// which must not load itself inside a fault. Call before other threads start. False when a handler
// could not be installed (those installed stay).
[[nodiscard]] bool installCrashHandler(const CrashSetup& setup);
// Puts the previous handlers back.
void removeCrashHandler();
bool isCrashHandlerInstalled();
// Gives the calling thread an alternate signal stack of its own (kept until the thread ends), so that
// its stack overflow is reported as well. Threads without one still report other faults.
bool prepareThreadForCrashes();

// Set by the first report of this run; never cleared.
bool crashOccurred();

// Appends a report that does not come from a signal (an exception that ended a thread body): the
// version line, the title and the text. Not for signal handlers. False when the log cannot be written.
bool appendCrashNote(const char* title, const char* text);

// The exception code of a signal and its si_code, as the report names faults:
// SIGSEGV 0xC0000005 (0xC00000FD for a stack overflow), SIGBUS 0x80000002 for a misaligned address
// else 0xC0000006, SIGILL 0xC0000096 for privileged operations else 0xC000001D, SIGFPE by kind
// (0xC0000094 integer divide by zero, 0xC0000095 integer overflow, 0xC000008E..0xC0000093 the
// floating-point kinds). 0 for other signals.
uint32_t crashExceptionCode(int signal, int code, bool nearStackPointer = false);
// "ACCESS_VIOLATION" and the other names of the codes; "UNKNOWN" for a code without one.
const char* crashExceptionName(uint32_t code);

} // namespace platform
