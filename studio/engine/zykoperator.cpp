#include "studio/engine/zykoperator.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/devices/pdevicenode.h"
#include "studio/engine/abufferpool.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/engine/zykspeakerlists.h"

CM_REGISTER_CLASS(ZykOperator, 1)

namespace {

bool sameSpeakerType(int32_t a, int32_t b)
{
    return ASpeakerProperty::normalise(a) == ASpeakerProperty::normalise(b);
}

} // namespace

float* ZykOperator::silentBuffer()
{
    return ZykProcessRoot::silentBuffer();
}

float* ZykOperator::scratchBuffer()
{
    return ZykProcessRoot::scratchBuffer();
}

ZykOperator::ZykOperator(const char* name) : ZykProcessNode(name)
{
    setInputPinCount(1);
    setOutputPinCount(1);
}

ZykOperator::ZykOperator(const ZykOperator& other, CopyConfiguration tag)
    : ZykProcessNode(other, tag), m_timeOffset(other.m_timeOffset), m_useRootOffset(other.m_useRootOffset)
{
    setInputPinCount(other.getInputPinCount());
    setOutputPinCount(other.getOutputPinCount());
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin)
        setInputArrangement(pin, *other.getInputArrangement(pin));
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin)
        setOutputArrangement(pin, *other.getOutputArrangement(pin));
}

ZykOperator::~ZykOperator()
{
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin)
        clearInputPin(pin);
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin)
        clearOutputPin(pin);
}

void ZykOperator::setRoot(ZykProcessNode* topNode)
{
    m_root = topNode && topNode->isA(ZykProcessRoot::kClassName) ? static_cast<ZykProcessRoot*>(topNode)
                                                                 : nullptr;
    ZykProcessNode::setRoot(topNode);
}

void ZykOperator::setBlockSize(int32_t blockSize, int32_t sliceSize)
{
    // The shared buffers must cover every block an operator may be given, root or not.
    ZykProcessRoot::reserveSharedBuffers(blockSize);
    ZykProcessNode::setBlockSize(blockSize, sliceSize);
}

void ZykOperator::setSampleRate(double rate)
{
    if (rate > 0.0 && m_sampleRate > 0.0)
        m_timeOffset = m_timeOffset * m_sampleRate / rate;
    else
        m_timeOffset = 0.0;
    ZykProcessNode::setSampleRate(rate);
}

void ZykOperator::setBufferSetCount(int32_t count)
{
    if (count < 1)
        count = 1;
    if (count != m_bufferSetCount)
        releaseBufferSets();
    ZykProcessNode::setBufferSetCount(count);
    buildBufferTables();
    assignBufferPointers();
}

void ZykOperator::selectBufferSet(int32_t index)
{
    ZykProcessNode::selectBufferSet(index);
    if (index < 0 || index >= static_cast<int32_t>(m_inputSets.size()))
        return;
    auto& inputs = m_inputSets[static_cast<size_t>(index)];
    auto& outputs = m_outputSets[static_cast<size_t>(index)];
    for (size_t pin = 0; pin < m_inputs.size() && pin < inputs.size(); ++pin)
        m_inputs[pin] = inputs[pin].data();
    for (size_t pin = 0; pin < m_outputs.size() && pin < outputs.size(); ++pin)
        m_outputs[pin] = outputs[pin].data();
}

void ZykOperator::releaseBufferSets()
{
    m_inputSets.clear();
    m_outputSets.clear();
    std::fill(m_inputs.begin(), m_inputs.end(), nullptr);
    std::fill(m_outputs.begin(), m_outputs.end(), nullptr);
}

