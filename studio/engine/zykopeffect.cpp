#include "studio/engine/zykopeffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykeffectcontroller.h"
#include "studio/engine/izykengineowner.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/pluginhost/zykaudiocomponent.h"

CM_REGISTER_CLASS(ZykOpEffect, 1)

namespace {

bool zykEffectIsDenormal(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
}

// Lists of one arrangement per bus: the given one once per bus (at least once), none when it has
// no speakers.
std::vector<ASpeakerArrangement> zykEffectBusList(const ASpeakerArrangement& arrangement, int32_t buses)
{
    std::vector<ASpeakerArrangement> list;
    if (arrangement.getSpeakerCount() == 0)
        return list;
    for (int32_t i = 0; i < std::max(buses, 1); ++i)
        list.emplace_back(arrangement);
    return list;
}

std::vector<const ASpeakerArrangement*> zykEffectPointers(const std::vector<ASpeakerArrangement>& list)
{
    std::vector<const ASpeakerArrangement*> out;
    for (const auto& a : list)
        out.push_back(&a);
    return out;
}

} // namespace

ZykOpEffect::ZykOpEffect(const char* name) : ZykOperator(name)
{
    m_enabled = false;
}

ZykOpEffect::~ZykOpEffect()
{
    removeSideChain();
    if (m_controller)
        m_controller->releaseControllerReference();
}

void ZykOpEffect::setName(const char* text)
{
    ZykOperator::setName(text);
    if (!m_sideChainBus)
        return;
    std::string name = text ? text : "";
    const ASpeakerArrangement* a = m_sideChainBus->getOutputArrangement(0);
    if (a && a->getSpeakerCount() > 0 && a->getSpeakerCount() != 2) {
        const char* arrangementName = a->getArrangementName();
        name += " [";
        name += arrangementName ? arrangementName : "";
        name += "]";
    }
    m_sideChainBus->setName(name.c_str());
}

void ZykOpEffect::setBlockSize(int32_t blockSize, int32_t sliceSize)
{
    if (blockSize != m_blockSize)
        m_needsSetup = true;
    ZykOperator::setBlockSize(blockSize, sliceSize);
}

void ZykOpEffect::setSampleRate(double rate)
{
    if (rate != m_sampleRate)
        m_needsSetup = true;
    ZykOperator::setSampleRate(rate);
}

void ZykOpEffect::suspend()
{
    if (m_disableWhileSuspended) {
        m_wasEnabled = m_enabled;
        if (m_enabled)
            setEnabled(false);
    }
    ZykOperator::suspend();
}

void ZykOpEffect::resume()
{
    ZykOperator::resume();
    setupPlugin(false);
    if (m_wasEnabled) {
        m_wasEnabled = false;
        setEnabled(true);
    }
}

void ZykOpEffect::setEnabled(bool flag)
{
    if (flag)
        setupPlugin(false);
    m_enabled = flag;
    if (m_plugin)
        m_plugin->setActive(flag);
}

void ZykOpEffect::setProcessMode(int32_t mode)
{
    ZykOperator::setProcessMode(mode);
    setupPlugin(true);
}

void ZykOpEffect::flush()
{
    if (!m_enabled)
        return;
    setEnabled(false);
    setEnabled(true);
}

void ZykOpEffect::start()
{
    if (!m_enabled)
        return;
    ZykOperator::start();
    if (m_plugin)
        m_plugin->setProcessing(1);
}

void ZykOpEffect::stop()
{
    if (!m_enabled)
        return;
    ZykOperator::stop();
    if (m_plugin)
        m_plugin->setProcessing(0);
}

bool ZykOpEffect::setupPlugin(bool force)
{
    if (!m_needsSetup && !force)
        return true;
    m_needsSetup = false;
    if (!m_plugin)
        return false;
    ZykProcessSetup setup;
    const bool offline = (m_controller && m_controller->getState() == 4) || (m_root && m_root->isOffline());
    setup.processMode = offline ? ZykProcessSetup::kOffline : ZykProcessSetup::kRealtime;
    setup.sampleSize = 0;
    setup.maxBlockSize = m_blockSize > 0 ? m_blockSize : 1024;
    setup.sampleRate = m_sampleRate > 0.0 ? m_sampleRate : 44100.0;
    const bool wasOn = m_enabled;
    if (wasOn)
        m_plugin->setActive(false);
    const bool accepted = m_plugin->setupProcessing(setup);
    if (wasOn)
        m_plugin->setActive(true);
    m_processData.sampleCount = setup.maxBlockSize;
    return accepted;
}

