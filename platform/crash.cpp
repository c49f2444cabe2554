#include "platform/crash.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/folders.h"

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kTextSize = 1024;
constexpr size_t kAltStackSize = 64 * 1024;

// Everything the handler reads is here, filled at installation: no allocation inside a fault.
struct State {
    char logPath[4096];
    char versionLine[3 * kTextSize]; // "<program> Version <v> Build <b>"
    char programPath[4096];
    char stampText[128];             // "Timestamp is <hex> (<local time>)", empty when unknown
    long utcOffset = 0;              // seconds east of UTC at installation, for the report's date
    struct sigaction previous[4];
};

State s_state;
std::atomic<bool> s_installed{false};
std::atomic<bool> s_crashOccurred{false};
std::atomic<pid_t> s_writer{0}; // the thread writing a report, 0 when none
char s_mainAltStack[kAltStackSize];

// A thread's own alternate stack, switched off before it is freed at the thread's end.
struct ThreadAltStack {
    std::unique_ptr<char[]> memory;
    ~ThreadAltStack()
    {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
};
thread_local ThreadAltStack t_altStack;

void copyText(char* target, size_t size, const std::string& text)
{
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(target, text.data(), n);
    target[n] = 0;
}

// An append-only text buffer on the handler's stack; output is cut, never overrun.
class Line {
public:
    Line& text(const char* s)
    {
        while (s && *s && m_length < sizeof(m_buffer) - 1)
            m_buffer[m_length++] = *s++;
        return *this;
    }
    Line& hex(uint64_t value, int digits)
    {
        char digitsText[17];
        for (int i = digits - 1; i >= 0; --i) {
            digitsText[i] = "0123456789ABCDEF"[value & 15];
            value >>= 4;
        }
        digitsText[digits] = 0;
        return text(digitsText);
    }
    Line& number(uint64_t value, int minDigits = 1)
    {
        char reversed[24];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 24);
        while (n < minDigits && n < 24)
            reversed[n++] = '0';
        char forward[25];
        for (int i = 0; i < n; ++i)
            forward[i] = reversed[n - 1 - i];
        forward[n] = 0;
        return text(forward);
    }
    Line& repeat(char c, int n)
    {
        char one[2] = {c, 0};
        for (int i = 0; i < n; ++i)
            text(one);
        return *this;
    }
    void writeTo(int fd)
    {
        size_t done = 0;
        while (done < m_length) {
            const ssize_t n = ::write(fd, m_buffer + done, m_length - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        m_length = 0;
    }

private:
    char m_buffer[1024];
    size_t m_length = 0;
};

// Reads memory of this process without faulting: false (nothing copied) when any byte is unmapped.
bool readChecked(void* target, uintptr_t address, size_t size)
{
    iovec local{target, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// The mapping of /proc/self/maps that holds the address: its file offset for the address and its path.
struct ModuleOf {
    bool found = false;
    uint64_t offset = 0;
    char path[512] = {0};
};

uint64_t parseHex(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
        else
            return value;
    }
}

ModuleOf moduleOf(uintptr_t address)
{
    ModuleOf result;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return result;
    char buffer[4096];
    char line[1024];
    size_t lineLength = 0;
    bool done = false;
    while (!done) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (buffer[i] != '\n') {
                if (lineLength < sizeof(line) - 1)
                    line[lineLength++] = buffer[i];
                continue;
            }
            line[lineLength] = 0;
            lineLength = 0;
            // "start-end perms offset dev inode path"
            const char* p = line;
            const uint64_t start = parseHex(p);
            if (*p++ != '-')
                continue;
            const uint64_t end = parseHex(p);
            if (address < start || address >= end)
                continue;
            while (*p && *p != ' ')
                ++p; // past the end address's tail
            while (*p == ' ')
                ++p;
            while (*p && *p != ' ')
                ++p; // perms
            while (*p == ' ')
                ++p;
            const uint64_t fileOffset = parseHex(p);
            for (int field = 0; field < 2; ++field) { // dev, inode
                while (*p == ' ')
                    ++p;
                while (*p && *p != ' ')
                    ++p;
            }
            while (*p == ' ')
                ++p;
            result.found = true;
            result.offset = address - start + fileOffset;
            size_t k = 0;
            while (p[k] && k < sizeof(result.path) - 1) {
                result.path[k] = p[k];
                ++k;
            }
            result.path[k] = 0;
            done = true;
        }
    }
    ::close(fd);
    return result;
}

void writeModuleAddress(Line& line, uintptr_t address)
{
    const ModuleOf module = moduleOf(address);
    line.hex(address, 16).text(" ").hex(module.found ? 1 : 0, 2).text(":").hex(module.offset, 16).text(" ");
    line.text(module.found ? module.path : "");
}

void writeDateTime(Line& line)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Civil date from days since 1970 (proleptic Gregorian), in the zone offset of installation time:
    // localtime_r may lock, so it has no place here.
    int64_t seconds = now.tv_sec + s_state.utcOffset;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    line.number(static_cast<uint64_t>(day)).text(".").number(static_cast<uint64_t>(month)).text(".");
    line.number(static_cast<uint64_t>(year), 4).text(" ").number(static_cast<uint64_t>(rest / 3600)).text(":");
    line.number(static_cast<uint64_t>(rest % 3600 / 60), 2);
}

