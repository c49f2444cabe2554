#include "studio/engine/zykopmerger.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpMerger, 1)

ZykOpMerger::ZykOpMerger(const char* name) : ZykOperator(name)
{
    ASpeakerArrangement two(-1);
    two.setGeneric(2);
    ASpeakerArrangement one(-1);
    one.setGeneric(1);
    setInputArrangement(0, two);
    setOutputArrangement(0, one);
}

bool ZykOpMerger::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    (void)output;
    setInputArrangement(0, input);
    return true;
}

bool ZykOpMerger::isInputWanted(int32_t pin, int32_t speaker)
{
    (void)pin;
    (void)speaker;
    const ZykConnectionArrangement* out = getOutputPin(0);
    return out->getSpeakerCount() > 0 && isOutputWanted(0, out->speakerTypeAt(0));
}

bool ZykOpMerger::isOutputLive(int32_t pin, int32_t speaker)
{
    (void)pin;
    (void)speaker;
    const ZykConnectionArrangement* in = getInputPin(0);
    for (int32_t j = 0; j < in->getSpeakerCount(); ++j)
        if (isInputLive(0, in->speakerTypeAt(j)))
            return true;
    return false;
}

bool ZykOpMerger::process()
{
    if (m_mainOutputChannels < 1 || !outputWanted(0, 0))
        return true;
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    bool anyLive = false;
    for (int32_t j = 0; j < m_mainInputChannels && !anyLive; ++j)
        anyLive = inputLive(0, j);
    if (anyLive)
        dsp.mixDown(m_blockSize, inputTable(0), outputBuffer(0, 0), m_mainInputChannels, 1.0f);
    else
        dsp.fill(m_blockSize, outputBuffer(0, 0), 0.0f);
    return true;
}