void ZykOpEffect::rename(CmObject* namedObject)
{
    (void)namedObject;
    // Objects carry no name text of their own yet: the operator keeps the empty name then.
    setName(m_name.getText());
}

bool ZykOpEffect::bindPluginBuffers(bool withTables)
{
    if (!m_plugin)
        return false;
    std::vector<int32_t> inChannels, outChannels;
    std::vector<float**> inTables, outTables;
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin) {
        inChannels.push_back(inputChannelCount(pin));
        inTables.push_back(withTables ? inputTable(pin) : nullptr);
    }
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin) {
        outChannels.push_back(outputChannelCount(pin));
        outTables.push_back(withTables ? outputTable(pin) : nullptr);
    }
    return m_plugin->bindBuffers(getInputPinCount(), inChannels.data(), withTables ? inTables.data() : nullptr,
                                 getOutputPinCount(), outChannels.data(), withTables ? outTables.data() : nullptr);
}

bool ZykOpEffect::prepare(ABufferPool* pool)
{
    if (!pool)
        return bindPluginBuffers(false);
    if (m_sideChainBus)
        m_sideChainBus->prepare(pool);
    if (!ZykOperator::prepare(pool))
        return false;
    // The record's bus tables, sized here so that the block only fills them.
    m_inputBuses.assign(static_cast<size_t>(getInputPinCount()), ZykAudioBusBuffers{});
    m_outputBuses.assign(static_cast<size_t>(getOutputPinCount()), ZykAudioBusBuffers{});
    return bindPluginBuffers(true);
}

void ZykOpEffect::markChanged(int32_t bit)
{
    if (bit >= 0 && bit < 32)
        m_pendingInputSilence |= 1u << bit;
}

bool ZykOpEffect::takeChanged(int32_t bit)
{
    return bit >= 0 && bit < 32 && (m_outputSilence & (1u << bit)) != 0;
}

const ASpeakerArrangement* ZykOpEffect::getInputArrangement(int32_t pin) const
{
    static const ASpeakerArrangement s_none(-1);
    if (m_hideInputArrangement)
        return &s_none;
    return ZykOperator::getInputArrangement(pin);
}

int32_t ZykOpEffect::getInnerOperator()
{
    return m_sideChainBus ? 1 : 0;
}

ZykProcessNode* ZykOpEffect::getInnerNode(int32_t index)
{
    (void)index;
    return m_sideChainBus;
}

int32_t ZykOpEffect::getLatency()
{
    return m_plugin ? m_plugin->getLatencySamples() : 0;
}

int32_t ZykOpEffect::getTailSize()
{
    return m_plugin ? m_plugin->getTailSamples() : 0;
}

bool ZykOpEffect::isExternalEffect()
{
    return m_controller && m_controller->checkCondition("isExternalEffect");
}

void ZykOpEffect::setPlugin(ZykAudioComponent* instance)
{
    m_plugin = Orvantide::IPtr<ZykAudioComponent>::share(instance);
    m_needsSetup = true;
}

void ZykOpEffect::setController(IZykEffectController* controller)
{
    if (controller)
        controller->addControllerReference();
    if (m_controller)
        m_controller->releaseControllerReference();
    m_controller = controller;
    ZykAudioComponent* component = controller ? controller->getControllerComponent() : nullptr;
    m_hasOwnEventPath = component && component->offersOwnEventPath();
}

ZykOpBus* ZykOpEffect::getSideChain(int32_t index) const
{
    return index >= 0 && index < getSideChainCount() ? m_sideChains[static_cast<size_t>(index)].get() : nullptr;
}

// --- the block

