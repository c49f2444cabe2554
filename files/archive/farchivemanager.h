#pragma once

#include <cstdint>
#include <vector>

#include "files/path/fcontenturl.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"

class CmContainer;
class FFileIterator;
class FFileSystem;
class FPath;
class FUID;

// One registered archive: scheme, name (the identifier as 32 upper-case hex digits) and the file
// system that serves it (not owned: whoever registers keeps it alive while it is registered).
class ArchiveEntry : public CmObject {
    CM_DECLARE_CLASS(ArchiveEntry, CmObject)
public:
    ArchiveEntry() = default;
    ArchiveEntry(const char* scheme, const char* name, FFileSystem* fileSystem)
        : m_scheme(scheme), m_name(name), m_fileSystem(fileSystem)
    {
    }

    const FString& getScheme() const { return m_scheme; }
    const FString& getName() const { return m_name; }
    FFileSystem* getFileSystem() const { return m_fileSystem; }

private:
    FString m_scheme;
    FString m_name;
    FFileSystem* m_fileSystem = nullptr;
};

// The program-wide registry of archives addressed by content URLs (FContentUrl parses them): it maps
// an identifier to the file system that serves the archive. It answers the native file system and
// the volumes, which lie below it, through the archive hooks it installs during static
// initialisation (files/system/farchivehooks.h).
// Used on the user-interface thread.
class FArchiveManager : public CmObject, public FContentUrl {
    CM_DECLARE_CLASS(FArchiveManager, CmObject)
public:
    static constexpr int32_t kBuckets = 10;

    FArchiveManager();
    FArchiveManager(const FArchiveManager&) = delete;
    FArchiveManager& operator=(const FArchiveManager&) = delete;
    ~FArchiveManager() override;

    static FArchiveManager& instance();
    static void releaseInstance();

    // --- registry
    // False without file system, scheme or valid identifier, and when the name is registered.
    bool registerArchive(FFileSystem* fileSystem, const char* scheme, const FUID& identifier);
    // The name unchanged, then in upper case, then in lower case.
    ArchiveEntry* findEntry(const char* name) const;
    bool isRegisteredName(const char* name) const { return findEntry(name) != nullptr; }
    bool isRegistered(const FPath& path) const;
    bool isRegisteredUrl(const char* text) const;
    FFileSystem* getFileSystem(const FPath& path) const;
    Orvantide::IPtr<FFileIterator> newIterator(const FPath& folder) const;
    // A folder path "scheme://NAME"; null when not registered.
    Orvantide::IPtr<FPath> makeRootPath(const char* name) const;
    // Adds the root path of every archive in table order; each carries a new reference, which an
    // owning container (mode 1) takes over.
    void listRoots(CmContainer& roots) const;
    bool checkEntry(const char* scheme, const FUID& identifier) const;

private:
    static int32_t bucketOf(const char* name);

    std::vector<Orvantide::IPtr<ArchiveEntry>> m_buckets[kBuckets];
};
