#include "studio/pluginhost/zykaudiocomponent.h"

#include <algorithm>
#include <memory>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/component/fplugincomponent.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/pluginhost/sdk/zykbuffers.h"
#include "studio/ports/aspeakerarrangement.h"

CM_REGISTER_CLASS(ZykAudioComponent, 1)

namespace {

// Every call into a plug-in: an exception escaping the module is a failed call, never the host's.
template <class Result, class Call>
Result zykGuardedCall(Result failed, Call&& call) noexcept
{
    try {
        return call();
    } catch (...) {
        return failed;
    }
}

template <class Interface>
Interface* zykQuery(Orvantide::FUnknown* object)
{
    void* obj = nullptr;
    if (!object)
        return nullptr;
    const Orvantide::tresult result =
        zykGuardedCall(Orvantide::kNoInterface, [&] { return object->queryInterface(Interface::iid, &obj); });
    return result == Orvantide::kResultOk ? static_cast<Interface*>(obj) : nullptr;
}

template <class Interface>
void zykReleaseInterface(Interface*& held)
{
    if (held)
        zykGuardedCall(0u, [&] { return held->release(); });
    held = nullptr;
}

Orvantide::Zyk::ZykSpeakerArrangement zykArrangementOf(const ASpeakerArrangement* arrangement)
{
    if (!arrangement)
        return 0;
    const uint32_t mask = arrangement->getChannelMask();
    if (mask == 0 && arrangement->getSpeakerCount() == 1)
        return 0x80000;
    return mask;
}

} // namespace

ZykAudioComponent::ZykAudioComponent(Orvantide::FUnknown* object, Orvantide::FUnknown* classEntry)
    : m_object(object), m_classEntry(classEntry)
{
    if (m_object)
        zykGuardedCall(0u, [&] { return m_object->addRef(); });
    if (m_classEntry)
        m_classEntry->addRef();
    m_component = zykQuery<Orvantide::Zyk::IComponent>(m_object);
    m_connection = zykQuery<Orvantide::Zyk::IConnectionPoint>(m_object);
    m_processor = zykQuery<Orvantide::Zyk::IAudioProcessor>(m_object);
    m_programStore = zykQuery<Orvantide::Zyk::IProgramListStore>(m_object);
}

ZykAudioComponent::~ZykAudioComponent()
{
    Orvantide::Zyk::zykReleaseBuffers(m_pluginData);
    zykReleaseInterface(m_programStore);
    zykReleaseInterface(m_connection);
    zykReleaseInterface(m_processor);
    zykReleaseInterface(m_component);
    if (m_object) {
        // Terminated also after a failed initialize.
        if (auto* base = zykQuery<Orvantide::IPluginBase>(m_object)) {
            zykGuardedCall(Orvantide::kResultFalse, [&] { return base->terminate(); });
            zykReleaseInterface(base);
        }
        zykReleaseInterface(m_object);
    }
    if (m_classEntry)
        m_classEntry->release();
}

Orvantide::IPtr<ZykAudioComponent> ZykAudioComponent::wrap(Orvantide::FUnknown* object,
                                                          Orvantide::FUnknown* classEntry)
{
    if (!object)
        return nullptr;
    auto wrapper = Orvantide::IPtr<ZykAudioComponent>::adopt(new ZykAudioComponent(object, classEntry));
    if (!wrapper->initialize())
        return nullptr;
    return wrapper;
}

Orvantide::IPtr<ZykAudioComponent> ZykAudioComponent::createAudioComponent(const FUID& classId)
{
    FComponentRegistry& registry = FComponentRegistry::global();
    FComponentDescription* entry = registry.findEntryById(classId);
    if (entry && entry->isA("FPluginComponent")) {
        if (Orvantide::FUnknown* object = static_cast<FPluginComponent*>(entry)->createPluginInstance(true)) {
            auto wrapper = wrap(object, entry);
            object->release();
            if (wrapper)
                return wrapper;
        }
    }
    Orvantide::IPtr<CmObject> object = registry.createById(nullptr, classId);
    if (!object)
        return nullptr;
    return wrap(object.get(), entry);
}

bool ZykAudioComponent::isValid() const { return m_object && m_classEntry && m_component && m_processor; }