double ZykOpEffect::blockTime(double offsetSeconds) const
{
    if (!m_root || !(m_sampleRate > 0.0))
        return offsetSeconds;
    return offsetSeconds + double(m_root->getPosition()) / m_sampleRate;
}

double ZykOpEffect::streamTime(double offsetSeconds) const
{
    if (!m_root || !(m_sampleRate > 0.0))
        return offsetSeconds;
    return offsetSeconds + double(m_root->getSampleCounter()) / m_sampleRate;
}

void ZykOpEffect::prepareRecord()
{
    double t0 = m_timeOffset;
    if (m_useRootOffset && m_root && m_sampleRate > 0.0)
        t0 += double(m_root->getOffset()) / m_sampleRate;
    if (m_root)
        m_root->contextAt(m_blockContext, t0);
    else
        m_blockContext = ZykProcessContext{};
    m_processData.context = &m_blockContext;
    m_processData.inputParameterChanges = nullptr;
    m_processData.outputParameterChanges = nullptr;
    m_processData.inputEvents = nullptr;
    m_processData.outputEvents = nullptr;
    if (!m_controller)
        return;
    const bool playing = (m_blockContext.state & ZykProcessContext::kPlaying) != 0;
    const double time = playing ? blockTime(t0) : streamTime(t0);
    const double duration = double(m_processData.sampleCount) * m_sampleDuration;
    m_processData.inputParameterChanges =
        m_controller->collectParameterChanges(time, time + duration, m_blockContext.systemTime, t0);
    m_processData.outputParameterChanges = m_controller->getOutputParameterChanges();
    const double mapped = playing && m_root ? m_root->mapPlayTime(time) : time;
    m_processData.inputEvents = m_controller->collectEvents(mapped, mapped + duration, playing, 0);
    m_processData.outputEvents = m_controller->getOutputEvents();
}

void ZykOpEffect::guardInputs(float* const* channels, int32_t count)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    if (m_blockSize <= 0 || !channels)
        return;
    for (int32_t c = 0; c < count; ++c) {
        float* buffer = channels[c];
        // The shared silent buffer is read by every unconnected input: it is never written.
        if (!buffer || buffer == silentBuffer())
            continue;
        if (buffer[m_blockSize - 1] == 0.0f)
            dsp.addDenormalOffset(m_blockSize, buffer, kDenormalOffset);
    }
}

void ZykOpEffect::guardOutputs(float* const* channels, int32_t count)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    if (m_blockSize <= 0 || !channels)
        return;
    for (int32_t c = 0; c < count; ++c) {
        float* buffer = channels[c];
        if (!buffer || buffer == silentBuffer())
            continue;
        const float last = buffer[m_blockSize - 1];
        if (!std::isfinite(last))
            dsp.fill(m_blockSize, buffer, 0.0f);
        else if (zykEffectIsDenormal(last))
            dsp.addDenormalOffset(m_blockSize, buffer, kDenormalOffset);
    }
}

void ZykOpEffect::finishBlock()
{
    if (m_controller)
        m_controller->applyOutputChanges(m_blockContext.projectTime, m_blockContext.systemTime, m_timeOffset);
    m_pendingInputSilence = 0;
}

bool ZykOpEffect::process()
{
    if (m_sideChainEnabled && m_sideChainBus) {
        const bool ok = m_sideChainBus->process();
        if (!ok || !m_sideChainBus->isAboveLevel(kDenormalOffset)) {
            m_sideChainBus->clearOutputs();
            m_pendingInputSilence |= 1u << 1;
        }
    }
    if (!m_plugin)
        return false;
    m_lastProcessCounter = m_processCounter;
    prepareRecord();
    const int32_t inputs = std::min(getInputPinCount(), static_cast<int32_t>(m_inputBuses.size()));
    const int32_t outputs = std::min(getOutputPinCount(), static_cast<int32_t>(m_outputBuses.size()));
    for (int32_t pin = 0; pin < inputs; ++pin) {
        guardInputs(inputTable(pin), inputChannelCount(pin));
        ZykAudioBusBuffers& bus = m_inputBuses[static_cast<size_t>(pin)];
        bus.channelCount = inputChannelCount(pin);
        bus.channels = inputTable(pin);
        bus.silenceFlags = 0;
    }
    for (int32_t pin = 0; pin < outputs; ++pin) {
        ZykAudioBusBuffers& bus = m_outputBuses[static_cast<size_t>(pin)];
        bus.channelCount = outputChannelCount(pin);
        bus.channels = outputTable(pin);
        bus.silenceFlags = 0;
    }
    m_processData.inputBusCount = inputs;
    m_processData.outputBusCount = outputs;
    m_processData.inputs = m_inputBuses.data();
    m_processData.outputs = m_outputBuses.data();
    m_processData.inputSilence = m_pendingInputSilence;
    m_processData.outputSilence = 0;
    m_plugin->process(m_processData);
    m_outputSilence = m_processData.outputSilence;
    for (int32_t pin = 0; pin < outputs; ++pin)
        guardOutputs(outputTable(pin), outputChannelCount(pin));
    finishBlock();
    return true;
}

