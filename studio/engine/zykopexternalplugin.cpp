#include "studio/engine/zykopexternalplugin.h"

#include <algorithm>
#include <cstdio>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykeffectcontroller.h"
#include "studio/engine/zykopbypass.h"
#include "studio/engine/zykopexternalbuses.h"
#include "studio/engine/zykwexilbuspin.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/pluginhost/zykaudiocomponent.h"

CM_REGISTER_CLASS(ZykOpExternalPlugin, 1)

ZykOpExternalPlugin::ZykOpExternalPlugin(const char* name) : ZykOpEffect(name) {}

ZykOpExternalPlugin::~ZykOpExternalPlugin()
{
    if (m_bypassOperator)
        removeChild(m_bypassOperator.get());
    m_bypassOperator.reset();
    for (auto& bus : m_sendBuses)
        removeChild(bus.get());
    for (auto& bus : m_returnBuses)
        removeChild(bus.get());
    // The buses leave while the pins they are wired to still exist.
    m_sendBuses.clear();
    m_returnBuses.clear();
}

ZykOpDispatcherBus* ZykOpExternalPlugin::getSendBus(int32_t index) const
{
    return index >= 0 && index < getSendBusCount() ? m_sendBuses[static_cast<size_t>(index)].get() : nullptr;
}

ZykOpReceiverBus* ZykOpExternalPlugin::getReturnBus(int32_t index) const
{
    return index >= 0 && index < getReturnBusCount() ? m_returnBuses[static_cast<size_t>(index)].get() : nullptr;
}

void ZykOpExternalPlugin::setSampleRate(double rate)
{
    if (rate == m_sampleRate)
        return;
    ZykOpEffect::setSampleRate(rate);
    createBypass();
}

void ZykOpExternalPlugin::setProcessMode(int32_t mode)
{
    ZykOpEffect::setProcessMode(mode);
    if (m_controller)
        m_controller->setOfflineProcessing(mode != 0);
}

void ZykOpExternalPlugin::setPlugin(ZykAudioComponent* instance)
{
    ZykOpEffect::setPlugin(instance);
    bindPluginBuffers(false);
}

void ZykOpExternalPlugin::processEventsOnly()
{
    ZykOpEffect::processEventsOnly();
    m_outputSilence = 0;
}

bool ZykOpExternalPlugin::addSendBus(int32_t index, const ASpeakerArrangement& arrangement, bool visible)
{
    if (index < 0 || index < getSendBusCount())
        return false;   // buses already present stay
    char name[32];
    std::snprintf(name, sizeof name, "Send Bus %d", getSendBusCount() + 1);
    auto bus = std::make_unique<ZykOpDispatcherBus>(name, arrangement);
    addChild(bus.get());
    bus->setPinsVisible(visible);
    m_sendBuses.insert(m_sendBuses.begin() + std::min(index, getSendBusCount()), std::move(bus));
    return true;
}

bool ZykOpExternalPlugin::addReturnBus(int32_t index, const ASpeakerArrangement& arrangement, bool visible)
{
    if (index < 0 || index < getReturnBusCount())
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "Return Bus %d", getReturnBusCount() + 1);
    auto bus = std::make_unique<ZykOpReceiverBus>(name, arrangement);
    addChild(bus.get());
    bus->setPinsVisible(visible);
    m_returnBuses.insert(m_returnBuses.begin() + std::min(index, getReturnBusCount()), std::move(bus));
    return true;
}

bool ZykOpExternalPlugin::setPinArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                             const std::vector<const ASpeakerArrangement*>& outputs)
{
    const ASpeakerArrangement empty(-1);
    for (size_t i = 0; i < inputs.size(); ++i)
        addSendBus(static_cast<int32_t>(i), inputs[i] ? *inputs[i] : empty, true);
    for (size_t i = 0; i < outputs.size(); ++i)
        addReturnBus(static_cast<int32_t>(i), outputs[i] ? *outputs[i] : empty, true);
    rebuild();
    return true;
}

void ZykOpExternalPlugin::configurePins()
{
    const int32_t sends = getSendBusCount();
    const int32_t returns = getReturnBusCount();
    m_firstReturnPin = std::max(sends, 1);
    m_firstSendPin = std::max(returns, 1);
    setInputPinCount(m_firstReturnPin + returns);
    setOutputPinCount(m_firstSendPin + sends);
    const ASpeakerArrangement empty(-1);
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin)
        setInputArrangement(pin, empty);
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin)
        setOutputArrangement(pin, empty);
    for (int32_t i = 0; i < sends; ++i) {
        const ASpeakerArrangement& a = *getSendBus(i)->ZykOperator::getInputArrangement(0);
        setInputArrangement(i, a);
        setOutputArrangement(m_firstSendPin + i, a);
    }
    for (int32_t i = 0; i < returns; ++i) {
        const ASpeakerArrangement& a = *getReturnBus(i)->getOutputArrangement(0);
        setInputArrangement(m_firstReturnPin + i, a);
        setOutputArrangement(i, a);
    }
}

void ZykOpExternalPlugin::connectBuses()
{
    if (m_firstReturnPin < 0 || m_firstSendPin < 0)
        return;
    for (int32_t i = 0; i < getReturnBusCount(); ++i) {
        ZykOpReceiverBus* bus = getReturnBus(i);
        for (int32_t type : bus->getOutputArrangement(0)->types())
            connectInput(bus, 0, type, m_firstReturnPin + i, type);
    }
    for (int32_t i = 0; i < getSendBusCount(); ++i) {
        ZykOpDispatcherBus* bus = getSendBus(i);
        for (int32_t type : bus->ZykOperator::getInputArrangement(0)->types())
            connectOutput(bus, 0, type, m_firstSendPin + i, type);
    }
}

