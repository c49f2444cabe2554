#include "studio/pluginhost/sdk/zykbase.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace Orvantide::Zyk {

namespace {
std::atomic<int32_t> zykLiveObjects{0};

template <class T> tresult zykAnswer(T* branch, void** obj)
{
    branch->addRef();
    *obj = branch;
    return kResultOk;
}
} // namespace

int32_t liveObjectCount() { return zykLiveObjects.load(); }

// ---- buses

Bus::Bus(const char16_t* busName, int32_t type, int32_t busFlags) : busType(type), flags(busFlags)
{
    copyText(name, busName, kTextLength);
}

bool Bus::getInfo(ZykBusDescription& info)
{
    copyText(info.name, name, kTextLength);
    info.busType = busType;
    info.flags = uint32_t(flags);
    return true;
}

bool AudioBus::getInfo(ZykBusDescription& info)
{
    info.channelCount = std::popcount(arrangement);
    return Bus::getInfo(info);
}

bool EventBus::getInfo(ZykBusDescription& info)
{
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

// ---- ComponentBase

ComponentBase::ComponentBase() { ++zykLiveObjects; }

ComponentBase::~ComponentBase()
{
    if (m_context)
        m_context->release();
    if (m_peer)
        m_peer->release();
    --zykLiveObjects;
}

tresult ComponentBase::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (sameIid(iid, IConnectionPoint::iid))
        return zykAnswer(static_cast<IConnectionPoint*>(this), obj);
    if (sameIid(iid, IPluginBase::iid) || sameIid(iid, kFUnknownIid))
        return zykAnswer(static_cast<IPluginBase*>(this), obj);
    *obj = nullptr;
    return kNoInterface;
}

uint32_t ComponentBase::addRef() { return uint32_t(m_refCount.fetch_add(1) + 1); }

uint32_t ComponentBase::release()
{
    const int32_t left = m_refCount.fetch_sub(1) - 1;
    if (left == 0) {
        delete this; // the reference-counting core: the last reference deletes the object
        return 0;
    }
    return uint32_t(left);
}

tresult ComponentBase::initialize(FUnknown* context)
{
    if (m_context)
        return kResultFalse;
    m_context = context;
    if (m_context)
        m_context->addRef();
    return kResultOk;
}

tresult ComponentBase::terminate()
{
    if (m_context) {
        m_context->release();
        m_context = nullptr;
    }
    if (m_peer) {
        IConnectionPoint* peer = m_peer;
        m_peer = nullptr;
        peer->disconnect(this);
        peer->release();
    }
    return kResultOk;
}

tresult ComponentBase::receiveText(const char*) { return kResultOk; }

tresult ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    if (m_peer)
        return kResultFalse;
    m_peer = other;
    m_peer->addRef();
    return kResultOk;
}

tresult ComponentBase::disconnect(IConnectionPoint* other)
{
    if (!m_peer || other != m_peer)
        return kResultFalse;
    m_peer = nullptr;
    other->release();
    return kResultOk;
}

tresult ComponentBase::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const char* id = message->getMessageID();
    if (!id || std::strcmp(id, "TextMessage") != 0)
        return kResultFalse;
    IAttributeList* attributes = message->getAttributes();
    char16_t text[256] = {};
    if (!attributes || attributes->getString("Text", text, 256) != kResultOk)
        return kResultFalse;
    text[255] = 0;
    char ansi[256];
    textToAnsi(text, ansi, 256);
    return receiveText(ansi);
}

// ---- Component

Component::Component() = default;

tresult Component::queryInterface(const TUID iid, void** obj)
{
    if (obj && sameIid(iid, IComponent::iid))
        return zykAnswer(static_cast<IComponent*>(this), obj);
    return ComponentBase::queryInterface(iid, obj);
}

tresult Component::terminate()
{
    removeAllBuses();
    return ComponentBase::terminate();
}

void Component::setControllerClassId(const TUID classId) { std::memcpy(m_controllerClass, classId, sizeof(TUID)); }

tresult Component::getControllerClassId(uint8_t* classId)
{
    static constexpr TUID kZykNoClass = {};
    if (!classId || sameIid(m_controllerClass, kZykNoClass))
        return kResultFalse;
    std::memcpy(classId, m_controllerClass, sizeof(TUID));
    return kResultOk;
}

BusList* Component::busList(int32_t mediaType, int32_t direction)
{
    if (mediaType == kMediaAudio)
        return direction == kDirectionInput ? &m_audioInputs : &m_audioOutputs;
    if (mediaType == kMediaEvent)
        return direction == kDirectionInput ? &m_eventInputs : &m_eventOutputs;
    return nullptr;
}

