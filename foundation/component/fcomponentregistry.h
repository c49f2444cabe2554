#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fmodulefolder.h"
#include "foundation/component/fpluginwrapper.h"
#include "foundation/component/fviewcomponent.h"
#include "foundation/component/icomponentregistry.h"

class FPluginComponent;
class IPluginInitHook;
struct PClassInfo;

// The program's directory of creatable classes: built-in classes register under a category and a
// name with a creator; the classes of component modules register from the modules' factories or
// from their cached descriptions. Entries are kept sorted by category, then name, so a category is
// one run. Also keeps per-class view extensions and the wrappers that turn module objects into
// program objects. Entries live as long as the registry.
//
// One global registry for the program (global()); tests make their own. Not counted: addRef and
// release answer 1. User-interface thread only.
class FComponentRegistry : public FModuleFolder, public Orvantide::IComponentRegistry {
    CM_DECLARE_CLASS(FComponentRegistry, FModuleFolder)
public:
    // Where the available flags of a category are stored.
    static constexpr const char* kAvailabilitySet = "Components\\Category %s\\Available";
    // Below the program's folder, scanned by scanSharedComponents.
    static constexpr const char* kProgramComponentsFolder = "components";

    // defaults null: the program's global pool.
    explicit FComponentRegistry(FDefaultPool* defaults = nullptr);
    ~FComponentRegistry() override;

    static FComponentRegistry& global();

    // ---- built-in classes and lookups ----
    FComponentDescription* registerClass(const char* category, const char* name, int32_t cardinality,
                                         FComponentCreator creator, const FUID* classId);
    // Takes over the caller's reference; reads the available flag and inserts in order.
    void addEntry(FComponentDescription* entry);
    int32_t countInCategory(const char* category) const;
    FComponentDescription* getEntry(const char* category, int32_t index) const;
    const char* getNameAt(const char* category, int32_t index) const;
    int32_t getCardinalityAt(const char* category, int32_t index) const;
    // The category exactly, the name ignoring case.
    FComponentDescription* findEntry(const char* category, const char* name) const;
    FComponentDescription* findEntryById(const FUID& classId) const;
    FComponentDescription* findEntryBySequence(const char* category, int32_t number) const;
    const char* getNameById(const FUID& classId) const;
    bool isAvailableById(const FUID& classId) const;
    int32_t countEntries() const { return static_cast<int32_t>(m_entries.size()); }

    // Creation: a new object, or null.
    Orvantide::IPtr<CmObject> createInstance(CmObject* context, const char* category, const char* name);
    Orvantide::IPtr<CmObject> createAt(CmObject* context, const char* category, int32_t index);
    Orvantide::IPtr<CmObject> createById(CmObject* context, const FUID& classId);
    // The same, answered only when the object is-a className (otherwise released).
    Orvantide::IPtr<CmObject> createTyped(const char* className, CmObject* context, const char* category,
                                          const char* name);
    Orvantide::IPtr<CmObject> createTypedAt(const char* className, CmObject* context, const char* category,
                                            int32_t index);
    Orvantide::IPtr<CmObject> createTypedById(const char* className, CmObject* context, const FUID& classId);
    Orvantide::FUnknown* createPluginById(const FUID& classId, bool wrapped);
    FComponentDescription* findEntryForObject(const CmObject* object, const char* category) const;
    Orvantide::IPtr<CmObject> createForObject(CmObject* object, const char* category);

    // ---- extensions ----
    void registerExtension(const char* objectClass, const char* role, const char* displayName,
                           FViewCreator creator);
    int32_t countExtensions(const CmObject* object, const char* role) const;
    const char* getExtensionName(const CmObject* object, const char* role, int32_t index) const;
    CmObject* createExtension(CmObject* object, CmObject* context, const char* role, int32_t index);

    // ---- plug-in wrappers ----
    void registerWrapper(const char* name, FPluginWrapFunction function);
    void registerWrapperById(const FUID& interfaceId, FPluginWrapFunction function);
    CmObject* wrapObject(Orvantide::FUnknown* object);
    int32_t countWrappers() const { return static_cast<int32_t>(m_wrappers.size()); }
    FPluginWrapper* getWrapper(int32_t index) const;

    void storeAvailability(const char* category);

    // ---- component modules ----
    void addPluginInitHook(IPluginInitHook* hook);
    bool registerFromCache(FDefaults& cache, FModule* module) override;
    bool registerFromModule(FDefaults& cache, FModule* module) override;
    bool isSkipped(const std::string& modulePath) const;
    // A folder the user configured for component modules (absolute paths only).
    bool addComponentFolder(const std::string& folder);
    // Registers the modules of the program's own components folder and of the configured folders;
    // answers their number.
    int32_t scanSharedComponents();

    // ---- Orvantide::FUnknown and IComponentRegistry ----
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t addReference() override { return 1; }
    int32_t releaseReference() override { return 1; }
    int32_t countClasses(const char* category) override;
    const char* getClassName(const char* category, int32_t index) override;
    Orvantide::FUnknown* createInstance(const char* category, const char* name) override;
    uint32_t releaseInstance(Orvantide::FUnknown* instance) override;
    Orvantide::tresult registerFactoryClasses(Orvantide::FUnknown* factory,
                                              Orvantide::FUnknown* textProvider) override;

private:
    template <class Visit> void forCategory(const char* category, Visit visit) const;
    void addModuleClass(FModule* module, const PClassInfo& info, FDefaults* cache, int32_t index,
                        bool fromCache, const char* classPath, const char* description);

    std::vector<Orvantide::IPtr<FComponentDescription>> m_entries; // sorted
    std::vector<Orvantide::IPtr<FViewComponent>> m_extensions;
    std::vector<Orvantide::IPtr<FPluginWrapper>> m_wrappers;
    std::vector<IPluginInitHook*> m_hooks;
    std::vector<std::string> m_skipped;
    std::vector<std::string> m_folders;
};
