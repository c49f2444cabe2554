#include "ui/app/ucrashhandler.h"

#include <string>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/thread/fthread.h"
#include "platform/crash.h"
#include "platform/file.h"
#include "platform/settings.h"

namespace {

std::string s_logPath;
std::string s_programName;

TranslatedText s_seriousProblem{
    "A serious problem has occurred: Please try to save your project under another name and then restart %s. "
    "If this problem persists please contact Orvantide Technical Support with a description of what you do to "
    "create this problem, and the created file %s."};

void recordThreadFault(const char* threadName, const char* description)
{
    const std::string title = std::string("Thread \"") + (threadName ? threadName : "") + "\" ended";
    (void)platform::appendCrashNote(title.c_str(), description ? description : "");
}

// Replaces the two %s of the (translated) text in order; a translation whose conversions differ is
// not used as a format.
std::string formatTwo(const char* format, const std::string& first, const std::string& second)
{
    std::string out;
    int used = 0;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && used < 2) {
            out += used++ == 0 ? first : second;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

bool UCrashHandler::install(const std::string& settingsFolder, const Texts& texts)
{
    if (!platform::folderExists(settingsFolder))
        (void)platform::makeFolders(settingsFolder);
    s_programName = texts.programName;
    s_logPath = platform::joinPath(settingsFolder, (texts.programName.empty() ? "program" : texts.programName) + ".log");
    platform::CrashSetup setup;
    setup.logPath = s_logPath;
    setup.programName = texts.programName;
    setup.version = texts.version;
    setup.build = texts.build;
    const bool ok = platform::installCrashHandler(setup);
    Orvantide::setThreadFaultHandler(recordThreadFault);
    return ok;
}

void UCrashHandler::remove()
{
    Orvantide::setThreadFaultHandler(nullptr);
    platform::removeCrashHandler();
}

const std::string& UCrashHandler::logPath()
{
    return s_logPath;
}

std::string UCrashHandler::errorText(const std::string& programName, const std::string& logPath)
{
    const char* original = s_seriousProblem.text;
    const char* translated = getTranslatedText(s_seriousProblem);
    const char* format = sameFormatConversions(original, translated) ? translated : original;
    return formatTwo(format, programName, logPath);
}

bool UCrashHandler::tellAboutNewReports(platform::Settings& store, const std::string& key)
{
    if (s_logPath.empty())
        return false;
    const int64_t size = platform::fileExists(s_logPath) ? platform::fileSize(s_logPath) : 0;
    uint32_t told = 0;
    (void)store.getNumber(key, "CrashLogSize", told);
    const auto now = static_cast<uint32_t>(size < 0 ? 0 : (size > 0xffffffffll ? 0xffffffffll : size));
    if (now == told)
        return false;
    // A log that shrank (removed by the user) holds no new report, but its size is kept all the same.
    (void)store.setNumber(key, "CrashLogSize", now);
    if (now < told)
        return false;
    runWarningAlert(errorText(s_programName, s_logPath).c_str());
    return true;
}