void ZykOperator::buildBufferTables()
{
    const auto sets = static_cast<size_t>(m_bufferSetCount);
    m_inputSets.resize(sets);
    m_outputSets.resize(sets);
    for (size_t set = 0; set < sets; ++set) {
        auto& inputs = m_inputSets[set];
        inputs.resize(m_inputPins.size());
        for (size_t pin = 0; pin < m_inputPins.size(); ++pin)
            inputs[pin].resize(static_cast<size_t>(m_inputPins[pin]->getSpeakerCount()), silentBuffer());
        auto& outputs = m_outputSets[set];
        outputs.resize(m_outputPins.size());
        for (size_t pin = 0; pin < m_outputPins.size(); ++pin)
            outputs[pin].resize(static_cast<size_t>(m_outputPins[pin]->getSpeakerCount()), scratchBuffer());
    }
}

void ZykOperator::assignBufferPointers()
{
    const int32_t current = m_currentBufferSet;
    m_currentBufferSet = 0;
    if (!m_inputSets.empty()) {
        for (size_t pin = 0; pin < m_inputs.size() && pin < m_inputSets[0].size(); ++pin)
            m_inputs[pin] = m_inputSets[0][pin].data();
        for (size_t pin = 0; pin < m_outputs.size() && pin < m_outputSets[0].size(); ++pin)
            m_outputs[pin] = m_outputSets[0][pin].data();
    }
    (void)current;
}

float** ZykOperator::outputTableOfSet(int32_t set, int32_t pin) const
{
    if (set < 0 || set >= static_cast<int32_t>(m_outputSets.size()))
        return nullptr;
    const auto& pins = m_outputSets[static_cast<size_t>(set)];
    if (pin < 0 || pin >= static_cast<int32_t>(pins.size()) || pins[static_cast<size_t>(pin)].empty())
        return nullptr;
    return const_cast<float**>(pins[static_cast<size_t>(pin)].data());
}

uint8_t* ZykOperator::inputLiveFlags(int32_t pin) const
{
    if (pin < 0 || pin >= getInputPinCount())
        return nullptr;
    return const_cast<uint8_t*>(m_inputChannelLive[static_cast<size_t>(pin)].data());
}

uint8_t* ZykOperator::outputWantedFlags(int32_t pin) const
{
    if (pin < 0 || pin >= getOutputPinCount())
        return nullptr;
    return const_cast<uint8_t*>(m_outputChannelWanted[static_cast<size_t>(pin)].data());
}

void ZykOperator::setInputEntry(int32_t pin, int32_t channel, float* buffer, bool live)
{
    if (pin < 0 || pin >= getInputPinCount() || channel < 0 || channel >= inputChannelCount(pin))
        return;
    if (m_inputs[static_cast<size_t>(pin)])
        m_inputs[static_cast<size_t>(pin)][channel] = buffer ? buffer : silentBuffer();
    m_inputChannelLive[static_cast<size_t>(pin)][static_cast<size_t>(channel)] = live ? 1 : 0;
}

void ZykOperator::setOutputEntry(int32_t pin, int32_t channel, float* buffer, bool wanted)
{
    if (pin < 0 || pin >= getOutputPinCount() || channel < 0 || channel >= outputChannelCount(pin))
        return;
    if (m_outputs[static_cast<size_t>(pin)])
        m_outputs[static_cast<size_t>(pin)][channel] = buffer ? buffer : scratchBuffer();
    m_outputChannelWanted[static_cast<size_t>(pin)][static_cast<size_t>(channel)] = wanted ? 1 : 0;
}

void ZykOperator::sizeFlags(std::vector<uint8_t>& flags, int32_t channels)
{
    flags.assign(static_cast<size_t>((channels & ~3) + 4), 0);
}

void ZykOperator::resizeTables(Tables& sets, int32_t pinCount)
{
    for (auto& pins : sets)
        pins.resize(static_cast<size_t>(pinCount));
}

void ZykOperator::freePinEntries(Tables& sets, int32_t pin)
{
    for (auto& pins : sets)
        if (pin < static_cast<int32_t>(pins.size()))
            pins[static_cast<size_t>(pin)].clear();
}

