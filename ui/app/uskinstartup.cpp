#include "ui/app/uskinstartup.h"

#include "platform/file.h"
#include "platform/folders.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/uiskinloader.h"

namespace {

constexpr const char* kShippedSkinFile = "Skins/skin/skin.xml";

std::string firstExistingSkin(const std::vector<std::string>& candidates)
{
    for (const std::string& path : candidates)
        if (platform::fileExists(path))
            return path;
    return std::string();
}

} // namespace

std::vector<std::string> shippedSkinCandidates(const std::string& product, const std::string& settingsFolder)
{
    std::vector<std::string> candidates;
    const std::string data = platform::dataFolder(product);
    if (!data.empty())
        candidates.push_back(platform::joinPath(data, kShippedSkinFile));
    const std::string program = platform::programFolder();
    if (!program.empty())
        candidates.push_back(platform::joinPath(platform::joinPath(program, "resources"), kShippedSkinFile));
    if (!settingsFolder.empty())
        candidates.push_back(platform::joinPath(settingsFolder, kShippedSkinFile));
    return candidates;
}

UApplication::SkinSource makeShippedSkinSource(const std::string& product, const std::string& settingsFolder)
{
    UISkinLoader::install();
    const std::vector<std::string> candidates = shippedSkinCandidates(product, settingsFolder);
    UApplication::SkinSource source;
    source.exists = [](const std::string& path) { return platform::fileExists(path); };
    source.defaultSkinPath = [candidates] { return firstExistingSkin(candidates); };
    source.read = [](const std::string& path, std::string& error, std::string& context) {
        UIWizard& wizard = UIWizard::getInstance();
        if (!wizard.loadSkin(path.c_str())) {
            error = wizard.getErrorText();
            context = wizard.getErrorContext();
            return false;
        }
        UISkinLoader::prepareAndNotify(wizard);
        return true;
    };
    return source;
}
