#include "foundation/component/fcomponentregistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/component/fmodule.h"
#include "foundation/component/fplugincomponent.h"
#include "foundation/component/iplugininithook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "platform/file.h"
#include "platform/folders.h"

CM_REGISTER_ABSTRACT_CLASS(FComponentRegistry, 0)

namespace {

// More classes than any module has; a cache set claiming more is damaged.
constexpr int32_t kMaxCachedClasses = 4096;

std::string availabilitySet(const char* category)
{
    char name[256];
    std::snprintf(name, sizeof name, "Components\\Category %s\\Available", category ? category : "");
    return name;
}

std::string classKey(int32_t index, const char* value)
{
    char key[64];
    std::snprintf(key, sizeof key, "Class %02i - %s", index, value);
    return key;
}

// Copies a text into a fixed field, cut to fit, always terminated.
template <size_t N> void putFixed(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

bool sameCategory(const Orvantide::String& a, const char* b)
{
    return a.compare(b ? b : "", Orvantide::kCompareByDefault) == 0;
}

template <class T> T* queryOf(Orvantide::FUnknown* object)
{
    void* answer = nullptr;
    if (!object || object->queryInterface(T::iid, &answer) != Orvantide::kResultOk)
        return nullptr;
    return static_cast<T*>(answer);
}

} // namespace

FComponentRegistry::FComponentRegistry(FDefaultPool* defaults) : FModuleFolder("Components", defaults) {}

FComponentRegistry::~FComponentRegistry()
{
    // Entries go before the modules they point at (the base's list).
    m_entries.clear();
}

FComponentRegistry& FComponentRegistry::global()
{
    static FComponentRegistry s_registry;
    return s_registry;
}

template <class Visit> void FComponentRegistry::forCategory(const char* category, Visit visit) const
{
    bool inRun = false;
    int32_t index = 0;
    for (const auto& entry : m_entries) {
        if (!sameCategory(entry->getCategory(), category)) {
            if (inRun)
                return;
            continue;
        }
        inRun = true;
        if (!visit(entry.get(), index++))
            return;
    }
}

FComponentDescription* FComponentRegistry::registerClass(const char* category, const char* name,
                                                         int32_t cardinality, FComponentCreator creator,
                                                         const FUID* classId)
{
    auto* entry = new FComponentDescription(category, name, cardinality, creator, classId);
    addEntry(entry);
    return entry;
}

void FComponentRegistry::addEntry(FComponentDescription* entry)
{
    if (!entry)
        return;
    auto owned = Orvantide::IPtr<FComponentDescription>::adopt(entry);
    int32_t stored = 1;
    if (defaults().tryGetInt(availabilitySet(entry->getCategory().getText()).c_str(),
                             entry->getName().getText(), stored))
        entry->setAvailable(stored != 0);
    else
        entry->setAvailable(true);
    auto at =
        std::upper_bound(m_entries.begin(), m_entries.end(), entry,
                         [](const FComponentDescription* a, const Orvantide::IPtr<FComponentDescription>& b) {
                             return a->compare(b.get()) < 0;
                         });
    m_entries.insert(at, std::move(owned));
}

int32_t FComponentRegistry::countInCategory(const char* category) const
{
    int32_t count = 0;
    forCategory(category, [&](FComponentDescription*, int32_t) {
        ++count;
        return true;
    });
    return count;
}

FComponentDescription* FComponentRegistry::getEntry(const char* category, int32_t index) const
{
    FComponentDescription* found = nullptr;
    forCategory(category, [&](FComponentDescription* entry, int32_t at) {
        if (at == index)
            found = entry;
        return found == nullptr;
    });
    return found;
}

const char* FComponentRegistry::getNameAt(const char* category, int32_t index) const
{
    const FComponentDescription* entry = getEntry(category, index);
    return entry ? entry->getName().getText() : nullptr;
}

int32_t FComponentRegistry::getCardinalityAt(const char* category, int32_t index) const
{
    const FComponentDescription* entry = getEntry(category, index);
    return entry ? entry->getCardinality() : 1;
}

FComponentDescription* FComponentRegistry::findEntry(const char* category, const char* name) const
{
    FComponentDescription* found = nullptr;
    forCategory(category, [&](FComponentDescription* entry, int32_t) {
        if (entry->getName().compare(name ? name : "", Orvantide::kCompareIgnoreCase) == 0)
            found = entry;
        return found == nullptr;
    });
    return found;
}

FComponentDescription* FComponentRegistry::findEntryById(const FUID& classId) const
{
    for (const auto& entry : m_entries)
        if (entry->getClassID() == classId)
            return entry.get();
    return nullptr;
}

FComponentDescription* FComponentRegistry::findEntryBySequence(const char* category, int32_t number) const
{
    FComponentDescription* found = nullptr;
    forCategory(category, [&](FComponentDescription* entry, int32_t) {
        if (entry->getSequenceNumber() == number)
            found = entry;
        return found == nullptr;
    });
    return found;
}

const char* FComponentRegistry::getNameById(const FUID& classId) const
{
    const FComponentDescription* entry = findEntryById(classId);
    return entry ? entry->getName().getText() : nullptr;
}

bool FComponentRegistry::isAvailableById(const FUID& classId) const
{
    const FComponentDescription* entry = findEntryById(classId);
    return entry && entry->isAvailable();
}

Orvantide::IPtr<CmObject> FComponentRegistry::createInstance(CmObject* context, const char* category,
                                                             const char* name)
{
    FComponentDescription* entry = findEntry(category, name);
    return entry ? entry->createInstance(context) : nullptr;
}

Orvantide::IPtr<CmObject> FComponentRegistry::createAt(CmObject* context, const char* category, int32_t index)
{
    FComponentDescription* entry = getEntry(category, index);
    return entry ? entry->createInstance(context) : nullptr;
}

Orvantide::IPtr<CmObject> FComponentRegistry::createById(CmObject* context, const FUID& classId)
{
    FComponentDescription* entry = findEntryById(classId);
    return entry ? entry->createInstance(context) : nullptr;
}

namespace {

Orvantide::IPtr<CmObject> keepIfA(const char* className, Orvantide::IPtr<CmObject> object)
{
    if (object && !object->isA(className))
        return nullptr;
    return object;
}

} // namespace

Orvantide::IPtr<CmObject> FComponentRegistry::createTyped(const char* className, CmObject* context,
                                                          const char* category, const char* name)
{
    return keepIfA(className, createInstance(context, category, name));
}

Orvantide::IPtr<CmObject> FComponentRegistry::createTypedAt(const char* className, CmObject* context,
                                                            const char* category, int32_t index)
{
    return keepIfA(className, createAt(context, category, index));
}

Orvantide::IPtr<CmObject> FComponentRegistry::createTypedById(const char* className, CmObject* context,
                                                              const FUID& classId)
{
    return keepIfA(className, createById(context, classId));
}

Orvantide::FUnknown* FComponentRegistry::createPluginById(const FUID& classId, bool wrapped)
{
    auto* entry = castTo<FPluginComponent>(findEntryById(classId));
    return entry ? entry->createPluginInstance(wrapped) : nullptr;
}

FComponentDescription* FComponentRegistry::findEntryForObject(const CmObject* object,
                                                              const char* category) const
{
    if (!object)
        return nullptr;
    FComponentDescription* found = nullptr;
    forCategory(category, [&](FComponentDescription* entry, int32_t) {
        if (entry->getName() == object->getClassName())
            found = entry;
        return found == nullptr;
    });
    if (found)
        return found;
    forCategory(category, [&](FComponentDescription* entry, int32_t) {
        if (!entry->getName().isEmpty() && object->isA(entry->getName().getText()))
            found = entry;
        return found == nullptr;
    });
    return found;
}

Orvantide::IPtr<CmObject> FComponentRegistry::createForObject(CmObject* object, const char* category)
{
    FComponentDescription* entry = findEntryForObject(object, category);
    return entry ? entry->createInstance(object) : nullptr;
}

void FComponentRegistry::registerExtension(const char* objectClass, const char* role, const char* displayName,
                                           FViewCreator creator)
{
    m_extensions.push_back(
        Orvantide::IPtr<FViewComponent>::adopt(new FViewComponent(objectClass, role, displayName, creator)));
}

int32_t FComponentRegistry::countExtensions(const CmObject* object, const char* role) const
{
    if (!object)
        return 0;
    int32_t count = 0;
    for (const auto& extension : m_extensions)
        if (object->isA(extension->objectClass.getText()) && sameCategory(extension->role, role))
            ++count;
    return count;
}

const char* FComponentRegistry::getExtensionName(const CmObject* object, const char* role,
                                                 int32_t index) const
{
    if (!object)
        return nullptr;
    int32_t count = 0;
    for (const auto& extension : m_extensions)
        if (object->isA(extension->objectClass.getText()) && sameCategory(extension->role, role))
            if (count++ == index)
                return extension->displayName.getText();
    return nullptr;
}

CmObject* FComponentRegistry::createExtension(CmObject* object, CmObject* context, const char* role,
                                              int32_t index)
{
    if (!object)
        return nullptr;
    int32_t count = 0;
    for (const auto& extension : m_extensions)
        if (object->isClass(extension->objectClass.getText()) && sameCategory(extension->role, role))
            if (count++ == index && extension->creator)
                if (CmObject* view = extension->creator(object, context))
                    return view;
    for (const auto& extension : m_extensions)
        if (object->isA(extension->objectClass.getText()) && sameCategory(extension->role, role))
            if (count++ == index && extension->creator)
                if (CmObject* view = extension->creator(object, context))
                    return view;
    return nullptr;
}

void FComponentRegistry::registerWrapper(const char* name, FPluginWrapFunction function)
{
    m_wrappers.push_back(Orvantide::IPtr<FPluginWrapper>::adopt(new FPluginWrapper(name, nullptr, function)));
}

void FComponentRegistry::registerWrapperById(const FUID& interfaceId, FPluginWrapFunction function)
{
    m_wrappers.push_back(
        Orvantide::IPtr<FPluginWrapper>::adopt(new FPluginWrapper("", &interfaceId, function)));
}

FPluginWrapper* FComponentRegistry::getWrapper(int32_t index) const
{
    if (index < 0 || index >= countWrappers())
        return nullptr;
    return m_wrappers[static_cast<size_t>(index)].get();
}

CmObject* FComponentRegistry::wrapObject(Orvantide::FUnknown* object)
{
    if (!object)
        return nullptr;
    for (const auto& wrapper : m_wrappers) {
        if (!wrapper->interfaceId.isValid())
            continue;
        void* answer = nullptr;
        if (object->queryInterface(wrapper->interfaceId.data(), &answer) != Orvantide::kResultOk || !answer)
            continue;
        static_cast<Orvantide::FUnknown*>(answer)->release();
        object->addRef(); // the holder's own reference, given back when it goes
        auto holder = Orvantide::IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(object, nullptr));
        return wrapper->function ? wrapper->function(holder.get(), nullptr) : nullptr;
    }
    return nullptr;
}