bool ZykOperator::prepare(ABufferPool* pool)
{
    auto freshBuffer = [pool]() -> float* {
        float* buffer = pool ? pool->take() : nullptr;
        return buffer ? buffer : scratchBuffer();
    };
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin) {
        if (!m_inputs[static_cast<size_t>(pin)])
            continue;
        ZykConnectionArrangement* connections = m_inputPins[static_cast<size_t>(pin)].get();
        for (int32_t j = 0; j < connections->getSpeakerCount(); ++j) {
            ZykSpeakerConnection* c = connections->connectionAt(j);
            float* buffer = silentBuffer();
            bool live = false;
            if (c->isConnected()) {
                live = c->getPeer()->isOutputLive(c->getPeerPin(), c->getPeerSpeaker());
                buffer = c->getPeer()->getOutputBuffer(c->getPeerPin(), c->getPeerSpeaker());
            }
            m_inputs[static_cast<size_t>(pin)][j] = buffer;
            m_inputChannelLive[static_cast<size_t>(pin)][static_cast<size_t>(j)] = live ? 1 : 0;
        }
    }
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin) {
        if (!m_outputs[static_cast<size_t>(pin)])
            continue;
        ZykConnectionArrangement* connections = m_outputPins[static_cast<size_t>(pin)].get();
        const int32_t inPlace =
            pin == 0 ? std::min(inputChannelCount(0), outputChannelCount(0)) : 0;
        for (int32_t j = 0; j < connections->getSpeakerCount(); ++j) {
            ZykSpeakerConnection* c = connections->connectionAt(j);
            bool wanted = false;
            float* buffer = nullptr;
            if (c->isConnected()) {
                wanted = c->getPeer()->isInputWanted(c->getPeerPin(), c->getPeerSpeaker());
                buffer = c->getPeer()->offerInputBuffer(c->getPeerPin(), c->getPeerSpeaker());
            }
            if (!buffer && j < inPlace && m_inputs[0])
                buffer = m_inputs[0][j];
            // An unconnected input must never be written over: it is the shared silent buffer.
            if (!buffer || buffer == silentBuffer())
                buffer = freshBuffer();
            m_outputs[static_cast<size_t>(pin)][j] = buffer;
            m_outputChannelWanted[static_cast<size_t>(pin)][static_cast<size_t>(j)] = wanted ? 1 : 0;
        }
    }
    return true;
}

bool ZykOperator::checkArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                    const std::vector<const ASpeakerArrangement*>& outputs)
{
    const ASpeakerArrangement empty(-1);
    const ASpeakerArrangement* input = !inputs.empty() && inputs.front() ? inputs.front() : &empty;
    const ASpeakerArrangement* output = !outputs.empty() && outputs.front() ? outputs.front() : &empty;
    return configureArrangements(*input, *output);
}

bool ZykOperator::configureArrangements(const ASpeakerArrangement& input,
                                        const ASpeakerArrangement& output)
{
    (void)input;
    (void)output;
    return false;
}

const ASpeakerArrangement* ZykOperator::getInputArrangement(int32_t pin) const
{
    const ZykConnectionArrangement* p = getInputPin(pin);
    return p ? &p->getArrangement() : nullptr;
}

const ASpeakerArrangement* ZykOperator::getOutputArrangement(int32_t pin) const
{
    const ZykConnectionArrangement* p = getOutputPin(pin);
    return p ? &p->getArrangement() : nullptr;
}

float* ZykOperator::getOutputBuffer(int32_t pin, int32_t speaker)
{
    const ZykConnectionArrangement* p = getOutputPin(pin);
    if (!p || !m_outputs[static_cast<size_t>(pin)])
        return silentBuffer();
    const int32_t index = p->indexOf(speaker);
    if (index < 0)
        return silentBuffer();
    float* buffer = m_outputs[static_cast<size_t>(pin)][index];
    return buffer ? buffer : silentBuffer();
}

void ZykOperator::setTimeOffset(double samples)
{
    m_timeOffset = m_sampleRate > 0.0 ? samples / m_sampleRate : 0.0;
    for (ZykProcessNode* child : m_children)
        if (ZykOperator* op = asOperator(child))
            op->setTimeOffset(samples);
}

