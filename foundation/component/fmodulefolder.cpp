#include "foundation/component/fmodulefolder.h"

#include "foundation/component/fmodule.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/ffiletype.h"
#include "platform/file.h"
#include "platform/filetrust.h"

CM_REGISTER_ABSTRACT_CLASS(FModuleFolder, 0)

namespace {

// Deep enough for any real installation, shallow enough that a looping tree ends.
constexpr int32_t kMaxDepth = 8;
constexpr const char* kLastModified = "LastModified";

} // namespace

FModuleFolder::FModuleFolder(const char* name, FDefaultPool* defaults)
    : m_name(name ? name : ""), m_defaults(defaults ? defaults : &FDefaultPool::global())
{
}

FModuleFolder::~FModuleFolder() = default;

const FFileType& FModuleFolder::getModuleFileType() const
{
    static const FFileType s_type("Module", "shlb", "dll", "so", nullptr, nullptr);
    return s_type;
}

bool FModuleFolder::isModuleFile(const std::string& path) const
{
    return path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0;
}

Orvantide::IPtr<FModule> FModuleFolder::newModule(const std::string& path)
{
    return Orvantide::IPtr<FModule>::adopt(new FModule(path));
}

bool FModuleFolder::registerFromCache(FDefaults& cache, FModule* module)
{
    (void)cache;
    (void)module;
    return false;
}

bool FModuleFolder::registerFromModule(FDefaults& cache, FModule* module)
{
    (void)cache;
    (void)module;
    return false;
}

FModule* FModuleFolder::getModule(int32_t index) const
{
    if (index < 0 || index >= countModules())
        return nullptr;
    return m_modules[static_cast<size_t>(index)].get();
}

std::string FModuleFolder::getRelativePath(const std::string& modulePath) const
{
    if (!m_folder.empty() && modulePath.size() > m_folder.size() + 1 &&
        modulePath.compare(0, m_folder.size(), m_folder) == 0 && modulePath[m_folder.size()] == '/')
        return modulePath.substr(m_folder.size() + 1);
    return modulePath;
}

std::string FModuleFolder::cacheSetName(const std::string& modulePath) const
{
    return m_name + "\\" + modulePath;
}

int32_t FModuleFolder::scanFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/') {
        addRefusal("not an absolute folder: " + folder);
        return 0;
    }
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    m_folder = root;
    int32_t registered = 0;
    scanLevel(root, 0, registered);
    m_folder.clear();
    return registered;
}

void FModuleFolder::scanLevel(const std::string& folder, int32_t depth, int32_t& registered)
{
    std::vector<std::string> names;
    if (!platform::listFolder(folder, names))
        return;
    for (const std::string& name : names) {
        const std::string path = platform::joinPath(folder, name);
        const platform::EntryType type = platform::entryType(path);
        if (type == platform::EntryType::Folder) {
            if (depth + 1 < kMaxDepth)
                scanLevel(path, depth + 1, registered);
        } else if (isModuleFile(path) && scanFile(path)) {
            ++registered;
        }
    }
}

bool FModuleFolder::scanFile(const std::string& path)
{
    std::string why;
    if (!platform::isTrustedCodeFile(path, why)) {
        addRefusal("skipped: " + why);
        return false;
    }
    Orvantide::IPtr<FModule> module = newModule(path);
    if (!module)
        return false;
    for (const auto& listed : m_modules)
        if (listed->isEqual(module.get()))
            return false;

    const std::string setName = cacheSetName(path);
    const int64_t modified = platform::modificationTime(path);
    // Without a pool to keep it (after shutdown), the description lives only for this scan.
    FDefaults scratch(setName.c_str(), kCacheVersion);
    FDefaults* cache = m_defaults->getDefaults(setName.c_str(), kCacheVersion, true);
    bool registered = false;
    int64_t stored = 0;
    if (cache && cache->tryGetInt64(kLastModified, stored) && stored == modified) {
        registered = registerFromCache(*cache, module.get());
    } else if (cache) {
        // A stale description must not mix with the new one.
        m_defaults->removeDefaults(setName.c_str(), kCacheVersion);
        cache = m_defaults->getDefaults(setName.c_str(), kCacheVersion, true);
    }
    if (!cache)
        cache = &scratch;
    if (!registered) {
        registered = registerFromModule(*cache, module.get());
        (void)cache->setInt64(kLastModified, modified);
    }
    if (registered)
        m_modules.push_back(module);
    return registered;
}