void FComponentRegistry::storeAvailability(const char* category)
{
    const std::string set = availabilitySet(category);
    forCategory(category, [&](FComponentDescription* entry, int32_t) {
        (void)defaults().setInt(set.c_str(), entry->getName().getText(), entry->isAvailable() ? 1 : 0);
        return true;
    });
}

// ---- component modules ----

void FComponentRegistry::addPluginInitHook(IPluginInitHook* hook)
{
    if (hook)
        m_hooks.push_back(hook);
}

bool FComponentRegistry::isSkipped(const std::string& modulePath) const
{
    return std::find(m_skipped.begin(), m_skipped.end(), modulePath) != m_skipped.end();
}

void FComponentRegistry::addModuleClass(FModule* module, const PClassInfo& info, FDefaults* cache,
                                        int32_t index, bool fromCache, const char* classPath,
                                        const char* description)
{
    auto* entry = new FPluginComponent(this, module, info);
    if (classPath && *classPath)
        entry->setClassPath(classPath);
    entry->setDescription(description ? description : getRelativePath(module->getPath()).c_str());
    addEntry(entry);
    for (IPluginInitHook* hook : cache ? m_hooks : std::vector<IPluginInitHook*>()) {
        if (fromCache)
            hook->classFromCache(module, info, index, cache);
        else
            hook->classFromModule(module, info, index, cache);
    }
}