void ZykOpEffect::processEventsOnly()
{
    if (!m_controller || !m_plugin)
        return;
    if (m_processCounter != m_lastProcessCounter) {
        m_lastProcessCounter = m_processCounter;
        prepareRecord();
        m_processData.inputParameterChanges = nullptr;
        m_processData.inputSilence = 0xffffffffu;
        const int32_t inputs = m_processData.inputBusCount;
        const int32_t outputs = m_processData.outputBusCount;
        m_processData.inputBusCount = 0;
        m_processData.outputBusCount = 0;
        m_plugin->processWithoutAudio(m_processData, false);
        m_processData.inputBusCount = inputs;
        m_processData.outputBusCount = outputs;
        m_processData.outputSilence = 0xffffffffu;
        m_pendingInputSilence = 0;
        m_outputSilence = m_processData.outputSilence;
    }
    if (!m_hasOwnEventPath)
        --m_lastProcessCounter;
}

bool ZykOpEffect::processBuffers(float** inputs, float** outputs, int32_t sampleCount, const ZykProcessContext* context)
{
    if (!m_plugin || sampleCount <= 0)
        return false;
    const int32_t saved = m_blockSize;
    m_blockSize = sampleCount;   // the guards judge the caller's last sample
    guardInputs(inputs, m_mainInputChannels);
    ZykAudioBusBuffers in{m_mainInputChannels, 0, inputs};
    ZykAudioBusBuffers out{m_mainOutputChannels, 0, outputs};
    ZykProcessData data;
    data.sampleCount = sampleCount;
    data.context = context;
    if (m_controller) {
        data.inputEvents = m_controller->collectEvents(0.0, 0.0, false, 0);
        data.outputEvents = m_controller->getOutputEvents();
    }
    data.inputBusCount = 1;
    data.outputBusCount = 1;
    data.inputs = &in;
    data.outputs = &out;
    const bool processed = m_plugin->process(data);
    guardOutputs(outputs, m_mainOutputChannels);
    m_blockSize = saved;
    if (m_controller && context)
        m_controller->applyOutputChanges(context->projectTime, context->systemTime, m_timeOffset);
    return processed;
}

// --- arrangements

bool ZykOpEffect::setPinArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                     const std::vector<const ASpeakerArrangement*>& outputs)
{
    const ASpeakerArrangement empty(-1);
    setInputPinCount(std::max(static_cast<int32_t>(inputs.size()), 1));
    for (int32_t i = 0; i < getInputPinCount(); ++i)
        setInputArrangement(i, i < static_cast<int32_t>(inputs.size()) && inputs[size_t(i)] ? *inputs[size_t(i)] : empty);
    setOutputPinCount(std::max(static_cast<int32_t>(outputs.size()), 1));
    for (int32_t i = 0; i < getOutputPinCount(); ++i)
        setOutputArrangement(i, i < static_cast<int32_t>(outputs.size()) && outputs[size_t(i)] ? *outputs[size_t(i)] : empty);
    return true;
}

