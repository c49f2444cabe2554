#include "files/system/fregistrybackup.h"

#include <mutex>

#include "files/path/fpath.h"
#include "files/system/fregistry.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FRegistryBackup, 0)

namespace {

std::mutex s_backupNameMutex;
std::string s_backupApplicationName;

std::string backupApplicationName()
{
    std::lock_guard<std::mutex> lock(s_backupNameMutex);
    return s_backupApplicationName;
}

} // namespace

void FRegistryBackup::setApplicationName(const char* name)
{
    std::lock_guard<std::mutex> lock(s_backupNameMutex);
    s_backupApplicationName = name ? name : "";
}

FRegistryBackup::FRegistryBackup(const char* suffix) : m_suffix(suffix ? suffix : "")
{
    if (m_suffix.empty())
        m_suffix = backupApplicationName() + ".bak";
}

Orvantide::IPtr<FPath> FRegistryBackup::makeBackupPath(const FPath& path) const
{
    if (path.isFolder())
        return Orvantide::IPtr<FPath>::adopt(new FPath(m_suffix.c_str(), path, FPath::kFolder));
    std::string key, name;
    if (FRegistry::splitKeyPath(path, key, name)) {
        const std::string text = key + "/" + m_suffix + "." + name;
        return Orvantide::IPtr<FPath>::adopt(new FPath(text.c_str(), FPath::kFile));
    }
    // A path that names no value gets a backup path that names none either.
    auto backup = Orvantide::IPtr<FPath>::adopt(new FPath(path));
    backup->setName((m_suffix + "." + (path.getName().getText() ? path.getName().getText() : "")).c_str());
    return backup;
}

bool FRegistryBackup::writeWithBackup(int32_t root, const FPath& path, const char* text) const
{
    const char* wanted = text ? text : "";
    std::string current;
    const bool existed = FRegistry::readString(root, path, current);
    if (existed && current == wanted)
        return true;
    const auto backup = makeBackupPath(path);
    // Without its backup a change could not be undone: leave the value as it is.
    if (!FRegistry::writeString(root, *backup, existed ? current.c_str() : kAbsentMarker))
        return false;
    return FRegistry::writeString(root, path, wanted);
}

bool FRegistryBackup::restore(int32_t root, const FPath& path) const
{
    const auto backup = makeBackupPath(path);
    std::string saved;
    if (!FRegistry::readString(root, *backup, saved))
        return false;
    if (saved == kAbsentMarker) {
        std::string stillThere;
        if (FRegistry::readString(root, path, stillThere) && !FRegistry::deleteValue(root, path))
            return false;
    } else if (!FRegistry::writeString(root, path, saved.c_str())) {
        return false;
    }
    (void)FRegistry::deleteValue(root, *backup);
    return true;
}