int32_t Component::getBusCount(int32_t mediaType, int32_t direction)
{
    BusList* list = busList(mediaType, direction);
    return list ? list->count() : 0;
}

tresult Component::getBusInfo(int32_t mediaType, int32_t direction, int32_t index, ZykBusDescription* info)
{
    BusList* list = busList(mediaType, direction);
    Bus* bus = list ? list->bus(index) : nullptr;
    if (!bus || !info)
        return kResultFalse;
    info->mediaType = mediaType;
    info->direction = direction;
    return bus->getInfo(*info) ? kResultOk : kResultFalse;
}

tresult Component::activateBus(int32_t mediaType, int32_t direction, int32_t index, uint8_t state)
{
    BusList* list = busList(mediaType, direction);
    Bus* bus = list ? list->bus(index) : nullptr;
    if (!bus)
        return kResultFalse;
    bus->active = state != 0;
    return kResultOk;
}

AudioBus* Component::addAudioInput(const char16_t* name, ZykSpeakerArrangement arrangement, int32_t busType,
                                   int32_t flags)
{
    return static_cast<AudioBus*>(m_audioInputs.append(std::make_unique<AudioBus>(name, arrangement, busType, flags)));
}

AudioBus* Component::addAudioOutput(const char16_t* name, ZykSpeakerArrangement arrangement, int32_t busType,
                                    int32_t flags)
{
    return static_cast<AudioBus*>(m_audioOutputs.append(std::make_unique<AudioBus>(name, arrangement, busType, flags)));
}

EventBus* Component::addEventInput(const char16_t* name, int32_t channelCount, int32_t busType, int32_t flags)
{
    return static_cast<EventBus*>(m_eventInputs.append(std::make_unique<EventBus>(name, channelCount, busType, flags)));
}

EventBus* Component::addEventOutput(const char16_t* name, int32_t channelCount, int32_t busType, int32_t flags)
{
    return static_cast<EventBus*>(m_eventOutputs.append(std::make_unique<EventBus>(name, channelCount, busType, flags)));
}

tresult Component::removeAudioBuses()
{
    m_audioInputs.removeAll();
    m_audioOutputs.removeAll();
    return kResultOk;
}

tresult Component::removeEventBuses()
{
    m_eventInputs.removeAll();
    m_eventOutputs.removeAll();
    return kResultOk;
}

tresult Component::removeAllBuses()
{
    removeAudioBuses();
    removeEventBuses();
    return kResultOk;
}

// ---- AudioEffect

AudioEffect::AudioEffect()
{
    m_setup.processMode = kProcessRealtime;
    m_setup.sampleSize = kSample32;
    m_setup.maxBlockSize = 1024;
    m_setup.sampleRate = 44100.0;
}

tresult AudioEffect::queryInterface(const TUID iid, void** obj)
{
    if (obj && sameIid(iid, IAudioProcessor::iid))
        return zykAnswer(static_cast<IAudioProcessor*>(this), obj);
    return Component::queryInterface(iid, obj);
}

tresult AudioEffect::setBusArrangements(ZykSpeakerArrangement* inputs, int32_t inputCount,
                                        ZykSpeakerArrangement* outputs, int32_t outputCount)
{
    for (int32_t i = 0; inputs && i < inputCount && i < m_audioInputs.count(); ++i)
        static_cast<AudioBus*>(m_audioInputs.bus(i))->arrangement = inputs[i];
    for (int32_t i = 0; outputs && i < outputCount && i < m_audioOutputs.count(); ++i)
        static_cast<AudioBus*>(m_audioOutputs.bus(i))->arrangement = outputs[i];
    return kResultOk;
}

tresult AudioEffect::getBusArrangement(int32_t direction, int32_t index, ZykSpeakerArrangement* arrangement)
{
    BusList* list = busList(kMediaAudio, direction);
    Bus* bus = list->bus(index);
    if (!bus || !arrangement)
        return kResultFalse;
    *arrangement = static_cast<AudioBus*>(bus)->arrangement;
    return kResultOk;
}