bool FComponentRegistry::registerFromCache(FDefaults& cache, FModule* module)
{
    if (!module)
        return false;
    PFactoryInfo factoryInfo{};
    putFixed(factoryInfo.vendor, cache.getString("Vendor"));
    putFixed(factoryInfo.url, cache.getString("Url"));
    putFixed(factoryInfo.email, cache.getString("Email"));
    factoryInfo.flags = cache.getInt("Flags");
    module->setFactoryInfo(factoryInfo);
    if (factoryInfo.flags & PFactoryInfo::kClassesDiscardable)
        return false;

    int32_t count = 0;
    if (!cache.tryGetInt("NumClasses", count) || count <= 0 || count > kMaxCachedClasses)
        return false;
    std::vector<PClassInfo> classes(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        PClassInfo& info = classes[static_cast<size_t>(i)];
        std::memset(&info, 0, sizeof info);
        const char* cid = cache.getString(classKey(i, "CID").c_str());
        const char* category = cache.getString(classKey(i, "Category").c_str());
        const char* name = cache.getString(classKey(i, "Name").c_str());
        FUID id;
        if (!cid || !id.fromString(cid) || !category || !name ||
            !cache.tryGetInt(classKey(i, "Cardinality").c_str(), info.cardinality))
            return false;
        id.toRaw(info.cid);
        putFixed(info.category, category);
        putFixed(info.name, name);
        info.classFlags = static_cast<uint32_t>(cache.getInt(classKey(i, "ClassFlags").c_str()));
        putFixed(info.subCategories, cache.getString(classKey(i, "SubCategories").c_str()));
        putFixed(info.vendor, cache.getString(classKey(i, "Vendor").c_str()));
        putFixed(info.version, cache.getString(classKey(i, "Version").c_str()));
        putFixed(info.sdkVersion, cache.getString(classKey(i, "SdkVersion").c_str()));
    }
    for (int32_t i = 0; i < count; ++i) {
        const PClassInfo& info = classes[static_cast<size_t>(i)];
        if (!findEntryById(FUID(info.cid)))
            addModuleClass(module, info, &cache, i, true, nullptr, nullptr);
    }
    return true;
}

