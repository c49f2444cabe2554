#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "foundation/settings/idefaults.h"
#include "foundation/settings/idefaultsstorage.h"

class FAttributes;
class FDefaults;

// The program's one store of remembered settings: named, versioned sets (FDefaults), the state of
// program-wide objects that save themselves ("auto-savers", filed by class name), and the hooks run
// after loading and before saving. Written as the settings file "Defaults" and read from it at
// start-up; when that file cannot be read, the older form in the user's settings store is read
// instead (never written).
//
// Life of the global pool: load (or loadFromRegistry), start-up code adds auto-savers and factory
// values, finishLoading, save any number of times, shutdown. Until finishLoading nothing is written,
// so a start that stopped early never overwrites the file. A "Defaults" file that could not be read
// is moved aside before the first save replaces it, so nothing of the user's is lost.
//
// The global pool is never counted (addRef and release answer 1); pools made through the storage
// class identifier are ordinary counted objects. No lock: user-interface thread only.
// Restored in place only, into an object its owner made: files never create one.
class FDefaultPool : public CmObject, public IDefaults, public IDefaultsStorage {
    CM_DECLARE_CLASS(FDefaultPool, CmObject)
public:
    static constexpr const char* kFileName = "Defaults";
    static constexpr const char* kRootName = "Defaults";
    // The version of the registry form the program reads when the file cannot be read.
    static constexpr int32_t kRegistryFormVersion = 2;

    FDefaultPool();
    FDefaultPool(const FDefaultPool&) = delete;
    FDefaultPool& operator=(const FDefaultPool&) = delete;
    ~FDefaultPool() override;

    // The program-wide pool, made on first use and kept until exit.
    static FDefaultPool& global();

    // The set of the name. A stored set of that name with another version is deleted first, so its
    // owner starts from factory values. Null for an empty name, after shutdown, or when there is no
    // set and create is false.
    FDefaults* getDefaults(const char* name, int32_t version, bool create);
    // Deletes the first set of that name and version.
    void removeDefaults(const char* name, int32_t version);

    // On getDefaults(setName, version, true). getObject's answer is borrowed.
    bool setObject(const char* setName, const char* attribute, Orvantide::IPtr<CmObject> object,
                   int32_t version);
    CmObject* getObject(const char* setName, const char* attribute, const char* className, int32_t version);
    // Version 0.
    bool setInt64(const char* setName, const char* attribute, int64_t value);
    [[nodiscard]] bool tryGetInt64(const char* setName, const char* attribute, int64_t& value);

    // No reference is taken: the object must outlive the pool's use of it.
    void addAutoSaver(CmObject* object);

    // Reads "Defaults"; false when it is missing or cannot be read.
    [[nodiscard]] bool load();
    // Reads the registry form of exactly that version; false when there is none.
    [[nodiscard]] bool loadFromRegistry(int32_t version);
    // Restores the auto-savers, runs the load hooks, and allows saving. Answers true.
    bool finishLoading();
    // With runSavers, runs the save hooks first. False, nothing written, before finishLoading, after
    // shutdown, when the write failed (the old file stays), or when an unreadable file could not be
    // moved aside.
    [[nodiscard]] bool save(bool runSavers);
    // Deletes every set, forgets the auto-savers; from then on no set is handed out.
    void shutdown();

    bool isLoaded() const { return m_loaded; }
    bool isDisabled() const { return m_disabled; }
    // The version of the registry form read, -1 when none was.
    int32_t getRegistryVersion() const { return m_registryVersion; }
    int32_t countSets() const { return m_sets.count(); }
    // Where the unreadable "Defaults" file was last moved aside; empty when none was.
    const std::string& getSetAsidePath() const { return m_setAsidePath; }

    // "Software\<company>\<product>\Defaults", with "(<version>)" appended for a version above 0.
    static std::string makeDefaultsKeyPath(int32_t version);

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // ---- Orvantide::FUnknown ----
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    int32_t addReference() override;
    int32_t releaseReference() override;

    // ---- IDefaults (version 0) ----
    bool setInt(const char* setName, const char* attribute, int32_t value) override;
    bool tryGetInt(const char* setName, const char* attribute, int32_t& value) override;
    bool setFloat(const char* setName, const char* attribute, double value) override;
    bool tryGetFloat(const char* setName, const char* attribute, double& value) override;
    bool setString(const char* setName, const char* attribute, const char* text) override;
    const char* getString(const char* setName, const char* attribute) override;
    bool setObject(const char* setName, const char* attribute, Orvantide::FUnknown* object) override;
    Orvantide::FUnknown* getObject(const char* setName, const char* attribute) override;

    // ---- IDefaultsStorage ----
    bool load(const char* fileName, const char* rootName) override;
    bool save(const char* fileName, const char* rootName) override;

private:
    struct GlobalTag {};
    explicit FDefaultPool(GlobalTag);

    void removeAllSets();
    void readRegistryDefaults(const std::string& baseKey, const std::string& relativeName, int32_t depth);
    void restoreAutoSaversFromRegistry();
    bool moveUnreadableFileAside();

    CmLinkedList m_sets;       // FDefaults, owned
    CmLinkedList m_autoSavers; // plain pointers
    FAttributes* m_pendingAutoSavers = nullptr; // counted
    std::string m_setAsidePath;
    int32_t m_registryVersion = -1;
    bool m_loaded = false;
    bool m_disabled = false;
    bool m_global = false;
    bool m_fileUnreadable = false; // "Defaults" exists but could not be read
};

// Hooks of the global pool, run in registration order: loaders after finishLoading has restored the
// auto-savers, savers before save(true) writes. A hook may register further hooks while they run.
// Registered during static initialisation and start-up.
using FDefaultsHook = void (*)();
void registerDefaultsLoader(FDefaultsHook function);
void registerDefaultsSaver(FDefaultsHook function);