void ZykOpEffect::activateMainBuses()
{
    if (!m_plugin)
        return;
    if (getMainInputChannels() > 0)
        m_plugin->activateBus(ZykAudioComponent::kAudio, ZykAudioComponent::kInput, 0, true);
    if (getMainOutputChannels() > 0)
        m_plugin->activateBus(ZykAudioComponent::kAudio, ZykAudioComponent::kOutput, 0, true);
}

bool ZykOpEffect::applyArrangementLists(std::vector<ASpeakerArrangement>& inputs, std::vector<ASpeakerArrangement>& outputs)
{
    if (m_plugin) {
        if (!m_plugin->setBusArrangements(zykEffectPointers(inputs), zykEffectPointers(outputs))) {
            // The plug-in keeps its own layout; the pins follow it.
            inputs.clear();
            outputs.clear();
            const int32_t ins = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kInput);
            const int32_t outs = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kOutput);
            for (int32_t i = 0; i < ins; ++i) {
                ASpeakerArrangement a(-1);
                if (m_plugin->getInputBusArrangement(i, a))
                    inputs.push_back(a);
            }
            for (int32_t i = 0; i < outs; ++i) {
                ASpeakerArrangement a(-1);
                if (m_plugin->getOutputBusArrangement(i, a))
                    outputs.push_back(a);
            }
        }
    }
    setPinArrangements(zykEffectPointers(inputs), zykEffectPointers(outputs));
    if (inputs.size() > 1 && m_sideChainBus) {
        const ASpeakerArrangement* current = m_sideChainBus->getOutputArrangement(0);
        if (!current || current->differsFrom(inputs[1])) {
            m_sideChainBus->configureArrangements(inputs[1], inputs[1]);
            setName(m_name.getText());
        }
    }
    activateMainBuses();
    connectSideChains();
    return true;
}

bool ZykOpEffect::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    if (m_arrangementsLocked)
        return false;
    const ASpeakerArrangement* in = ZykOperator::getInputArrangement(0);
    const ASpeakerArrangement* out = ZykOperator::getOutputArrangement(0);
    if (!m_hideInputArrangement && in && out && in->isSameAs(input) && out->isSameAs(output))
        return true;
    const bool wasOn = m_enabled;
    if (wasOn)
        setEnabled(false);
    if (m_controller)
        m_controller->arrangementWillChange(input, output);
    m_hideInputArrangement = false;
    int32_t ins = 1, outs = 1;
    if (m_plugin) {
        setupPlugin(false);
        ins = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kInput);
        outs = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kOutput);
    }
    std::vector<ASpeakerArrangement> inputs = zykEffectBusList(input, ins);
    std::vector<ASpeakerArrangement> outputs = zykEffectBusList(output, outs);
    applyArrangementLists(inputs, outputs);
    if (m_controller)
        m_controller->arrangementsChanged(zykEffectPointers(inputs), zykEffectPointers(outputs));
    if (wasOn)
        setEnabled(true);
    return true;
}

bool ZykOpEffect::checkArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                    const std::vector<const ASpeakerArrangement*>& outputs)
{
    if (m_arrangementsLocked)
        return false;
    const bool wasOn = m_enabled;
    if (wasOn)
        setEnabled(false);
    if (m_controller)
        m_controller->arrangementListsWillChange(inputs, outputs);
    m_hideInputArrangement = false;
    if (m_plugin)
        setupPlugin(false);
    std::vector<ASpeakerArrangement> in, out;
    for (const ASpeakerArrangement* a : inputs)
        in.emplace_back(a ? *a : ASpeakerArrangement(-1));
    for (const ASpeakerArrangement* a : outputs)
        out.emplace_back(a ? *a : ASpeakerArrangement(-1));
    applyArrangementLists(in, out);
    if (wasOn)
        setEnabled(true);
    return true;
}

void ZykOpEffect::adoptPluginArrangements()
{
    if (!m_plugin)
        return;
    std::vector<ASpeakerArrangement> inputs, outputs;
    const int32_t ins = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kInput);
    const int32_t outs = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kOutput);
    for (int32_t i = 0; i < ins; ++i) {
        ASpeakerArrangement a(-1);
        if (m_plugin->getInputBusArrangement(i, a))
            inputs.push_back(a);
    }
    for (int32_t i = 0; i < outs; ++i) {
        ASpeakerArrangement a(-1);
        if (m_plugin->getOutputBusArrangement(i, a))
            outputs.push_back(a);
    }
    setPinArrangements(zykEffectPointers(inputs), zykEffectPointers(outputs));
}

