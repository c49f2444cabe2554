#include "files/system/fnvolumes.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

#include "files/path/fcontenturl.h"
#include "files/path/fnpath.h"
#include "files/system/farchivehooks.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/codepage.h"

namespace {

Orvantide::IPtr<FPath> newFolderPath(const std::string& utf8)
{
    auto root = Orvantide::IPtr<FNPath>::adopt(new FNPath(FPath::kFolder));
    root->setSystemText(utf8, FPath::kFolder);
    return Orvantide::IPtr<FPath>::adopt(root.take());
}

} // namespace

FNVolumes::FNVolumes() : m_table(platform::readMountTable()) {}

FNVolumes::FNVolumes(std::vector<platform::MountEntry> table) : m_table(std::move(table)) {}

bool FNVolumes::findMount(const FPath& path, platform::MountEntry& found) const
{
    const std::string text = FNPath::systemTextOf(path);
    return !text.empty() && platform::findMount(m_table, text, found);
}

bool FNVolumes::listVolumes(CmContainer& volumes, uint32_t mask) const
{
    volumes.setOwnership(CmContainer::kOwned);
    if (mask & kArchive) {
        if (const FArchiveHooks* hooks = fArchiveHooks())
            hooks->listRoots(volumes);
    }
    for (const auto& entry : m_table) {
        if (!(platform::volumeKindOf(entry) & mask))
            continue;
        // The owning container takes over the reference when it takes the path.
        FPath* root = newFolderPath(entry.mountPoint).take();
        if (!volumes.add(root))
            root->release();
    }
    return true;
}

uint32_t FNVolumes::getVolumeKind(const FPath& path) const
{
    if (FContentUrl::isContentUrl(path))
        return kArchive;
    platform::MountEntry entry;
    return findMount(path, entry) ? platform::volumeKindOf(entry) : 0;
}

const char* FNVolumes::volumeKindName(uint32_t kind)
{
    switch (kind) {
    case kHardDisk:
        return translateText("Harddisk");
    case kRemovable:
        return translateText("Removable Drive");
    case kCompactDisc:
        return translateText("Compact Disc");
    case kNetwork:
        return translateText("Network Drive");
    default:
        return nullptr;
    }
}

Orvantide::IPtr<FPath> FNVolumes::getVolumeRoot(const FPath& path) const
{
    platform::MountEntry entry;
    if (findMount(path, entry))
        return newFolderPath(entry.mountPoint);
    if (castTo<FNPath>(const_cast<FPath*>(&path)))
        return {}; // a native path on no mount
    const auto object = Orvantide::IPtr<CmObject>::adopt(path.clone());
    auto copy = Orvantide::IPtr<FPath>::share(castTo<FPath>(object.get()));
    if (!copy)
        return {};
    while (!copy->isRoot() && copy->ascend()) {
    }
    return copy;
}

bool FNVolumes::getFreeSpace(const FPath& path, int64_t& freeBytes, int64_t* totalBytes) const
{
    freeBytes = 0;
    if (totalBytes)
        *totalBytes = 0;
    const std::string text = FNPath::systemTextOf(path);
    uint64_t available = 0, total = 0;
    if (text.empty() || !platform::volumeSpace(text, available, total))
        return false;
    // Clamped: no volume holds 2^63 bytes, but the stored answer is signed.
    freeBytes = static_cast<int64_t>(std::min<uint64_t>(available, INT64_MAX));
    if (totalBytes)
        *totalBytes = static_cast<int64_t>(std::min<uint64_t>(total, INT64_MAX));
    return true;
}

bool FNVolumes::isWritableVolume(const FPath& path) const
{
    // Asked of the entry itself: the mount table may lack its volume (a chroot, a container).
    const std::string text = FNPath::systemTextOf(path);
    return !text.empty() && ::access(text.c_str(), W_OK) == 0 && platform::isWritableFileSystem(text);
}

bool FNVolumes::getVolumeName(const FPath& path, Orvantide::String& name) const
{
    name = "";
    if (FContentUrl::isContentUrl(path))
        return FContentUrl::getArchiveName(path, name);
    platform::MountEntry entry;
    if (!findMount(path, entry))
        return false;
    const std::string label = platform::volumeLabel(entry);
    if (!label.empty()) {
        std::string ansi;
        if (platform::utf8ToAnsi(label, ansi)) {
            name = ansi.c_str();
            name.toLower();
            return true;
        }
    }
    const char* kindName = volumeKindName(platform::volumeKindOf(entry));
    if (!kindName)
        return false;
    name = kindName;
    return true;
}

uint64_t FNVolumes::getVolumeSerialNumber(const FPath& path) const
{
    const std::string text = FNPath::systemTextOf(path);
    return text.empty() ? 0 : platform::volumeSerial(text);
}