bool ZykAudioComponent::initialize()
{
    if (!isValid())
        return false;
    auto* base = zykQuery<Orvantide::IPluginBase>(m_object);
    if (!base)
        return true;
    Orvantide::FUnknown* context = FHostContext::get();
    const Orvantide::tresult result =
        zykGuardedCall(Orvantide::kResultFalse, [&] { return base->initialize(context); });
    zykReleaseInterface(base);
    return result == Orvantide::kResultOk;
}

int32_t ZykAudioComponent::getBusCount(int32_t mediaType, int32_t direction)
{
    if (!m_component)
        return 0;
    return zykGuardedCall(0, [&] { return m_component->getBusCount(mediaType, direction); });
}

bool ZykAudioComponent::getBusInfo(int32_t mediaType, int32_t direction, int32_t index, BusInfo& info)
{
    if (!m_component)
        return false;
    Orvantide::Zyk::ZykBusDescription bus;
    if (zykGuardedCall(Orvantide::kResultFalse,
                       [&] { return m_component->getBusInfo(mediaType, direction, index, &bus); }) !=
        Orvantide::kResultOk)
        return false;
    // A count outside what a bus can carry is taken as none.
    info.channelCount = bus.channelCount >= 0 && bus.channelCount <= Orvantide::Zyk::kMaxBusChannels ? bus.channelCount : 0;
    info.busType = bus.busType;
    return true;
}

bool ZykAudioComponent::activateBus(int32_t mediaType, int32_t direction, int32_t index, bool state)
{
    if (!m_component)
        return true;
    return zykGuardedCall(Orvantide::kResultFalse, [&] {
               return m_component->activateBus(mediaType, direction, index, state ? 1 : 0);
           }) == Orvantide::kResultOk;
}

bool ZykAudioComponent::setupProcessing(const ZykProcessSetup& setup)
{
    if (!m_object)
        return true;
    if (!m_processor)
        return false;
    m_setupDone = true;
    m_pluginData.processMode = setup.processMode;
    Orvantide::Zyk::ZykProcessSetup record;
    record.processMode = setup.processMode;
    record.sampleSize = setup.sampleSize;
    record.maxBlockSize = setup.maxBlockSize;
    record.sampleRate = setup.sampleRate;
    return zykGuardedCall(Orvantide::kResultFalse, [&] { return m_processor->setupProcessing(&record); }) ==
           Orvantide::kResultOk;
}

bool ZykAudioComponent::setProcessing(int32_t state)
{
    if (m_processor)
        zykGuardedCall(Orvantide::kResultFalse, [&] { return m_processor->setProcessing(state ? 1 : 0); });
    return true;
}

bool ZykAudioComponent::setBusArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                           const std::vector<const ASpeakerArrangement*>& outputs)
{
    if (!m_processor)
        return false;
    std::vector<Orvantide::Zyk::ZykSpeakerArrangement> in;
    std::vector<Orvantide::Zyk::ZykSpeakerArrangement> out;
    for (const ASpeakerArrangement* a : inputs)
        in.push_back(zykArrangementOf(a));
    for (const ASpeakerArrangement* a : outputs)
        out.push_back(zykArrangementOf(a));
    if (!m_setupDone) {
        ZykProcessSetup defaults;
        defaults.processMode = ZykProcessSetup::kRealtime;
        defaults.sampleSize = 0;
        defaults.maxBlockSize = 1024;
        defaults.sampleRate = 44100.0;
        setupProcessing(defaults);
    }
    return zykGuardedCall(Orvantide::kResultFalse, [&] {
               return m_processor->setBusArrangements(in.empty() ? nullptr : in.data(), static_cast<int32_t>(in.size()),
                                                      out.empty() ? nullptr : out.data(),
                                                      static_cast<int32_t>(out.size()));
           }) == Orvantide::kResultOk;
}

