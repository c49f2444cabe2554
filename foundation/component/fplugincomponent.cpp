#include "foundation/component/fplugincomponent.h"

#include <algorithm>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fmodule.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"

CM_REGISTER_CLASS(FPluginComponent, 0)

FPluginComponent::FPluginComponent(FComponentRegistry* registry, FModule* module, const PClassInfo& info)
    : m_registry(registry), m_module(module)
{
    m_classId.fromRaw(info.cid);
    m_cardinality = info.cardinality;
    m_category.assign(fixedText(info.category).c_str());
    m_name.assign(fixedText(info.name).c_str());
    m_classFlags = static_cast<int32_t>(info.classFlags);
    m_subCategories.assign(fixedText(info.subCategories).c_str());
    m_ownVendor.assign(fixedText(info.vendor).c_str());
    m_version.assign(fixedText(info.version).c_str());
    m_sdkVersion.assign(fixedText(info.sdkVersion).c_str());
}

Orvantide::String FPluginComponent::getVendor() const
{
    if (!m_ownVendor.isEmpty() || !m_module)
        return m_ownVendor;
    return Orvantide::String(fixedText(m_module->getFactoryInfo().vendor).c_str());
}

Orvantide::String FPluginComponent::getUrl() const
{
    if (!m_ownVendor.isEmpty() || !m_module)
        return Orvantide::String();
    return Orvantide::String(fixedText(m_module->getFactoryInfo().url).c_str());
}

Orvantide::String FPluginComponent::getEmail() const
{
    if (!m_ownVendor.isEmpty() || !m_module)
        return Orvantide::String();
    return Orvantide::String(fixedText(m_module->getFactoryInfo().email).c_str());
}

Orvantide::String FPluginComponent::getModulePath() const
{
    if (!m_classPath.empty())
        return Orvantide::String(m_classPath.c_str());
    return Orvantide::String(m_module ? m_module->getPath().c_str() : "");
}

Orvantide::String FPluginComponent::getModuleName() const
{
    const std::string path = getModulePath().getText() ? getModulePath().getText() : "";
    const size_t slash = path.find_last_of('/');
    return Orvantide::String((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
}

Orvantide::FUnknown* FPluginComponent::createRaw()
{
    if (!m_module)
        return nullptr;
    Orvantide::FUnknown* factory = m_module->getFactory(true);
    if (!factory)
        return nullptr;
    Orvantide::IPluginFactory* classes = nullptr;
    if (factory->queryInterface(Orvantide::IPluginFactory::iid, reinterpret_cast<void**>(&classes)) !=
            Orvantide::kResultOk ||
        !classes)
        return nullptr;
    void* instance = nullptr;
    const Orvantide::tresult result =
        classes->createInstance(m_classId.data(), Orvantide::FUnknown::iid, &instance);
    classes->release();
    if (result != Orvantide::kResultOk || !instance)
        return nullptr;
    return static_cast<Orvantide::FUnknown*>(instance);
}

Orvantide::IPtr<CmObject> FPluginComponent::createInstance(CmObject* context)
{
    (void)context;
    Orvantide::FUnknown* raw = createRaw();
    if (!raw)
        return nullptr;
    auto holder = Orvantide::IPtr<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(raw, m_module));
    bool applied = false;
    const int32_t wrappers = m_registry ? m_registry->countWrappers() : 0;
    for (int32_t i = 0; i < wrappers; ++i) {
        FPluginWrapper* wrapper = m_registry->getWrapper(i);
        bool applies = !wrapper->name.isEmpty() &&
                       wrapper->name.compareString(m_category, Orvantide::kCompareByDefault) == 0;
        if (!applies && wrapper->interfaceId.isValid()) {
            void* answer = nullptr;
            if (raw->queryInterface(wrapper->interfaceId.data(), &answer) == Orvantide::kResultOk && answer) {
                static_cast<Orvantide::FUnknown*>(answer)->release();
                applies = true;
            }
        }
        if (!applies || !wrapper->function)
            continue;
        applied = true;
        if (CmObject* object = wrapper->function(holder.get(), this)) {
            m_available = true;
            return Orvantide::IPtr<CmObject>::adopt(object);
        }
    }
    if (applied)
        return nullptr;
    m_available = true;
    return holder;
}

Orvantide::FUnknown* FPluginComponent::createPluginInstance(bool wrapped)
{
    Orvantide::FUnknown* raw = createRaw();
    if (!raw)
        return nullptr;
    if (wrapped)
        return new CmDelegatingUnknown(raw, m_module);
    m_module->addUse();
    m_instances.push_back(raw);
    return raw;
}

bool FPluginComponent::forgetInstance(Orvantide::FUnknown* instance)
{
    auto found = std::find(m_instances.begin(), m_instances.end(), instance);
    if (found == m_instances.end())
        return false;
    m_instances.erase(found);
    return true;
}