void ZykOperator::setUseRootOffset(bool flag)
{
    m_useRootOffset = flag;
    for (ZykProcessNode* child : m_children)
        if (ZykOperator* op = asOperator(child))
            op->setUseRootOffset(flag);
}

bool ZykOperator::childrenReady()
{
    for (ZykProcessNode* child : m_children) {
        ZykOperator* op = asOperator(child);
        if (op && !op->childrenReady())
            return false;
    }
    return true;
}

void ZykOperator::setInputArrangement(int32_t pin, const ASpeakerArrangement& arrangement)
{
    if (pin < 0 || pin >= getInputPinCount())
        return;
    clearInputPin(pin);
    m_inputPins[static_cast<size_t>(pin)]->setArrangement(arrangement);
    const int32_t channels = m_inputPins[static_cast<size_t>(pin)]->getSpeakerCount();
    sizeFlags(m_inputChannelLive[static_cast<size_t>(pin)], channels);
    if (pin == 0)
        m_mainInputChannels = channels;
}

void ZykOperator::setOutputArrangement(int32_t pin, const ASpeakerArrangement& arrangement)
{
    if (pin < 0 || pin >= getOutputPinCount())
        return;
    clearOutputPin(pin);
    m_outputPins[static_cast<size_t>(pin)]->setArrangement(arrangement);
    const int32_t channels = m_outputPins[static_cast<size_t>(pin)]->getSpeakerCount();
    sizeFlags(m_outputChannelWanted[static_cast<size_t>(pin)], channels);
    if (pin == 0)
        m_mainOutputChannels = channels;
}

void ZykOperator::setInputPinCount(int32_t count)
{
    for (int32_t pin = 0; pin < getInputPinCount(); ++pin)
        clearInputPin(pin);
    count = std::max(count, 0);
    m_inputPins.clear();
    for (int32_t i = 0; i < count; ++i)
        m_inputPins.push_back(std::make_unique<ZykConnectionArrangement>());
    m_inputChannelLive.assign(static_cast<size_t>(count), std::vector<uint8_t>(4, 0));
    m_inputs.assign(static_cast<size_t>(count), nullptr);
    resizeTables(m_inputSets, count);
}

void ZykOperator::setOutputPinCount(int32_t count)
{
    for (int32_t pin = 0; pin < getOutputPinCount(); ++pin)
        clearOutputPin(pin);
    count = std::max(count, 0);
    m_outputPins.clear();
    for (int32_t i = 0; i < count; ++i)
        m_outputPins.push_back(std::make_unique<ZykConnectionArrangement>());
    m_outputChannelWanted.assign(static_cast<size_t>(count), std::vector<uint8_t>(4, 0));
    m_outputs.assign(static_cast<size_t>(count), nullptr);
    resizeTables(m_outputSets, count);
}

void ZykOperator::clearInputPin(int32_t index)
{
    if (index < 0 || index >= getInputPinCount())
        return;
    disconnectInputPin(index);
    freePinEntries(m_inputSets, index);
    m_inputs[static_cast<size_t>(index)] = nullptr;
    m_inputPins[static_cast<size_t>(index)]->clear();
    m_inputChannelLive[static_cast<size_t>(index)].assign(4, 0);
    if (index == 0)
        m_mainInputChannels = 0;
}

void ZykOperator::clearOutputPin(int32_t index)
{
    if (index < 0 || index >= getOutputPinCount())
        return;
    disconnectOutputPin(index);
    freePinEntries(m_outputSets, index);
    m_outputs[static_cast<size_t>(index)] = nullptr;
    m_outputPins[static_cast<size_t>(index)]->clear();
    m_outputChannelWanted[static_cast<size_t>(index)].assign(4, 0);
    if (index == 0)
        m_mainOutputChannels = 0;
}

ZykConnectionArrangement* ZykOperator::getInputPin(int32_t pin) const
{
    return pin >= 0 && pin < getInputPinCount() ? m_inputPins[static_cast<size_t>(pin)].get() : nullptr;
}