// --- side chains

int32_t ZykOpEffect::createSideChains()
{
    removeSideChain();
    if (!m_plugin)
        return 0;
    const int32_t ins = m_plugin->getBusCount(ZykAudioComponent::kAudio, ZykAudioComponent::kInput);
    int32_t made = 0;
    for (int32_t i = 1; i < ins; ++i) {
        ZykAudioComponent::BusInfo info;
        if (!m_plugin->getBusInfo(ZykAudioComponent::kAudio, ZykAudioComponent::kInput, i, info) ||
            info.busType != ZykAudioComponent::kAuxBus)
            continue;
        auto bus = Orvantide::IPtr<ZykOpBus>::adopt(new ZykOpBus("SideChain", ZykOpBus::kSideChain));
        if (bus->getBusUID() < kSideChainUIDBase)
            bus->setBusUID(bus->getBusUID() + kSideChainUIDBase);
        ASpeakerArrangement a(-1);
        if (const ASpeakerArrangement* pin = ZykOperator::getInputArrangement(i))
            a.assign(*pin);
        if (a.getSpeakerCount() == 0 && !m_plugin->getInputBusArrangement(i, a))
            a.setForChannelCount(info.channelCount);
        bus->configureArrangements(a, a);
        bus->setOwner(this);
        bus->setBusFlags(m_sideChainEnabled ? (bus->getBusFlags() | 1u) : (bus->getBusFlags() & ~1u));
        bus->setEnabled(m_sideChainEnabled);
        if (i == 1)
            m_sideChainBus = bus.get();
        addChild(bus.get());
        if (IZykEngineOwner* owner = IZykEngineOwner::get())
            owner->registerBus(bus.get());
        m_sideChains.push_back(std::move(bus));
        ++made;
    }
    if (made > 0)
        setName(m_name.getText());
    return made;
}

void ZykOpEffect::removeSideChain()
{
    if (m_sideChains.empty())
        return;
    for (int32_t k = 0; k + 1 < getInputPinCount(); ++k)
        disconnectInputPin(k + 1);
    for (auto& bus : m_sideChains) {
        removeChild(bus.get());
        if (IZykEngineOwner* owner = IZykEngineOwner::get())
            owner->unregisterBus(bus.get());
    }
    m_sideChains.clear();
    m_sideChainBus = nullptr;
    connectSideChains();
}

void ZykOpEffect::connectSideChains()
{
    for (int32_t pin = 1; pin < getInputPinCount(); ++pin)
        disconnectInputPin(pin);
    if (!m_sideChainEnabled)
        return;
    for (size_t k = 0; k < m_sideChains.size(); ++k) {
        const int32_t pin = static_cast<int32_t>(k) + 1;
        if (pin >= getInputPinCount())
            break;
        ZykOpBus* bus = m_sideChains[k].get();
        for (int32_t type : bus->getOutputArrangement(0)->types())
            connectInput(bus, 0, type, pin, type);
    }
}

void ZykOpEffect::enableSideChain(bool flag)
{
    if (flag == m_sideChainEnabled)
        return;
    for (size_t k = 0; k < m_sideChains.size(); ++k) {
        ZykOpBus* bus = m_sideChains[k].get();
        if (m_plugin)
            m_plugin->activateBus(ZykAudioComponent::kAudio, ZykAudioComponent::kInput, static_cast<int32_t>(k) + 1, flag);
        bus->setBusFlags(flag ? (bus->getBusFlags() | 1u) : (bus->getBusFlags() & ~1u));
        bus->setEnabled(flag);
    }
    m_sideChainEnabled = flag;
    connectSideChains();
}

void ZykOpEffect::activateInputBus(int32_t index, bool state)
{
    if (m_plugin && index + 1 < getInputPinCount())
        m_plugin->activateBus(ZykAudioComponent::kAudio, ZykAudioComponent::kInput, index + 1, state);
}