void writeHeader(int fd)
{
    Line line;
    line.text("\n").repeat('=', 67).text("\n");
    line.text(s_state.versionLine).text(" - ");
    writeDateTime(line);
    line.text("\n").repeat('-', 67).text("\n");
    line.writeTo(fd);
    if (s_state.stampText[0]) {
        line.text(s_state.stampText).text("\n").text(s_state.programPath).text("\n").repeat('-', 67).text("\n");
        line.writeTo(fd);
    }
}

void writeRegisters(int fd, const void* context)
{
    Line line;
    line.text("\nRegisters:\n");
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* r = uc->uc_mcontext.gregs;
    struct Named {
        const char* name;
        int index;
    };
    static constexpr Named kRegisters[] = {
        {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
        {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8 ", REG_R8},  {"R9 ", REG_R9},
        {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
        {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}, {"CSGSFS", REG_CSGSFS}};
    int column = 0;
    for (const Named& reg : kRegisters) {
        line.text(reg.name).text("=").hex(static_cast<uint64_t>(r[reg.index]), 16);
        line.text(++column % 4 == 0 ? "\n" : " ");
    }
    line.text("\n\nFloat Save:\n");
    if (const auto* fp = uc->uc_mcontext.fpregs) {
        line.text("Control Word=").hex(fp->cwd, 4).text(" Status Word=").hex(fp->swd, 4);
        line.text(" Tag Word=").hex(fp->ftw, 4).text(" Opcode=").hex(fp->fop, 4).text("\n");
        line.text("Error Offset=").hex(fp->rip, 16).text(" Data Offset=").hex(fp->rdp, 16);
        line.text(" MXCSR=").hex(fp->mxcsr, 8).text("\n");
    }
#else
    (void)context;
    line.text("(not recorded on this processor)\n");
#endif
    line.text("\n");
    line.writeTo(fd);
}

void writeCodeBytes(int fd, uintptr_t address)
{
    Line line;
    line.text("Bytes at fault address:\n");
    uint8_t bytes[32];
    const bool whole = readChecked(bytes, address, sizeof(bytes));
    for (int i = 0; i < 32; ++i) {
        // A range that ends in unmapped memory is read byte by byte, so the readable start shows.
        uint8_t byte = 0;
        const bool readable = whole ? (byte = bytes[i], true) : readChecked(&byte, address + static_cast<uintptr_t>(i), 1);
        if (readable)
            line.hex(byte, 2);
        else
            line.text("??");
        line.text(i % 16 == 15 ? "\n" : " ");
    }
    line.writeTo(fd);
}

void writeCallStack(int fd)
{
    Line line;
    line.text("\nCall stack:\nAddress           Logical addr               Module\n");
    line.writeTo(fd);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        writeModuleAddress(line, reinterpret_cast<uintptr_t>(frames[i]));
        line.text("\n");
        line.writeTo(fd);
    }
    line.text("\n");
    line.writeTo(fd);
}

pid_t currentThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

void writeSignalReport(int signal, const siginfo_t* info, const void* context)
{
    const int fd = ::open(s_state.logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    writeHeader(fd);

    const uintptr_t faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    uintptr_t instruction = faultAddress;
    bool nearStack = false;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    instruction = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    const auto sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    // A fault just below the stack pointer is the guard page of an overflowing stack.
    nearStack = signal == SIGSEGV && faultAddress + 65536 >= sp && faultAddress <= sp + 4096;
#endif
    const uint32_t code = crashExceptionCode(signal, info->si_code, nearStack);
    Line line;
    line.text("Exception code: ").hex(code, 8).text(" ").text(crashExceptionName(code)).text("\n");
    line.text("Fault address:  ");
    writeModuleAddress(line, instruction);
    line.text("\nAccessed address: ").hex(faultAddress, 16).text("\n");
    line.writeTo(fd);
    writeRegisters(fd, context);
    writeCodeBytes(fd, instruction);
    writeCallStack(fd);
    ::fsync(fd);
    ::close(fd);
}

void onFault(int signal, siginfo_t* info, void* context)
{
    const pid_t self = currentThreadId();
    s_crashOccurred.store(true);
    pid_t expected = 0;
    if (!s_writer.compare_exchange_strong(expected, self)) {
        // Another thread is writing: the process ends when it is done. This one waits for that.
        if (expected != self) {
            const timespec pause{0, 10 * 1000 * 1000};
            for (;;)
                ::nanosleep(&pause, nullptr);
        }
    } else {
        writeSignalReport(signal, info, context);
    }
    // Default action, raised again: the signal stays blocked until the handler returns, then kills.
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    if (info->si_code <= 0) // sent, not a fault: re-executing would not bring it back
        ::raise(signal);
}

bool giveAltStack(char* stack, size_t size)
{
    stack_t altStack{};
    altStack.ss_sp = stack;
    altStack.ss_size = size;
    altStack.ss_flags = 0;
    return ::sigaltstack(&altStack, nullptr) == 0;
}

std::string linkStampText(const std::string& path)
{
    struct stat info{};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return {};
    const time_t stamp = info.st_mtime;
    tm local{};
    char when[64];
    if (!::localtime_r(&stamp, &local) || std::strftime(when, sizeof(when), "%a %b %d %H:%M:%S %Y", &local) == 0)
        return {};
    char text[128];
    std::snprintf(text, sizeof(text), "Timestamp is %8x (%s)", static_cast<uint32_t>(stamp), when);
    return text;
}

} // namespace

uint32_t crashExceptionCode(int signal, int code, bool nearStackPointer)
{
    switch (signal) {
    case SIGSEGV:
        return nearStackPointer ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS:
        return code == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096u : 0xC000001Du;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
        }
    default:
        return 0;
    }
}

const char* crashExceptionName(uint32_t code)
{
    struct Entry {
        uint32_t code;
        const char* name;
    };
    static constexpr Entry kNames[] = {
        {0x80000001u, "GUARD_PAGE"},
        {0x80000002u, "DATATYPE_MISALIGNMENT"},
        {0x80000003u, "BREAKPOINT"},
        {0x80000004u, "SINGLE_STEP"},
        {0xC0000005u, "ACCESS_VIOLATION"},
        {0xC0000006u, "IN_PAGE_ERROR"},
        {0xC0000008u, "INVALID_HANDLE"},
        {0xC000001Du, "ILLEGAL_INSTRUCTION"},
        {0xC0000025u, "NONCONTINUABLE_EXCEPTION"},
        {0xC0000026u, "INVALID_DISPOSITION"},
        {0xC000008Cu, "ARRAY_BOUNDS_EXCEEDED"},
        {0xC000008Du, "FLT_DENORMAL_OPERAND"},
        {0xC000008Eu, "FLT_DIVIDE_BY_ZERO"},
        {0xC000008Fu, "FLT_INEXACT_RESULT"},
        {0xC0000090u, "FLT_INVALID_OPERATION"},
        {0xC0000091u, "FLT_OVERFLOW"},
        {0xC0000092u, "FLT_STACK_CHECK"},
        {0xC0000093u, "FLT_UNDERFLOW"},
        {0xC0000094u, "INT_DIVIDE_BY_ZERO"},
        {0xC0000095u, "INT_OVERFLOW"},
        {0xC0000096u, "PRIV_INSTRUCTION"},
        {0xC00000FDu, "STACK_OVERFLOW"},
    };
    for (const Entry& entry : kNames)
        if (entry.code == code)
            return entry.name;
    return "UNKNOWN";
}

bool installCrashHandler(const CrashSetup& setup)
{
    if (s_installed.load())
        removeCrashHandler();
    copyText(s_state.logPath, sizeof(s_state.logPath), setup.logPath);
    const std::string version = setup.programName + " Version " + setup.version + " Build " + setup.build;
    copyText(s_state.versionLine, sizeof(s_state.versionLine), version);
    const std::string program = programPath();
    copyText(s_state.programPath, sizeof(s_state.programPath), program);
    copyText(s_state.stampText, sizeof(s_state.stampText), linkStampText(program));
    const time_t now = std::time(nullptr);
    tm local{};
    s_state.utcOffset = ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    // backtrace loads its unwinder on first use, which allocates: done here, not in the fault.
    void* warm[2];
    (void)::backtrace(warm, 2);

    bool ok = giveAltStack(s_mainAltStack, sizeof(s_mainAltStack));
    struct sigaction action{};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Any fault inside the handler meets a blocked signal, which the kernel answers with the default
    // action: the process ends at once.
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ok = ::sigaction(kSignals[i], &action, &s_state.previous[i]) == 0 && ok;
    s_installed.store(true);
    return ok;
}

void removeCrashHandler()
{
    if (!s_installed.exchange(false))
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &s_state.previous[i], nullptr);
}

bool isCrashHandlerInstalled()
{
    return s_installed.load();
}

bool prepareThreadForCrashes()
{
    if (t_altStack.memory)
        return true;
    t_altStack.memory = std::make_unique<char[]>(kAltStackSize);
    return giveAltStack(t_altStack.memory.get(), kAltStackSize);
}

bool crashOccurred()
{
    return s_crashOccurred.load();
}

bool appendCrashNote(const char* title, const char* text)
{
    if (!s_installed.load() || !s_state.logPath[0])
        return false;
    s_crashOccurred.store(true);
    const int fd = ::open(s_state.logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    writeHeader(fd);
    Line line;
    line.text(title).text("\n").text(text).text("\n");
    line.writeTo(fd);
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace platform