bool FComponentRegistry::registerFromModule(FDefaults& cache, FModule* module)
{
    if (!module || isSkipped(module->getPath()))
        return false;
    auto* factory = queryOf<Orvantide::IPluginFactory>(module->getFactory(true));
    int32_t registered = 0;
    if (factory && factory->countClasses() > 0) {
        PFactoryInfo factoryInfo{};
        if (factory->getFactoryInfo(&factoryInfo) != Orvantide::kResultOk)
            std::memset(&factoryInfo, 0, sizeof factoryInfo);
        module->setFactoryInfo(factoryInfo);
        const bool discardable = (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0;
        (void)cache.setString("Vendor", fixedText(factoryInfo.vendor).c_str());
        (void)cache.setString("Url", fixedText(factoryInfo.url).c_str());
        (void)cache.setString("Email", fixedText(factoryInfo.email).c_str());
        (void)cache.setInt("Flags", factoryInfo.flags);
        (void)cache.setInt("NumClasses", discardable ? -1 : factory->countClasses());

        auto* extended = queryOf<Orvantide::IPluginFactory2>(factory);
        for (int32_t i = 0; i < factory->countClasses(); ++i) {
            PClassInfo info;
            std::memset(&info, 0, sizeof info);
            const Orvantide::tresult result =
                extended ? extended->getClassInfo2(i, &info) : factory->getClassInfo(i, &info);
            if (result != Orvantide::kResultOk || findEntryById(FUID(info.cid)))
                continue;
            if (!discardable) {
                char cid[FUID::kStringSize];
                FUID(info.cid).toString(cid);
                (void)cache.setString(classKey(i, "CID").c_str(), cid);
                (void)cache.setInt(classKey(i, "Cardinality").c_str(), info.cardinality);
                (void)cache.setString(classKey(i, "Category").c_str(), fixedText(info.category).c_str());
                (void)cache.setString(classKey(i, "Name").c_str(), fixedText(info.name).c_str());
                (void)cache.setInt(classKey(i, "ClassFlags").c_str(), static_cast<int32_t>(info.classFlags));
                (void)cache.setString(classKey(i, "SubCategories").c_str(),
                                      fixedText(info.subCategories).c_str());
                (void)cache.setString(classKey(i, "Vendor").c_str(), fixedText(info.vendor).c_str());
                (void)cache.setString(classKey(i, "Version").c_str(), fixedText(info.version).c_str());
                (void)cache.setString(classKey(i, "SdkVersion").c_str(), fixedText(info.sdkVersion).c_str());
            }
            addModuleClass(module, info, &cache, i, false, nullptr, nullptr);
            ++registered;
        }
        if (extended)
            extended->release();
    }
    if (factory)
        factory->release();
    module->removeUse();
    if (registered == 0) {
        m_skipped.push_back(module->getPath());
        std::string why = module->errorText();
        if (why.empty())
            why = factory ? "no class to register" : "no class factory";
        addRefusal("refused " + module->getPath() + ": " + why);
    }
    return registered > 0;
}

bool FComponentRegistry::addComponentFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return false;
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(folder);
    return true;
}