void ZykOpExternalPlugin::createBypass()
{
    if (m_bypassOperator) {
        removeChild(m_bypassOperator.get());
        m_bypassOperator.reset();
    }
    m_bypassOperator = std::make_unique<ZykOpBypass>("external device bypass", this);
    addChild(m_bypassOperator.get());
    m_bypassStopped = true;
}

void ZykOpExternalPlugin::rebuild()
{
    configurePins();
    connectBuses();
    createBypass();
}

void ZykOpExternalPlugin::assignPorts(Orvantide::Zyk::IBusDescriptor2* const* sends, int32_t sendCount,
                                      Orvantide::Zyk::IBusDescriptor2* const* returns, int32_t returnCount)
{
    for (int32_t i = 0; i < getSendBusCount(); ++i) {
        Orvantide::Zyk::IBusDescriptor2* d = sends && i < sendCount ? sends[i] : nullptr;
        if (d)
            (void)getSendBus(i)->applyBusDescriptor(d);
        else
            getSendBus(i)->disconnectAllPins();
    }
    for (int32_t i = 0; i < getReturnBusCount(); ++i) {
        Orvantide::Zyk::IBusDescriptor2* d = returns && i < returnCount ? returns[i] : nullptr;
        if (d)
            (void)getReturnBus(i)->applyBusDescriptor(d);
        else
            getReturnBus(i)->disconnectAllPins();
    }
    m_bypassed = !hasConnectedPins();
}

bool ZykOpExternalPlugin::hasConnectedPins() const
{
    auto connected = [](const ZykOpWexilBus* bus) {
        for (int32_t p = 0; p < bus->getPinCount(); ++p)
            if (bus->getPin(p)->getConnectionCount() > 0)
                return true;
        return false;
    };
    for (const auto& bus : m_sendBuses)
        if (connected(bus.get()))
            return true;
    for (const auto& bus : m_returnBuses)
        if (connected(bus.get()))
            return true;
    return false;
}

bool ZykOpExternalPlugin::prepare(ABufferPool* pool)
{
    bool ok = true;
    for (auto& bus : m_returnBuses)
        ok = bus->prepare(pool) && ok;
    ok = ZykOpEffect::prepare(pool) && ok;
    if (m_bypassOperator)
        ok = m_bypassOperator->prepare(pool) && ok;
    for (auto& bus : m_sendBuses)
        ok = bus->prepare(pool) && ok;
    return ok;
}

int32_t ZykOpExternalPlugin::getLatency()
{
    int32_t sendLatency = 0;
    int32_t returnLatency = 0;
    for (auto& bus : m_sendBuses)
        sendLatency = std::max(sendLatency, bus->getLatency());
    for (auto& bus : m_returnBuses)
        returnLatency = std::max(returnLatency, bus->getLatency());
    return sendLatency + returnLatency;
}

void ZykOpExternalPlugin::setTimeOffset(double samples)
{
    // The send leaves that much earlier than the block it carries is heard.
    const double own = samples + (m_sendBuses.empty() ? 0 : m_sendBuses.front()->getLatency());
    ZykOpEffect::setTimeOffset(own);
    if (m_controller)
        m_controller->setTimeOffsetSeconds(own * m_sampleDuration);
}

bool ZykOpExternalPlugin::process()
{
    if (!m_plugin)
        return false;
    if (m_bypassed) {
        if (!m_bypassOperator)
            return false;
        if (m_bypassStopped) {
            m_bypassOperator->start();
            m_bypassStopped = false;
        }
        return m_bypassOperator->process();
    }
    if (!m_bypassStopped) {
        if (m_bypassOperator)
            m_bypassOperator->stop();
        m_bypassStopped = true;
    }
    for (auto& bus : m_returnBuses)
        bus->process();
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    for (int32_t i = 0; i < getSendBusCount(); ++i) {
        const int32_t out = m_firstSendPin + i;
        const int32_t channels = std::min(inputChannelCount(i), outputChannelCount(out));
        for (int32_t j = 0; j < channels; ++j) {
            if (!outputWanted(out, j))
                continue;
            if (inputLive(i, j))
                dsp.copyWithGain(m_blockSize, inputBuffer(i, j), outputBuffer(out, j), m_sendGain);
            else
                dsp.fill(m_blockSize, outputBuffer(out, j), 0.0f);
        }
    }
    m_lastProcessCounter = m_processCounter;
    prepareRecord();
    m_processData.inputSilence = 0xffffffffu;
    m_plugin->processWithoutAudio(m_processData, true);
    for (int32_t i = 0; i < getReturnBusCount(); ++i) {
        const int32_t in = m_firstReturnPin + i;
        const int32_t channels = std::min(outputChannelCount(i), inputChannelCount(in));
        for (int32_t j = 0; j < channels; ++j) {
            if (!outputWanted(i, j))
                continue;
            if (inputLive(in, j))
                dsp.copyWithGain(m_blockSize, inputBuffer(in, j), outputBuffer(i, j), m_returnGain);
            else
                dsp.fill(m_blockSize, outputBuffer(i, j), 0.0f);
        }
    }
    for (auto& bus : m_sendBuses)
        bus->process();
    finishBlock();
    return true;
}
