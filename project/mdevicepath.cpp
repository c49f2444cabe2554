#include "project/mdevicepath.h"

#include <cctype>
#include <cstring>

namespace {

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool oneOf(const std::string& segment, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (equalsIgnoringCase(segment, names[i]))
            return true;
    return false;
}

// Translations of "Sends" in the program's 8-bit text; the two Japanese ones as the Shift-JIS bytes
// the files hold (half-width katakana "sendo" and "sendo efekuto").
const char* const kSendFolders[] = {
    "Sends",         "Effets Send",      "Send-Effekte",
    "Env\xEDos",
    "\xBE\xDD\xC4\xDE", "Mandate",       "Send Effects",
    "Efectos de Env\xEDo",
    "\x83\x5A\x83\x93\x83\x68\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67", "Effetti Mandata",
};

// "ZYK Synths" and its translations; the Japanese one as Shift-JIS.
const char* const kSynthFolders[] = {
    "ZYK Synths", "Synths ZYK", "ZYK-Synths", "ZYK\x93\xAF\x8A\xFA", "Sintetizzatori ZYK",
};

const char* const kMasterInsertFolders[] = {"Master-Inserts", "Master Inserts"};

} // namespace

std::vector<std::string> MDevicePath::split(const std::string& path)
{
    std::vector<std::string> segments;
    size_t from = 0;
    for (;;) {
        const size_t at = path.find('\\', from);
        segments.push_back(path.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return segments;
        from = at + 1;
    }
}

bool MDevicePath::isMixerChannelId(int32_t id)
{
    return id >= 0x6000000 && id <= 0x6FFFFFF;
}

bool MDevicePath::isSendFolder(const std::string& segment)
{
    return oneOf(segment, kSendFolders, sizeof(kSendFolders) / sizeof(kSendFolders[0]));
}

bool MDevicePath::isSynthFolder(const std::string& segment)
{
    return oneOf(segment, kSynthFolders, sizeof(kSynthFolders) / sizeof(kSynthFolders[0]));
}

bool MDevicePath::isMasterInsertFolder(const std::string& segment)
{
    return oneOf(segment, kMasterInsertFolders, 2);
}

bool MDevicePath::beginsWith(const std::string& segment, const std::string& name)
{
    if (name.empty() || name.size() > segment.size())
        return false;
    return equalsIgnoringCase(segment.substr(0, name.size()), name.c_str());
}

int32_t MDevicePath::matchInstrument(const std::vector<std::string>& names, const std::string& segment)
{
    int32_t matches = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!beginsWith(segment, names[i]))
            continue;
        ++matches;
        if (segment.size() == names[i].size())
            return static_cast<int32_t>(i);
        if (matches <= 9 && segment.back() == static_cast<char>('0' + matches))
            return static_cast<int32_t>(i);
    }
    return -1;
}
