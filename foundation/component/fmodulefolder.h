#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class FDefaultPool;
class FDefaults;
class FFileType;
class FModule;

// Finds module files in a folder and keeps the modules that registered something. For each module
// file it keeps a cache set in the stored defaults ("<name>\<path>"): when the set's "LastModified"
// equals the file's modification time, registerFromCache may register the module without loading
// it; otherwise (or when that fails) registerFromModule loads it, and the time is stored.
//
// Only files that no other user can change are loaded (see platform/filetrust.h); the others are
// skipped with a reason in getRefusals. User-interface thread only.
class FModuleFolder : public CmObject {
    CM_DECLARE_CLASS(FModuleFolder, CmObject)
public:
    static constexpr int32_t kCacheVersion = 0;

    // defaults null: the program's global pool.
    explicit FModuleFolder(const char* name = "", FDefaultPool* defaults = nullptr);
    FModuleFolder(const FModuleFolder&) = delete;
    FModuleFolder& operator=(const FModuleFolder&) = delete;
    ~FModuleFolder() override;

    // The shared type of module files ("Module", Mac type "shlb"; "dll" where components are
    // exchanged, "so" on this system).
    virtual const FFileType& getModuleFileType() const;
    // Files named "*.so".
    virtual bool isModuleFile(const std::string& path) const;
    // An empty module for the file, one reference for the caller.
    virtual Orvantide::IPtr<FModule> newModule(const std::string& path);
    virtual bool registerFromCache(FDefaults& cache, FModule* module);
    virtual bool registerFromModule(FDefaults& cache, FModule* module);

    // Scans the folder (an absolute path) and its sub-folders, symbolic links to folders not
    // followed. Answers the number of modules registered.
    int32_t scanFolder(const std::string& folder);

    const std::string& getName() const { return m_name; }
    int32_t countModules() const { return static_cast<int32_t>(m_modules.size()); }
    FModule* getModule(int32_t index) const;
    // The module file's path relative to the folder being scanned (the whole path outside it).
    std::string getRelativePath(const std::string& modulePath) const;
    // The name of a module file's cache set.
    std::string cacheSetName(const std::string& modulePath) const;
    // Why files were skipped or refused during the run, one line each.
    const std::vector<std::string>& getRefusals() const { return m_refusals; }
    void addRefusal(std::string text) { m_refusals.push_back(std::move(text)); }

protected:
    FDefaultPool& defaults() const { return *m_defaults; }

private:
    void scanLevel(const std::string& folder, int32_t depth, int32_t& registered);
    bool scanFile(const std::string& path);

    std::string m_name;
    FDefaultPool* m_defaults;
    std::vector<Orvantide::IPtr<FModule>> m_modules;
    std::string m_folder; // the folder being scanned
    std::vector<std::string> m_refusals;
};
