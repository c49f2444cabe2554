#include "studio/pluginhost/zykeditcontroller.h"

#include <algorithm>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/pluginhost/zykhostcontext.h"
#include "studio/pluginhost/zyktext.h"

CM_REGISTER_CLASS(ZykEditController, 0)

namespace {

template <class Result, class Call>
Result zykControllerCall(Result failed, Call&& call) noexcept
{
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

template <class Interface>
Interface* zykControllerQuery(Orvantide::FUnknown* object)
{
    void* obj = nullptr;
    if (!object)
        return nullptr;
    const Orvantide::tresult result =
        zykControllerCall(Orvantide::kNoInterface, [&] { return object->queryInterface(Interface::iid, &obj); });
    return result == Orvantide::kResultOk ? static_cast<Interface*>(obj) : nullptr;
}

template <class Interface>
void zykControllerRelease(Interface*& held)
{
    if (held)
        zykControllerCall(0u, [&] { return held->release(); });
    held = nullptr;
}

} // namespace

ZykEditController::ZykEditController(Orvantide::FUnknown* object, Orvantide::FUnknown* classEntry)
    : m_object(object), m_classEntry(classEntry)
{
    if (m_object)
        zykControllerCall(0u, [&] { return m_object->addRef(); });
    if (m_classEntry)
        m_classEntry->addRef();
    m_controller = zykControllerQuery<Orvantide::Zyk::IEditController>(m_object);
    queryInterfaces(m_object);
}

ZykEditController::ZykEditController(Orvantide::Zyk::IEditController* controller, Orvantide::FUnknown* classEntry)
    : m_classEntry(classEntry), m_controller(controller)
{
    if (m_controller)
        zykControllerCall(0u, [&] { return m_controller->addRef(); });
    if (m_classEntry)
        m_classEntry->addRef();
    queryInterfaces(m_controller);
}

void ZykEditController::queryInterfaces(Orvantide::FUnknown* from)
{
    m_connection = zykControllerQuery<Orvantide::Zyk::IConnectionPoint>(from);
    m_units = zykControllerQuery<Orvantide::Zyk::IUnitDescription>(from);
    m_programNames = zykControllerQuery<Orvantide::Zyk::IProgramNameEditor>(from);
    m_textExtension = zykControllerQuery<Orvantide::Zyk::IParameterTextExtension>(from);
}

ZykEditController::~ZykEditController()
{
    zykControllerRelease(m_controller);
    zykControllerRelease(m_connection);
    zykControllerRelease(m_units);
    zykControllerRelease(m_programNames);
    zykControllerRelease(m_textExtension);
    if (m_object) {
        if (auto* base = zykControllerQuery<Orvantide::IPluginBase>(m_object)) {
            zykControllerCall(Orvantide::kResultFalse, [&] { return base->terminate(); });
            zykControllerRelease(base);
        }
        zykControllerRelease(m_object);
    }
    if (m_classEntry)
        m_classEntry->release();
}

Orvantide::IPtr<ZykEditController> ZykEditController::createEditController(const FUID& classId)
{
    FComponentRegistry& registry = FComponentRegistry::global();
    Orvantide::IPtr<CmObject> object = registry.createById(nullptr, classId);
    if (!object)
        return nullptr;
    return wrap(object.get(), registry.findEntryById(classId));
}

Orvantide::IPtr<ZykEditController> ZykEditController::wrap(Orvantide::FUnknown* object,
                                                          Orvantide::FUnknown* classEntry)
{
    if (!object)
        return nullptr;
    auto wrapper = Orvantide::IPtr<ZykEditController>::adopt(new ZykEditController(object, classEntry));
    if (!wrapper->initialize())
        return nullptr;
    return wrapper;
}

bool ZykEditController::isValid() const { return m_object && m_classEntry && m_controller; }

bool ZykEditController::initialize()
{
    if (!isValid())
        return false;
    auto* base = zykControllerQuery<Orvantide::IPluginBase>(m_object);
    if (!base)
        return true;
    Orvantide::FUnknown* context = FHostContext::get();
    const Orvantide::tresult result =
        zykControllerCall(Orvantide::kResultFalse, [&] { return base->initialize(context); });
    zykControllerRelease(base);
    return result == Orvantide::kResultOk;
}

bool ZykEditController::setComponentHandler(Orvantide::Zyk::IComponentHandler* handler)
{
    return m_controller && zykControllerCall(Orvantide::kResultFalse, [&] {
                               return m_controller->setComponentHandler(handler);
                           }) == Orvantide::kResultOk;
}

bool ZykEditController::valueToText(uint32_t id, float normalized, std::string& text)
{
    if (!m_controller)
        return false;
    char16_t answer[128] = {};
    if (zykControllerCall(Orvantide::kResultFalse, [&] {
            return m_controller->getParamStringByValue(id, static_cast<double>(normalized), answer);
        }) != Orvantide::kResultOk)
        return false;
    answer[127] = 0;
    text = zykTextToString(answer);
    return true;
}

bool ZykEditController::textToValue(uint32_t id, const std::string& text, float& normalized)
{
    if (!m_controller || text.empty())
        return false;
    char16_t wide[128];
    zykStringToText(text, wide, 128);
    double value = 0.0;
    if (zykControllerCall(Orvantide::kResultFalse, [&] { return m_controller->getParamValueByString(id, wide, &value); }) !=
        Orvantide::kResultOk)
        return false;
    normalized = static_cast<float>(std::clamp(value, 0.0, 1.0));
    return true;
}

bool ZykEditController::parameterText(uint32_t id, std::string& text)
{
    if (!m_textExtension)
        return false;
    char16_t answer[128] = {};
    if (zykControllerCall(Orvantide::kResultFalse, [&] { return m_textExtension->getParamText(id, answer); }) !=
        Orvantide::kResultOk)
        return false;
    answer[127] = 0;
    text = zykTextToString(answer);
    return true;
}

bool ZykEditController::textToPlainValue(uint32_t id, const std::string& text, float& plain)
{
    if (!m_textExtension || text.empty())
        return false;
    char16_t wide[128];
    zykStringToText(text, wide, 128);
    double value = 0.0;
    if (zykControllerCall(Orvantide::kResultFalse,
                          [&] { return m_textExtension->getParamPlainByText(id, wide, &value); }) != Orvantide::kResultOk)
        return false;
    plain = static_cast<float>(value);
    return true;
}

float ZykEditController::getNormalized(uint32_t id)
{
    if (!m_controller)
        return 0.0f;
    return static_cast<float>(zykControllerCall(0.0, [&] { return m_controller->getParamNormalized(id); }));
}

void ZykEditController::setNormalized(uint32_t id, float normalized)
{
    if (m_controller)
        zykControllerCall(Orvantide::kResultFalse,
                          [&] { return m_controller->setParamNormalized(id, static_cast<double>(normalized)); });
}

int32_t ZykEditController::getParameterCount()
{
    if (m_parameterCount == 0 && m_controller)
        m_parameterCount = std::max(0, zykControllerCall(0, [&] { return m_controller->getParameterCount(); }));
    return m_parameterCount;
}

bool ZykEditController::getParameterInfo(int32_t index, Orvantide::Zyk::ZykParameterInfo& info)
{
    if (!m_controller)
        return false;
    info = Orvantide::Zyk::ZykParameterInfo();
    info.unitId = -1;
    const bool ok = zykControllerCall(Orvantide::kResultFalse, [&] {
                        return m_controller->getParameterInfo(index, &info);
                    }) == Orvantide::kResultOk;
    // Texts from a plug-in end within their fields, whatever it wrote.
    info.title[127] = info.shortTitle[127] = info.units[127] = 0;
    return ok;
}

bool ZykEditController::hasKnobModeReceiver()
{
    auto* receiver = zykControllerQuery<Orvantide::Zyk::IKnobModeReceiver>(m_controller);
    const bool answered = receiver != nullptr;
    zykControllerRelease(receiver);
    return answered;
}

void ZykEditController::applyKnobMode()
{
    if (auto* receiver = zykControllerQuery<Orvantide::Zyk::IKnobModeReceiver>(m_controller)) {
        const int32_t mode = ZykHostContext::getKnobMode();
        zykControllerCall(Orvantide::kResultFalse, [&] { return receiver->setKnobMode(mode); });
        zykControllerRelease(receiver);
    }
}