ZykConnectionArrangement* ZykOperator::getOutputPin(int32_t pin) const
{
    return pin >= 0 && pin < getOutputPinCount() ? m_outputPins[static_cast<size_t>(pin)].get() : nullptr;
}

int32_t ZykOperator::inputChannelCount(int32_t pin) const
{
    const ZykConnectionArrangement* p = getInputPin(pin);
    return p ? p->getSpeakerCount() : 0;
}

int32_t ZykOperator::outputChannelCount(int32_t pin) const
{
    const ZykConnectionArrangement* p = getOutputPin(pin);
    return p ? p->getSpeakerCount() : 0;
}

ZykSpeakerConnection* ZykOperator::inputConnection(int32_t pin, int32_t speaker)
{
    ZykConnectionArrangement* p = getInputPin(pin);
    return p ? p->connectionFor(speaker) : nullptr;
}

ZykSpeakerConnection* ZykOperator::outputConnection(int32_t pin, int32_t speaker)
{
    ZykConnectionArrangement* p = getOutputPin(pin);
    return p ? p->connectionFor(speaker) : nullptr;
}

bool ZykOperator::connectInput(ZykOperator* source, int32_t sourcePin, int32_t sourceSpeaker,
                               int32_t pin, int32_t speaker)
{
    ZykSpeakerConnection* c = inputConnection(pin, speaker);
    if (!c || !source || !source->outputConnection(sourcePin, sourceSpeaker))
        return false;
    if (c->getPeer() == source && c->getPeerPin() == sourcePin &&
        sameSpeakerType(c->getPeerSpeaker(), sourceSpeaker))
        return true;
    disconnectInput(pin, speaker);
    c->set(source, sourcePin, sourceSpeaker);
    return source->connectOutput(this, pin, speaker, sourcePin, sourceSpeaker);
}

bool ZykOperator::connectOutput(ZykOperator* destination, int32_t destinationPin,
                                int32_t destinationSpeaker, int32_t pin, int32_t speaker)
{
    ZykSpeakerConnection* c = outputConnection(pin, speaker);
    if (!c || !destination || !destination->inputConnection(destinationPin, destinationSpeaker))
        return false;
    if (c->getPeer() == destination && c->getPeerPin() == destinationPin &&
        sameSpeakerType(c->getPeerSpeaker(), destinationSpeaker))
        return true;
    disconnectOutput(pin, speaker);
    c->set(destination, destinationPin, destinationSpeaker);
    return destination->connectInput(this, pin, speaker, destinationPin, destinationSpeaker);
}

void ZykOperator::disconnectInput(int32_t pin, int32_t speaker)
{
    ZykSpeakerConnection* c = inputConnection(pin, speaker);
    if (!c || !c->isConnected())
        return;
    const ZykSpeakerConnection old = *c;
    c->reset();
    // The peer's end is dropped only while it still names this end: a peer rewired meanwhile keeps
    // its new wire.
    ZykSpeakerConnection* far = old.getPeer()->outputConnection(old.getPeerPin(), old.getPeerSpeaker());
    const int32_t ownType = getInputPin(pin)->speakerTypeAt(getInputPin(pin)->indexOf(speaker));
    if (far && far->getPeer() == this && far->getPeerPin() == pin && sameSpeakerType(far->getPeerSpeaker(), ownType))
        old.getPeer()->disconnectOutput(old.getPeerPin(), old.getPeerSpeaker());
}

void ZykOperator::disconnectOutput(int32_t pin, int32_t speaker)
{
    ZykSpeakerConnection* c = outputConnection(pin, speaker);
    if (!c || !c->isConnected())
        return;
    const ZykSpeakerConnection old = *c;
    c->reset();
    ZykSpeakerConnection* far = old.getPeer()->inputConnection(old.getPeerPin(), old.getPeerSpeaker());
    const int32_t ownType = getOutputPin(pin)->speakerTypeAt(getOutputPin(pin)->indexOf(speaker));
    if (far && far->getPeer() == this && far->getPeerPin() == pin && sameSpeakerType(far->getPeerSpeaker(), ownType))
        old.getPeer()->disconnectInput(old.getPeerPin(), old.getPeerSpeaker());
}

