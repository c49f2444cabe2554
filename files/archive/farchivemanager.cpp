#include "files/archive/farchivemanager.h"

#include <string>

#include "files/archive/ffileiteratorurlwrapper.h"
#include "files/path/fnpath.h"
#include "files/path/fpath.h"
#include "files/system/farchivehooks.h"
#include "files/system/ffilesystem.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/fuid.h"

CM_REGISTER_CLASS(ArchiveEntry, 0)
CM_CLASS_WITHOUT_RECORD(FArchiveManager)

namespace {

FArchiveManager* s_instance = nullptr;

const FArchiveHooks s_registryHooks = {
    [](const FPath& path) { return FArchiveManager::instance().getFileSystem(path); },
    [](const FPath& folder) { return FArchiveManager::instance().newIterator(folder); },
    [](CmContainer& roots) { FArchiveManager::instance().listRoots(roots); },
    [] { FArchiveManager::releaseInstance(); },
};

const FArchiveHooks* const s_previousArchiveHooks = fSetArchiveHooks(&s_registryHooks);

} // namespace

FArchiveManager::FArchiveManager() = default;

FArchiveManager::~FArchiveManager()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
}

FArchiveManager& FArchiveManager::instance()
{
    if (!s_instance)
        s_instance = new FArchiveManager;
    return *s_instance;
}

void FArchiveManager::releaseInstance()
{
    if (s_instance)
        s_instance->release();
    s_instance = nullptr;
}

int32_t FArchiveManager::bucketOf(const char* name)
{
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = (static_cast<uint32_t>(static_cast<unsigned char>(*p)) + h * 64u) % kBuckets;
    return static_cast<int32_t>(h);
}

bool FArchiveManager::registerArchive(FFileSystem* fileSystem, const char* scheme, const FUID& identifier)
{
    if (!fileSystem || !scheme || !*scheme || !identifier.isValid())
        return false;
    char name[FUID::kStringSize];
    identifier.toString(name);
    if (findEntry(name))
        return false;
    m_buckets[bucketOf(name)].push_back(
        Orvantide::IPtr<ArchiveEntry>::adopt(new ArchiveEntry(scheme, name, fileSystem)));
    return true;
}

ArchiveEntry* FArchiveManager::findEntry(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    FString upper(name);
    upper.toUpper();
    FString lower(name);
    for (int32_t i = 0; i < lower.length(); ++i) {
        const char c = lower.getText()[i];
        if (c >= 'A' && c <= 'Z')
            lower.replace(i, 1, std::string(1, static_cast<char>(c - 'A' + 'a')).c_str());
    }
    for (const char* candidate : {name, upper.getText(), lower.getText()}) {
        for (const auto& entry : m_buckets[bucketOf(candidate)])
            if (entry->getName() == candidate)
                return entry.get();
    }
    return nullptr;
}

bool FArchiveManager::isRegistered(const FPath& path) const
{
    FString name;
    return getArchiveName(path, name) && findEntry(name.getText());
}

bool FArchiveManager::isRegisteredUrl(const char* text) const
{
    int32_t start = 0;
    int32_t end = 0;
    if (!findArchiveName(text, start, end))
        return false;
    const FString name(text + start, end - start);
    return findEntry(name.getText()) != nullptr;
}

FFileSystem* FArchiveManager::getFileSystem(const FPath& path) const
{
    if (!isContentUrl(path))
        return nullptr;
    FString name;
    if (!getArchiveName(path, name))
        return nullptr;
    ArchiveEntry* entry = findEntry(name.getText());
    return entry ? entry->getFileSystem() : nullptr;
}

Orvantide::IPtr<FFileIterator> FArchiveManager::newIterator(const FPath& folder) const
{
    FString name;
    if (!getArchiveName(folder, name))
        return {};
    ArchiveEntry* entry = findEntry(name.getText());
    auto inner = getInnerPath(folder);
    if (!entry || !inner)
        return {};
    inner->setKind(FPath::kFolder);
    return Orvantide::IPtr<FFileIterator>::adopt(new FFileIteratorUrlWrapper(*inner, *entry));
}

Orvantide::IPtr<FPath> FArchiveManager::makeRootPath(const char* name) const
{
    ArchiveEntry* entry = findEntry(name);
    if (!entry)
        return {};
    FString folder(entry->getScheme());
    folder.append("://");
    return Orvantide::IPtr<FPath>::adopt(
        new FNPath(entry->getName().getText(), FPath::kFolder, 0, 0, FFileType(), folder.getText()));
}

void FArchiveManager::listRoots(CmContainer& roots) const
{
    for (const auto& bucket : m_buckets)
        for (const auto& entry : bucket)
            if (auto root = makeRootPath(entry->getName().getText()))
                (void)roots.add(root.take());
}

bool FArchiveManager::checkEntry(const char*, const FUID&) const
{
    return false;
}
