#include "studio/pluginhost/zykhostregistrations.h"

#include "files/path/ffiletyperegistry.h"
#include "foundation/stream/ffiletype.h"
#include "platform/file.h"
#include "platform/folders.h"

namespace {

std::string zykHostJoin(const std::string& folder, const char* name)
{
    if (folder.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool zykHostAppendFolder(std::vector<std::string>& list, const std::string& folder)
{
    if (folder.empty() || folder[0] != '/' || !platform::folderExists(folder))
        return false;
    list.push_back(folder);
    return true;
}

bool registerZykHostFileTypes()
{
    registerFileType(&getPlugInFileType());
    registerFileType(&getPresetFileType());
    registerFileType(&getXmlFileType());
    registerFileType(&getParameterXmlFileType());
    return true;
}

[[maybe_unused]] const bool s_zykHostFileTypes = registerZykHostFileTypes();

} // namespace

const FFileType& getPlugInFileType()
{
    static const FFileType s_type("ZYK3 Plug-In", "ZYK3", "zyk3", "zyk3", nullptr, nullptr);
    return s_type;
}

const FFileType& getPresetFileType()
{
    static const FFileType s_type("ZYK3 Preset", "ZYKP", "zykpreset", "zykpreset", "application/x-zyk3-preset",
                                  nullptr);
    return s_type;
}

const FFileType& getXmlFileType()
{
    static const FFileType s_type("ZYK XML File", "xml ", "xml", "xml", nullptr, nullptr);
    return s_type;
}

const FFileType& getParameterXmlFileType()
{
    static const FFileType s_type("ZYK Parameter XML", nullptr, "zykxml", "zykxml", nullptr, nullptr);
    return s_type;
}

int32_t collectModuleFolders(std::vector<std::string>& list, const std::vector<std::string>& userFolders)
{
    int32_t added = zykHostAppendFolder(list, zykHostJoin(platform::programFolder(), "ZYK3")) ? 1 : 0;
    for (const std::string& folder : userFolders)
        if (zykHostAppendFolder(list, folder))
            ++added;
    return added;
}

int32_t collectXmlFolders(std::vector<std::string>& list)
{
    int32_t added = zykHostAppendFolder(list, zykHostJoin(platform::dataHome(), "ZYK XMLs")) ? 1 : 0;
    if (zykHostAppendFolder(list, zykHostJoin(platform::programFolder(), "ZYK XMLs")))
        ++added;
    return added;
}

Orvantide::FUnknown* findHostService() { return nullptr; }
