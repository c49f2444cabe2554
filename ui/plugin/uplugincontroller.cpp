#include "ui/plugin/uplugincontroller.h"

#include "foundation/component/iplugcontroller.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"

CM_CLASS_WITHOUT_RECORD(UPluginController)

namespace uplugincontroller_detail {

// The host object behind an interface pointer, or null.
CmObject* hostObjectOf(Orvantide::FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(CmObject::cmObjectIid, &found) != Orvantide::kResultOk)
        return nullptr;
    return static_cast<CmObject*>(found);
}

template <class Interface>
Orvantide::IPtr<Interface> queryPlug(Orvantide::FUnknown* object)
{
    void* found = nullptr;
    if (!object || object->queryInterface(Interface::iid, &found) != Orvantide::kResultOk || !found)
        return {};
    return Orvantide::IPtr<Interface>::adopt(static_cast<Interface*>(found));
}

} // namespace uplugincontroller_detail

namespace plugindetail = uplugincontroller_detail;

UPluginController::UPluginController(Orvantide::FUnknown* controllerObject)
    : m_plug(plugindetail::queryPlug<Orvantide::IPlugController>(controllerObject))
{
}

UPluginController::~UPluginController()
{
    m_subControllers.clear();
    if (m_fallback)
        m_fallback->releaseController();
}

void UPluginController::setFallback(IController* fallback)
{
    if (fallback)
        fallback->retain();
    if (m_fallback)
        m_fallback->releaseController();
    m_fallback = fallback;
}

UValue* UPluginController::findValue(const char* name)
{
    if (m_fallback)
        if (UValue* value = m_fallback->findValue(name))
            return value;
    if (!m_plug || !name)
        return nullptr;
    Orvantide::FUnknown* parameter = nullptr;
    if (m_plug->getParameter(name, &parameter) != Orvantide::kResultOk || !parameter)
        return nullptr;
    return castTo<UValue>(plugindetail::hostObjectOf(parameter));
}

bool UPluginController::checkCondition(const char* name)
{
    auto condition = plugindetail::queryPlug<Orvantide::IPlugCondition>(m_plug.get());
    return condition && name && condition->check(name) == Orvantide::kResultOk;
}

CmObject* UPluginController::findObject(const char* name)
{
    if (!name)
        return nullptr;
    if (auto found = m_subControllers.find(name); found != m_subControllers.end())
        return found->second.get();
    if (auto sub = plugindetail::queryPlug<Orvantide::IPlugSubControllers>(m_plug.get())) {
        Orvantide::FUnknown* object = nullptr;
        if (sub->getSubController(name, &object) == Orvantide::kResultOk && object) {
            auto controller = Orvantide::IPtr<UPluginController>::adopt(new UPluginController(object));
            object->release();
            m_subControllers[name] = controller;
            return controller.get();
        }
    }
    return m_fallback ? m_fallback->findObject(name) : nullptr;
}

int32_t UPluginController::handleMessage(FMessage& message)
{
    return m_fallback ? m_fallback->handleMessage(message) : 0;
}
