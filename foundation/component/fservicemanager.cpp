#include "foundation/component/fservicemanager.h"

#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fservicecategory.h"
#include "foundation/component/fserviceentry.h"
#include "foundation/component/ipluginbase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/fhostclasses.h"

CM_REGISTER_ABSTRACT_CLASS(FServiceManager, 0)

namespace {

// Objects restored from archives get their delegate from the program's registry. The creator hands
// out a wrapped instance: the wrapper forwards every query and holds a use of the module, so the
// module stays loaded while the object lives (a bare instance would hold none).
Orvantide::FUnknown* createRegisteredPlugin(const FUID& classId)
{
    return FComponentRegistry::global().createPluginById(classId, true);
}

[[maybe_unused]] const int32_t s_pluginCreatorToken = registerStartupFunction(0, [] {
    (void)CmDelegatingUnknown::setPluginCreator(&createRegisteredPlugin);
});

} // namespace

FServiceManager::FServiceManager(FComponentRegistry* registry) : m_registry(registry)
{
    addCategory(kDefaultCategory, nullptr);
}

FServiceManager::~FServiceManager()
{
    stopAllServices();
}

FComponentRegistry& FServiceManager::registry() const
{
    return m_registry ? *m_registry : FComponentRegistry::global();
}

void FServiceManager::addCategory(const char* name, Orvantide::FUnknown* context)
{
    for (const auto& category : m_categories) {
        if (category->getName().compareString(name ? name : "", Orvantide::kCompareByDefault) == 0) {
            if (context)
                category->setContext(context);
            return;
        }
    }
    m_categories.push_back(Orvantide::IPtr<FServiceCategory>::adopt(new FServiceCategory(name, context)));
}

FServiceCategory* FServiceManager::getCategory(int32_t index) const
{
    return index >= 0 && index < countCategories() ? m_categories[static_cast<size_t>(index)].get() : nullptr;
}

bool FServiceManager::startService(FComponentDescription* entry, Orvantide::FUnknown* context)
{
    if (!entry)
        return false;
    auto instance = entry->createInstance(nullptr);
    if (!instance)
        return false;
    void* answer = nullptr;
    if (instance->queryInterface(Orvantide::IPluginBase::iid, &answer) != Orvantide::kResultOk || !answer)
        return false;
    auto service = Orvantide::IPtr<Orvantide::IPluginBase>::adopt(static_cast<Orvantide::IPluginBase*>(answer));
    // Status text for the application object: the program has no window system yet.
    if (service->initialize(context) != Orvantide::kResultOk) {
        (void)service->terminate();
        return false;
    }
    m_running.push_back(Orvantide::IPtr<FServiceEntry>::adopt(
        new FServiceEntry(service.take(), instance.take(), entry->getClassID())));
    return true;
}

int32_t FServiceManager::startAllServices()
{
    FComponentRegistry& components = registry();
    int32_t started = 0;
    for (const auto& category : m_categories) {
        const char* name = category->getName().getText();
        const int32_t count = components.countInCategory(name);
        for (int32_t i = 0; i < count; ++i) {
            FComponentDescription* entry = components.getEntry(name, i);
            // A service already running (started by identifier before) is not made a second time.
            if (!entry || !entry->isAvailable() || findRunning(entry->getClassID()) >= 0)
                continue;
            if (startService(entry, category->getContext()))
                ++started;
            else
                entry->setAvailable(false);
        }
    }
    return started;
}

int32_t FServiceManager::findRunning(const FUID& classId) const
{
    for (size_t i = 0; i < m_running.size(); ++i)
        if (m_running[i]->getClassID() == classId)
            return static_cast<int32_t>(i);
    return -1;
}

bool FServiceManager::startServiceById(const FUID& classId)
{
    if (findRunning(classId) >= 0)
        return false;
    FComponentDescription* entry = registry().findEntryById(classId);
    if (!entry)
        return false;
    for (const auto& category : m_categories)
        if (category->getName().compareString(entry->getCategory().getText(), Orvantide::kCompareByDefault) == 0)
            return startService(entry, category->getContext());
    return false;
}

bool FServiceManager::stopServiceById(const FUID& classId)
{
    const int32_t index = findRunning(classId);
    if (index < 0)
        return false;
    const auto position = m_running.begin() + index;
    FServiceEntry* record = position->get();
    if (Orvantide::IPluginBase* service = record->getService()) {
        if (service->terminate() != Orvantide::kResultOk)
            return false;
        record->releaseService();
    }
    auto removed = std::move(*position);
    m_running.erase(position);
    return true;
}

Orvantide::IPluginBase* FServiceManager::getServiceById(const FUID& classId) const
{
    const int32_t index = findRunning(classId);
    return index >= 0 ? m_running[static_cast<size_t>(index)]->getService() : nullptr;
}

FServiceEntry* FServiceManager::getRunning(int32_t index) const
{
    return index >= 0 && index < countRunning() ? m_running[static_cast<size_t>(index)].get() : nullptr;
}

void FServiceManager::collectServiceEntries(std::vector<FComponentDescription*>& entries) const
{
    FComponentRegistry& components = registry();
    for (const auto& category : m_categories) {
        const char* name = category->getName().getText();
        const int32_t count = components.countInCategory(name);
        for (int32_t i = 0; i < count; ++i)
            if (FComponentDescription* entry = components.getEntry(name, i))
                entries.push_back(entry);
    }
}

void FServiceManager::storeAllAvailability()
{
    FComponentRegistry& components = registry();
    for (const auto& category : m_categories)
        components.storeAvailability(category->getName().getText());
}

void FServiceManager::stopAllServices()
{
    // Taken out first so that a service stopping cannot see a half-emptied list.
    std::vector<Orvantide::IPtr<FServiceEntry>> running;
    running.swap(m_running);
    for (auto& record : running)
        record = {};
}
