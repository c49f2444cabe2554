#include "studio/ports/pplugindevice.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_CLASS(PPluginDevice, 1)
CM_REGISTER_CLASS(PSetupViewUpdateHandler, 1)

namespace {
PPluginDevice::PanelRegistry* s_panels = nullptr;
} // namespace

PPluginDevice::PPluginDevice(const char* name, CmObject* component, Orvantide::IStudioDevicePlugin* plugin)
    : PDevice(name, name), m_plugin(plugin), m_component(component)
{
    if (query<Orvantide::IStudioDevicePersistence>())
        changeFlags(kProjectDevice, true);
}

PPluginDevice::PPluginDevice(const PPluginDevice& other)
    : PDevice(other), m_plugin(other.m_plugin), m_component(other.m_component)
{
    if (m_component)
        m_component->addReference();
}

PPluginDevice::~PPluginDevice()
{
    if (m_component)
        m_component->releaseReference();
}

CmObject* PPluginDevice::createFromComponent(CmDelegatingUnknown* component, FComponentDescription* entry)
{
    if (!component)
        return nullptr;
    void* answer = nullptr;
    if (component->queryInterface(Orvantide::IStudioDevicePlugin::iid, &answer) != Orvantide::kResultOk || !answer)
        return nullptr;
    auto* plugin = static_cast<Orvantide::IStudioDevicePlugin*>(answer);
    // The device keeps the component alive; the interface pointer needs no reference of its own.
    plugin->release();
    component->addReference();
    const char* name = entry ? entry->getName().getText() : nullptr;
    return new PPluginDevice(name, component, plugin);
}

void PPluginDevice::registerCreator(FComponentRegistry& registry)
{
    registry.registerWrapper(kCategory, &createFromComponent);
}

PPluginDevice::PanelRegistry* PPluginDevice::setPanelRegistry(PanelRegistry* registry)
{
    PanelRegistry* before = s_panels;
    s_panels = registry;
    return before;
}

CmObject* PPluginDevice::createPanelWindow(CmObject* owner)
{
    auto* device = castTo<PPluginDevice>(owner);
    if (!device || device->hasFailed() || !device->m_plugin)
        return nullptr;
    Orvantide::FUnknown* editor = device->m_plugin->createEditor();
    if (!editor)
        return nullptr;
    // The window behind the interface: the all-zero identifier answers the object without a
    // reference, so the editor's own reference goes to the caller.
    void* object = nullptr;
    if (editor->queryInterface(CmObject::cmObjectIid, &object) != Orvantide::kResultOk || !object) {
        editor->release();
        return nullptr;
    }
    return static_cast<CmObject*>(object);
}

template <class I>
Orvantide::IPtr<I> PPluginDevice::query() const
{
    void* answer = nullptr;
    if (!m_component || m_component->queryInterface(I::iid, &answer) != Orvantide::kResultOk)
        return {};
    return Orvantide::IPtr<I>::adopt(static_cast<I*>(answer));
}

bool PPluginDevice::hasFailed() const
{
    return hasFlag(kActivationFailed);
}

bool PPluginDevice::hasPanel() const
{
    return m_plugin && !m_plugin->hasNoPanel();
}

bool PPluginDevice::activate()
{
    if (hasFailed() || !m_plugin)
        return false;
    if (auto activation = query<Orvantide::IStudioDeviceActivation>()) {
        if (activation->initialize(kHostId) != Orvantide::kResultOk)
            return false;
    }
    (void)m_plugin->setName(getName().getText());
    if (hasPanel() && s_panels)
        s_panels->registerPanel(getName().getText(), this, &createPanelWindow, true);
    return true;
}

bool PPluginDevice::deactivate()
{
    if (hasFailed() || !m_plugin)
        return false;
    if (hasPanel() && s_panels)
        s_panels->unregisterPanel(this);
    if (auto activation = query<Orvantide::IStudioDeviceActivation>()) {
        if (activation->terminate() != Orvantide::kResultOk)
            return false;
    }
    return true;
}

bool PPluginDevice::restart()
{
    if (hasFailed() || !m_plugin)
        return false;
    (void)m_plugin->restart();
    return true;
}

void PPluginDevice::applyEnable()
{
    if (!hasFailed() && m_plugin)
        (void)m_plugin->enable(0);
}

void PPluginDevice::applyEnableLater()
{
    if (!hasFailed() && m_plugin)
        (void)m_plugin->enableLater(0);
}

CmObject* PPluginDevice::getIcon()
{
    if (hasFailed() || !m_plugin)
        return nullptr;
    Orvantide::FUnknown* icon = nullptr;
    if (m_plugin->getIcon(&icon) != Orvantide::kResultOk || !icon)
        return nullptr;
    void* object = nullptr;
    return icon->queryInterface(CmObject::cmObjectIid, &object) == Orvantide::kResultOk
               ? static_cast<CmObject*>(object)
               : nullptr;
}

void PPluginDevice::applyDriverSettings()
{
    if (!hasFailed() && m_plugin)
        (void)m_plugin->applyDriverSettings(getName().getText());
}

const char* PPluginDevice::getSetupText()
{
    if (hasFailed() || !m_plugin)
        return nullptr;
    const char* text = m_plugin->getSetupText();
    return text ? translateText(text) : nullptr;
}

bool PPluginDevice::storeAttributes(FAttributes& attributes)
{
    if (hasFailed())
        return false;
    auto persistence = query<Orvantide::IStudioDevicePersistence>();
    return persistence && persistence->store(&attributes) == Orvantide::kResultOk;
}

bool PPluginDevice::restoreAttributes(FAttributes& attributes)
{
    if (hasFailed())
        return false;
    auto persistence = query<Orvantide::IStudioDevicePersistence>();
    return persistence && persistence->restore(&attributes) == Orvantide::kResultOk;
}

bool PPluginDevice::writeObject(FObjectArchiveBase& archive)
{
    if (hasFailed())
        return false;
    auto persistence = query<Orvantide::IStudioDevicePersistence>();
    if (!persistence)
        return false;
    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (persistence->store(attributes.get()) != Orvantide::kResultOk)
        return false;
    return archive.writeObject(attributes.get(), false);
}

bool PPluginDevice::readObject(FObjectArchiveBase& archive)
{
    if (hasFailed())
        return false;
    auto attributes = archive.readObject(FAttributes::kClassName, false);
    auto* read = castTo<FAttributes>(attributes.get());
    if (!read)
        return false;
    auto persistence = query<Orvantide::IStudioDevicePersistence>();
    return persistence && persistence->restore(read) == Orvantide::kResultOk;
}

Orvantide::tresult PSetupViewUpdateHandler::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IDependent::iid, static_cast<Orvantide::IDependent*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

void PSetupViewUpdateHandler::objectChanged(Orvantide::FUnknown* changed, int32_t message)
{
    (void)changed;
    if (m_view)
        m_view->changed(message);
}