void ZykOperator::disconnectInputPin(int32_t pin)
{
    ZykConnectionArrangement* p = getInputPin(pin);
    if (!p)
        return;
    for (int32_t j = 0; j < p->getSpeakerCount(); ++j)
        disconnectInput(pin, p->speakerTypeAt(j));
}

void ZykOperator::disconnectOutputPin(int32_t pin)
{
    ZykConnectionArrangement* p = getOutputPin(pin);
    if (!p)
        return;
    for (int32_t j = 0; j < p->getSpeakerCount(); ++j)
        disconnectOutput(pin, p->speakerTypeAt(j));
}

bool ZykOperator::isInputLive(int32_t pin, int32_t speaker)
{
    ZykSpeakerConnection* c = inputConnection(pin, speaker);
    return c && c->isConnected() && c->getPeer()->isOutputLive(c->getPeerPin(), c->getPeerSpeaker());
}

bool ZykOperator::isOutputWanted(int32_t pin, int32_t speaker)
{
    ZykSpeakerConnection* c = outputConnection(pin, speaker);
    return c && c->isConnected() && c->getPeer()->isInputWanted(c->getPeerPin(), c->getPeerSpeaker());
}

int32_t ZykOperator::addInputSpeaker(int32_t pin)
{
    ZykConnectionArrangement* p = getInputPin(pin);
    if (!p)
        return ZykSpeakerConnection::kNoSpeaker;
    ASpeakerArrangement enlarged(p->getArrangement());
    const int32_t added = ZykSpeakerLists::nextFreeSpeakerType(enlarged);
    enlarged.appendSpeaker(added);
    std::vector<ZykSpeakerConnection> saved;
    for (int32_t j = 0; j < p->getSpeakerCount(); ++j)
        saved.push_back(*p->connectionAt(j));
    setInputArrangement(pin, enlarged);
    for (size_t k = 0; k < saved.size(); ++k)
        if (saved[k].isConnected())
            connectInput(saved[k].getPeer(), saved[k].getPeerPin(), saved[k].getPeerSpeaker(), pin,
                         p->speakerTypeAt(static_cast<int32_t>(k)));
    return added;
}

int32_t ZykOperator::addOutputSpeaker(int32_t pin)
{
    ZykConnectionArrangement* p = getOutputPin(pin);
    if (!p)
        return ZykSpeakerConnection::kNoSpeaker;
    ASpeakerArrangement enlarged(p->getArrangement());
    const int32_t added = ZykSpeakerLists::nextFreeSpeakerType(enlarged);
    enlarged.appendSpeaker(added);
    std::vector<ZykSpeakerConnection> saved;
    for (int32_t j = 0; j < p->getSpeakerCount(); ++j)
        saved.push_back(*p->connectionAt(j));
    setOutputArrangement(pin, enlarged);
    for (size_t k = 0; k < saved.size(); ++k)
        if (saved[k].isConnected())
            connectOutput(saved[k].getPeer(), saved[k].getPeerPin(), saved[k].getPeerSpeaker(), pin,
                          p->speakerTypeAt(static_cast<int32_t>(k)));
    return added;
}

ZykProcessUnit* ZykOperator::getProcessUnit() const
{
    ZykProcessNode* node = m_parent;
    while (node) {
        if (node->isA(ZykProcessUnit::kClassName))
            return static_cast<ZykProcessUnit*>(node);
        if (!node->isA(ZykOperator::kClassName))
            return nullptr;
        node = node->getParent();
    }
    return nullptr;
}

bool ZykOperator::readObject(FObjectArchiveBase& archive)
{
    PDeviceNode dropped;
    const bool read = dropped.readObject(archive);
    return read && archive.getError() == FObjectArchiveBase::kNoError;
}
