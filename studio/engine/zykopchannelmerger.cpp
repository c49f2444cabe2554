#include "studio/engine/zykopchannelmerger.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykaudioclick.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"
#include "studio/kernels/optchannelsplitter.h"

CM_REGISTER_CLASS(ZykOpChannelMerger, 1)

ZykOpChannelMerger::ZykOpChannelMerger(const char* name) : ZykOperator(name)
{
    setInputPinCount(2);
    m_mergerBus = std::make_unique<ZykOpBus>("merger bus", ZykOpBus::kDefault);
    addChild(m_mergerBus.get());
}

ZykOpChannelMerger::ZykOpChannelMerger(const ZykOpChannelMerger& other)
    : ZykOperator(other, CopyConfiguration{}), m_lastMergeGain(other.m_lastMergeGain)
{
    m_mergeGain.store(other.m_mergeGain.load());
    m_clickGainLeft.store(other.m_clickGainLeft.load());
    m_clickGainRight.store(other.m_clickGainRight.load());
    m_clickEnabled.store(other.m_clickEnabled.load());
    const ZykOpBus& bus = *other.m_mergerBus;
    m_mergerBus = std::make_unique<ZykOpBus>(bus.getName(), bus.getBusType());
    m_mergerBus->configureArrangements(*bus.getInputArrangement(0), *bus.getOutputArrangement(0));
    addChild(m_mergerBus.get());
    for (int32_t type : m_mergerBus->getOutputArrangement(0)->types())
        connectInput(m_mergerBus.get(), 0, type, 1, type);
}

ZykOpChannelMerger::~ZykOpChannelMerger()
{
    if (m_mergerBus)
        removeChild(m_mergerBus.get());
}

ZykProcessNode* ZykOpChannelMerger::getInnerNode(int32_t key)
{
    (void)key;
    return m_mergerBus.get();
}

bool ZykOpChannelMerger::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    if (both.isSameAs(*getInputArrangement(0)))
        return true;
    setInputArrangement(0, both);
    setInputArrangement(1, both);
    setOutputArrangement(0, both);
    m_mergerBus->configureArrangements(both, both);
    for (int32_t type : m_mergerBus->getOutputArrangement(0)->types())
        connectInput(m_mergerBus.get(), 0, type, 1, type);
    return true;
}

bool ZykOpChannelMerger::prepare(ABufferPool* pool)
{
    m_mergerBus->prepare(pool);
    if (ZykAudioClick* click = ZykAudioClick::getInstance())
        click->setSampleRate(m_sampleRate);
    return ZykOperator::prepare(pool);
}

bool ZykOpChannelMerger::process()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(m_mainInputChannels, m_mainOutputChannels);
    for (int32_t i = 0; i < channels; ++i) {
        float* in = inputBuffer(0, i);
        float* out = outputBuffer(0, i);
        if (!outputWanted(0, i) || in == out)
            continue;
        if (inputLive(0, i))
            dsp.copyWithGain(m_blockSize, in, out, 1.0f);
        else
            dsp.fill(m_blockSize, out, 0.0f);
    }
    const float gain = m_mergeGain.load(std::memory_order_acquire);
    if (m_mergerBus->process()) {
        const OptChannelSplitter& ramp = OptChannelSplitter::instance();
        const float step = m_sliceSize > 0 ? (gain - m_lastMergeGain) / float(m_sliceSize) : 0.0f;
        const int32_t merged = std::min(channels, inputChannelCount(1));
        for (int32_t i = 0; i < merged; ++i) {
            if (!outputWanted(0, i) || !inputLive(1, i))
                continue;
            float* sum = inputBuffer(1, i);
            ramp.rampCopy(m_blockSize, m_sliceSize, sum, sum, m_lastMergeGain, step);
            dsp.mixWithGain(m_blockSize, sum, outputBuffer(0, i), 1.0f);
        }
    }
    m_lastMergeGain = gain;
    if (m_clickEnabled.load(std::memory_order_acquire) && m_mainOutputChannels > 0) {
        if (ZykAudioClick* click = ZykAudioClick::getInstance())
            click->renderFor(*this, outputBuffer(0, 0), m_mainOutputChannels > 1 ? outputBuffer(0, 1) : nullptr,
                             m_clickGainLeft.load(std::memory_order_acquire),
                             m_clickGainRight.load(std::memory_order_acquire));
    }
    return true;
}