int32_t FComponentRegistry::scanSharedComponents()
{
    int32_t registered = 0;
    const std::string own = platform::programFolder();
    if (!own.empty())
        registered += scanFolder(platform::joinPath(own, kProgramComponentsFolder));
    for (const std::string& folder : m_folders)
        registered += scanFolder(folder);
    return registered;
}

// ---- Orvantide::FUnknown and IComponentRegistry ----

Orvantide::tresult FComponentRegistry::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* registry = static_cast<Orvantide::IComponentRegistry*>(this);
    return Orvantide::answerInterface(
        iid, obj, Orvantide::kUncounted,
        {{Orvantide::IComponentRegistry::iid, registry}, {Orvantide::FUnknown::iid, registry}});
}

int32_t FComponentRegistry::countClasses(const char* category)
{
    return countInCategory(category);
}

const char* FComponentRegistry::getClassName(const char* category, int32_t index)
{
    const FComponentDescription* entry = getEntry(category, index);
    if (!entry)
        return nullptr;
    return entry->getName().getText() ? entry->getName().getText() : "";
}

Orvantide::FUnknown* FComponentRegistry::createInstance(const char* category, const char* name)
{
    FComponentDescription* entry = nullptr;
    if (category && std::strcmp(category, "UID") == 0) {
        FUID id;
        if (!name || !id.fromString(name))
            return nullptr;
        entry = findEntryById(id);
    } else {
        entry = findEntry(category, name);
    }
    auto* plugin = castTo<FPluginComponent>(entry);
    return plugin ? plugin->createPluginInstance(false) : nullptr;
}

uint32_t FComponentRegistry::releaseInstance(Orvantide::FUnknown* instance)
{
    if (!instance)
        return 0;
    void* unknown = nullptr;
    if (instance->queryInterface(Orvantide::FUnknown::iid, &unknown) == Orvantide::kResultOk && unknown) {
        static_cast<Orvantide::FUnknown*>(unknown)->release();
        for (const auto& entry : m_entries) {
            auto* plugin = castTo<FPluginComponent>(entry.get());
            if (plugin && plugin->forgetInstance(instance)) {
                const uint32_t result = instance->release();
                plugin->getModule()->removeUse();
                return result;
            }
        }
    }
    return instance->release();
}

Orvantide::tresult FComponentRegistry::registerFactoryClasses(Orvantide::FUnknown* factory,
                                                              Orvantide::FUnknown* textProvider)
{
    FModule* module = nullptr;
    for (int32_t i = 0; i < countModules() && !module; ++i)
        if (factory && getModule(i)->getFactory(false) == factory)
            module = getModule(i);
    if (!module)
        return Orvantide::kInvalidArgument;
    auto* classes = queryOf<Orvantide::IPluginFactory>(factory);
    if (!classes)
        return Orvantide::kInvalidArgument;
    auto* extended = queryOf<Orvantide::IPluginFactory2>(factory);
    auto* texts = queryOf<Orvantide::IPluginClassTexts>(textProvider);
    for (int32_t i = 0; i < classes->countClasses(); ++i) {
        PClassInfo info;
        std::memset(&info, 0, sizeof info);
        const Orvantide::tresult result =
            extended ? extended->getClassInfo2(i, &info) : classes->getClassInfo(i, &info);
        if (result != Orvantide::kResultOk || findEntryById(FUID(info.cid)))
            continue;
        char path[Orvantide::IPluginClassTexts::kTextSize] = {};
        char description[Orvantide::IPluginClassTexts::kTextSize] = {};
        if (texts) {
            if (texts->getClassPath(&info, path) != Orvantide::kResultOk)
                path[0] = 0;
            if (texts->getClassDescription(&info, description) != Orvantide::kResultOk)
                description[0] = 0;
            // A provider that filled the whole buffer left no terminator.
            path[sizeof path - 1] = 0;
            description[sizeof description - 1] = 0;
        }
        addModuleClass(module, info, nullptr, i, false, path, description);
    }
    if (texts)
        texts->release();
    if (extended)
        extended->release();
    classes->release();
    return Orvantide::kResultOk;
}

namespace {

// Components reach the registry by its identifier; it lives for the whole run and counts nothing.
Orvantide::FUnknown* hostComponentRegistry()
{
    return static_cast<Orvantide::IComponentRegistry*>(&FComponentRegistry::global());
}

void registerComponentRegistryHostClass()
{
    (void)registerHostClass(FUID(Orvantide::IComponentRegistry::iid), &hostComponentRegistry);
}

const int32_t s_registryHostClassQueued = registerStartupFunction(0, &registerComponentRegistryHostClass);

} // namespace