bool ZykAudioComponent::bindBuffers(int32_t inputCount, const int32_t* inputChannels, float** const* inputTables,
                                    int32_t outputCount, const int32_t* outputChannels, float** const* outputTables)
{
    if (!m_object)
        return true;
    if (!m_component)
        return false;
    if (!Orvantide::Zyk::zykPrepareBuffers(m_pluginData, m_component))
        return false;
    auto bind = [](Orvantide::Zyk::ZykBusBuffers* buses, int32_t busCount, int32_t pinCount, const int32_t* channels,
                   float** const* tables) {
        for (int32_t i = 0; i < std::min(pinCount, busCount); ++i) {
            const int32_t pinChannels = channels ? channels[i] : 0;
            const int32_t n = std::min(pinChannels, buses[i].channelCount);
            for (int32_t c = 0; c < n; ++c)
                buses[i].channels[c] = tables && tables[i] ? tables[i][c] : nullptr;
        }
    };
    bind(m_pluginData.inputs, m_pluginData.inputBusCount, inputCount, inputChannels, inputTables);
    bind(m_pluginData.outputs, m_pluginData.outputBusCount, outputCount, outputChannels, outputTables);
    m_lastInputSilence = 0;
    return true;
}

void ZykAudioComponent::copyBusTables(Orvantide::Zyk::ZykBusBuffers* buses, int32_t busCount,
                                      const ZykAudioBusBuffers* from, int32_t fromCount)
{
    if (!from)
        return;
    for (int32_t i = 0; i < std::min(busCount, fromCount); ++i) {
        const int32_t n = std::min(buses[i].channelCount, from[i].channelCount);
        for (int32_t c = 0; c < n; ++c)
            buses[i].channels[c] = from[i].channels ? from[i].channels[c] : nullptr;
    }
}

bool ZykAudioComponent::process(ZykProcessData& data)
{
    if (!m_processor)
        return false;
    // The engine's current tables, when it hands them, replace the bound ones (pointers only).
    copyBusTables(m_pluginData.inputs, m_pluginData.inputBusCount, data.inputs, data.inputBusCount);
    copyBusTables(m_pluginData.outputs, m_pluginData.outputBusCount, data.outputs, data.outputBusCount);
    m_pluginData.sampleCount = data.sampleCount;
    m_pluginData.context = data.context;
    m_pluginData.inputParameterChanges = data.inputParameterChanges;
    m_pluginData.outputParameterChanges = data.outputParameterChanges;
    m_pluginData.inputEvents = data.inputEvents;
    m_pluginData.outputEvents = data.outputEvents;
    if (data.inputSilence != m_lastInputSilence) {
        for (int32_t i = 0; i < m_pluginData.inputBusCount; ++i)
            m_pluginData.inputs[i].silenceFlags = (data.inputSilence >> (i % 32)) & 1u ? 0x00000000FFFFFFFFull : 0;
        m_lastInputSilence = data.inputSilence;
    }
    const Orvantide::tresult result =
        zykGuardedCall(Orvantide::kResultFalse, [&] { return m_processor->process(&m_pluginData); });
    uint32_t silence = 0;
    for (int32_t i = 0; i < m_pluginData.outputBusCount; ++i)
        if (m_pluginData.outputs[i].silenceFlags != 0)
            silence |= 1u << (i % 32);
    data.outputSilence = silence;
    return result == Orvantide::kResultOk;
}

bool ZykAudioComponent::onSetActive(bool active)
{
    if (!m_component || active == m_active)
        return true;
    return zykGuardedCall(Orvantide::kResultFalse, [&] { return m_component->setActive(active ? 1 : 0); }) ==
           Orvantide::kResultOk;
}

int32_t ZykAudioComponent::reportLatency()
{
    if (!m_processor)
        return 0;
    return static_cast<int32_t>(zykGuardedCall(0u, [&] { return m_processor->getLatencySamples(); }));
}

int32_t ZykAudioComponent::reportTail()
{
    if (!m_processor)
        return 0;
    return static_cast<int32_t>(zykGuardedCall(0u, [&] { return m_processor->getTailSamples(); }));
}

bool ZykAudioComponent::setActive(bool active)
{
    m_latencyCached = false;
    const bool accepted = onSetActive(active);
    if (accepted)
        m_active = active;
    return accepted;
}

int32_t ZykAudioComponent::getLatencySamples()
{
    if (!m_latencyCached) {
        m_cachedLatency = sane(reportLatency());
        m_latencyCached = true;
    }
    return m_cachedLatency;
}

int32_t ZykAudioComponent::getTailSamples()
{
    return sane(reportTail());
}

int32_t ZykAudioComponent::sane(int32_t samples)
{
    // A negative figure would make delay compensation run time backwards; a huge one would ask
    // for delay lines no machine holds.
    return std::clamp(samples, 0, kMaxReportedSamples);
}
