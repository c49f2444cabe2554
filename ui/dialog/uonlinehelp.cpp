#include "ui/dialog/uonlinehelp.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "foundation/object/cmclassinfo.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/startup/fpostinitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/events.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "ui/dialog/uhelpbutton.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

CM_REGISTER_ABSTRACT_CLASS(UOnlineHelp, 0)

namespace onlinehelp_detail {

UOnlineHelp* s_instance = nullptr;
int32_t s_lastSection = -1;
constexpr const char* kNoManual = "Could not find the manual !\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

void trimTrailingBlanks(std::string& text)
{
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
}

// A relative path that stays inside the folder it is read against: no empty name, no absolute
// start, no ".." component. Backslashes of maps written elsewhere count as separators.
bool isContainedPath(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// A single file or folder name: no separator, not "." or "..".
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool openTopicFromWindow(const char* topic)
{
    UOnlineHelp* help = UOnlineHelp::instance();
    return help && help->showTopic(topic);
}

UControl* makeHelpButton(const char* topic, const URect& frame)
{
    return new UHelpButton(frame, 0, nullptr, topic);
}

bool startHelpSystem()
{
    // A missing map must not stop the start: help then reports the missing manual.
    (void)UOnlineHelp::loadHelpMap();
    return true;
}

bool endHelpSystem()
{
    UOnlineHelp::shutdown();
    return true;
}

const FPostInitializer s_helpSystemStartup(&startHelpSystem, "Help System");
const FTerminator s_helpSystemEnd(&endHelpSystem, "UOnlineHelp");

} // namespace onlinehelp_detail

UOnlineHelp::HelpMap UOnlineHelp::parseHelpMap(const std::string& text)
{
    using namespace onlinehelp_detail;
    HelpMap map;
    const size_t n = text.size();
    size_t pos = 0;
    int32_t section = -1;
    auto skipLine = [&] {
        while (pos < n && !isLineEnd(text[pos]))
            ++pos;
    };
    while (pos < n) {
        while (pos < n && (isLineEnd(text[pos]) || text[pos] == ' '))
            ++pos;
        if (pos >= n)
            break;
        if (text[pos] == '/' && pos + 1 < n && text[pos + 1] == '/') {
            skipLine();
            continue;
        }
        if (text[pos] == '<') {
            const size_t close = text.find_first_of(">\r\n", pos + 1);
            if (close == std::string::npos || text[close] != '>') {
                // Later entries would land in the section before: stop here.
                map.complete = false;
                break;
            }
            map.sections.push_back(text.substr(pos + 1, close - pos - 1));
            section = static_cast<int32_t>(map.sections.size()) - 1;
            pos = close + 1;
            skipLine();
            continue;
        }
        const size_t colon = text.find_first_of(":\r\n", pos);
        if (colon == std::string::npos || text[colon] != ':') {
            pos = colon == std::string::npos ? n : colon;
            continue;
        }
        std::string identifier = text.substr(pos, colon - pos);
        trimTrailingBlanks(identifier);
        pos = colon + 1;
        while (pos < n && isBlank(text[pos]))
            ++pos;
        const size_t end = std::min(text.find_first_of("\r\n", pos), n);
        std::string target = text.substr(pos, end - pos);
        pos = end;
        if (target.find(':') != std::string::npos) {
            map.complete = false;
            break;
        }
        trimTrailingBlanks(target);
        if (identifier.empty() || target.empty())
            continue;
        if (!isContainedPath(target)) {
            ++map.refused;
            continue;
        }
        if (section >= 0)
            target = "[" + std::to_string(section) + "]" + target;
        // The first entry of an identifier counts.
        map.topics.emplace(std::move(identifier), std::move(target));
    }
    return map;
}

UOnlineHelp::UOnlineHelp(const std::string& programFolder, const char* languageCode)
    : m_programFolder(programFolder), m_helpFolder(programFolder + "/Help"),
      m_languageCode(languageCode ? languageCode : "us")
{
}

UOnlineHelp::~UOnlineHelp() = default;

UOnlineHelp* UOnlineHelp::instance()
{
    return onlinehelp_detail::s_instance;
}

bool UOnlineHelp::loadHelpMap()
{
    return loadHelpMap(platform::programFolder(), FTranslationTable::instance().getLanguage());
}

bool UOnlineHelp::loadHelpMap(const std::string& programFolder, const char* languageCode)
{
    using namespace onlinehelp_detail;
    if (!s_instance) {
        s_instance = new UOnlineHelp(programFolder, languageCode);
        UWindow::setHelpOpener(&openTopicFromWindow);
        UModalDialog::setHelpButtonMaker(&makeHelpButton);
    }
    return s_instance->readMap();
}

void UOnlineHelp::shutdown()
{
    using namespace onlinehelp_detail;
    if (!s_instance)
        return;
    UWindow::setHelpOpener(nullptr);
    UModalDialog::setHelpButtonMaker(nullptr);
    UOnlineHelp* help = s_instance;
    s_instance = nullptr;
    s_lastSection = -1;
    help->releaseReference();
}

int32_t UOnlineHelp::getLastSection()
{
    return onlinehelp_detail::s_lastSection;
}

bool UOnlineHelp::readMap()
{
    m_map = HelpMap{};
    std::string text;
    if (!platform::readWholeFile(m_helpFolder + "/help map.txt", text, kMapLimit))
        return false;
    m_map = parseHelpMap(text);
    if (m_languageCode != "us")
        for (std::string& section : m_map.sections) {
            const std::string localised = section + "_" + m_languageCode;
            if (onlinehelp_detail::isPlainName(localised) && platform::folderExists(m_helpFolder + "/" + localised))
                section = localised;
        }
    return m_map.complete;
}

const std::string* UOnlineHelp::findTarget(const char* identifier) const
{
    const auto found = m_map.topics.find(identifier ? identifier : "");
    return found == m_map.topics.end() ? nullptr : &found->second;
}

bool UOnlineHelp::openFile(const std::string& path)
{
    return platform::openWithDesktop(path);
}

bool UOnlineHelp::showTopic(const char* identifier)
{
    uint32_t modifiers = 0;
    if (UController* controller = UController::instance())
        modifiers = controller->display().modifiers();
    return showTopicWithModifiers(identifier, modifiers);
}

bool UOnlineHelp::showTopicWithModifiers(const char* identifier, uint32_t modifiers)
{
    using namespace onlinehelp_detail;
    const char* id = identifier ? identifier : "";
    constexpr uint32_t kAll = platform::kModShift | platform::kModAlt | platform::kModCtrl;
    if ((modifiers & kAll) == kAll) {
        // Writers of the help read the identifier of a place this way.
        runWarningAlert(id);
        return true;
    }
    if (m_map.sections.empty()) {
        runWarningAlert(translateText(kNoManual));
        return false;
    }
    const int32_t count = static_cast<int32_t>(m_map.sections.size());
    int32_t section = 0;
    std::string page;
    const std::string* target = findTarget(id);
    if (target) {
        page = *target;
        if (!page.empty() && page.front() == '[') {
            const size_t close = page.find(']');
            const long number = std::strtol(page.c_str() + 1, nullptr, 10);
            section = static_cast<int32_t>(std::clamp<long>(number, 0, count - 1));
            page = close == std::string::npos ? std::string() : page.substr(close + 1);
        }
    }
    // Open viewer windows cannot be closed through the desktop; the section shown is still tracked.
    if (section != s_lastSection)
        s_lastSection = section;
    const std::string& sectionName = m_map.sections[static_cast<size_t>(section)];
    if (!isPlainName(sectionName))
        return false;
    if (!target) {
        if (std::string_view(id) == "toc")
            page = "toc.html";
        else if (std::string_view(id) == "index")
            page = "index.html";
        else
            return false;
    }
    if (!isContainedPath(page))
        return false;
    return openFile(m_helpFolder + "/" + sectionName + "/" + page);
}

bool UOnlineHelp::openManual(const char* name)
{
    using namespace onlinehelp_detail;
    const std::string base = name ? name : "";
    if (!isPlainName(base))
        return false;
    const std::string folder = m_programFolder + "/documentation/";
    std::string path = folder + base + ".pdf";
    if (m_languageCode != "us") {
        const std::string localised = base + "_" + m_languageCode;
        if (isPlainName(localised) && platform::fileExists(folder + localised + ".pdf"))
            path = folder + localised + ".pdf";
    }
    if (!platform::fileExists(path)) {
        runWarningAlert((std::string(translateText(kNoManual)) + path).c_str());
        return false;
    }
    return openFile(path);
}