tresult AudioEffect::canProcessSampleSize(int32_t sampleSize)
{
    return sampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult AudioEffect::setupProcessing(ZykProcessSetup* setup)
{
    if (!setup)
        return kInvalidArgument;
    if (setup->sampleSize != kSample32)
        return kResultFalse;
    m_setup = *setup;
    return kResultOk;
}

// ---- Parameter

Parameter::Parameter(const ZykParameterInfo& info) : m_info(info), m_value(info.defaultNormalizedValue) {}

void Parameter::toString(double normalized, char16_t* text) const
{
    char buffer[kTextLength];
    if (m_info.stepCount == 1)
        std::snprintf(buffer, sizeof buffer, "%s", normalized > 0.5 ? "On" : "Off");
    else
        std::snprintf(buffer, sizeof buffer, "%.4lf", normalized);
    ansiToText(buffer, text, kTextLength);
}

bool Parameter::fromString(const char16_t* text, double& normalized) const
{
    if (!text)
        return false;
    char buffer[kTextLength];
    textToAnsi(text, buffer, kTextLength);
    double value = 0.0;
    if (std::sscanf(buffer, "%lf", &value) != 1)
        return false;
    normalized = value;
    return true;
}

bool Parameter::setNormalized(double value)
{
    if (!(value >= 0.0)) // NaN included
        value = 0.0;
    if (value > 1.0)
        value = 1.0;
    if (value == m_value)
        return false;
    m_value = value;
    return true;
}

// ---- EditController

EditController::EditController() = default;

tresult EditController::queryInterface(const TUID iid, void** obj)
{
    if (obj && sameIid(iid, IEditController::iid))
        return zykAnswer(static_cast<IEditController*>(this), obj);
    return ComponentBase::queryInterface(iid, obj);
}

tresult EditController::terminate()
{
    m_parameters.removeAll();
    if (m_handler) {
        m_handler->release();
        m_handler = nullptr;
    }
    return ComponentBase::terminate();
}

Parameter* EditController::parameterById(uint32_t id) const
{
    for (int32_t i = 0; i < m_parameters.count(); ++i) {
        Parameter* p = parameterAt(i);
        if (p && p->info().id == id)
            return p;
    }
    return nullptr;
}

tresult EditController::getParameterInfo(int32_t index, ZykParameterInfo* info)
{
    Parameter* p = parameterAt(index);
    if (!p || !info)
        return kResultFalse;
    *info = p->info();
    return kResultOk;
}

tresult EditController::getParamStringByValue(uint32_t id, double normalized, char16_t* text)
{
    Parameter* p = parameterById(id);
    if (!p || !text)
        return kResultFalse;
    p->toString(normalized, text);
    return kResultOk;
}

tresult EditController::getParamValueByString(uint32_t id, char16_t* text, double* normalized)
{
    Parameter* p = parameterById(id);
    double value = 0.0;
    if (!p || !normalized || !p->fromString(text, value))
        return kResultFalse;
    *normalized = value;
    return kResultOk;
}

double EditController::normalizedParamToPlain(uint32_t id, double normalized)
{
    Parameter* p = parameterById(id);
    return p ? p->toPlain(normalized) : normalized;
}

double EditController::plainParamToNormalized(uint32_t id, double plain)
{
    Parameter* p = parameterById(id);
    return p ? p->toNormalized(plain) : plain;
}

double EditController::getParamNormalized(uint32_t id)
{
    Parameter* p = parameterById(id);
    return p ? p->getNormalized() : 0.0;
}

tresult EditController::setParamNormalized(uint32_t id, double normalized)
{
    Parameter* p = parameterById(id);
    if (!p)
        return kResultFalse;
    p->setNormalized(normalized);
    return kResultOk;
}

tresult EditController::setComponentHandler(IComponentHandler* handler)
{
    if (handler == m_handler)
        return kResultOk;
    if (m_handler)
        m_handler->release();
    m_handler = handler;
    if (m_handler)
        m_handler->addRef();
    return kResultOk;
}

tresult EditController::beginEdit(uint32_t id) { return m_handler ? m_handler->beginEdit(id) : kResultFalse; }

tresult EditController::performEdit(uint32_t id, double normalized)
{
    return m_handler ? m_handler->performEdit(id, normalized) : kResultFalse;
}

tresult EditController::endEdit(uint32_t id) { return m_handler ? m_handler->endEdit(id) : kResultFalse; }

Parameter* EditController::addParameter(const char16_t* title, const char16_t* units, int32_t stepCount,
                                        double defaultNormalized, uint32_t flags, int32_t id, int32_t unitId)
{
    if (!title)
        return nullptr;
    ZykParameterInfo info;
    copyText(info.title, title, kTextLength);
    copyText(info.units, units, kTextLength);
    info.id = uint32_t(id < 0 ? m_parameters.count() : id);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = unitId;
    info.flags = flags;
    return addParameter(std::make_unique<Parameter>(info));
}

Parameter* EditController::addParameter(std::unique_ptr<Parameter> parameter)
{
    Parameter* p = parameter.get();
    return p && m_parameters.add(std::move(parameter)) ? p : nullptr;
}

} // namespace Orvantide::Zyk
