#include "studio/engine/zykopsplitter.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpSplitter, 1)

ZykOpSplitter::ZykOpSplitter(const char* name) : ZykOperator(name)
{
    ASpeakerArrangement one(-1);
    one.setGeneric(1);
    ASpeakerArrangement two(-1);
    two.setGeneric(2);
    setInputArrangement(0, one);
    setOutputArrangement(0, two);
}

bool ZykOpSplitter::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    (void)input;
    setOutputArrangement(0, output);
    return true;
}

bool ZykOpSplitter::isInputWanted(int32_t pin, int32_t speaker)
{
    (void)pin;
    (void)speaker;
    const ZykConnectionArrangement* out = getOutputPin(0);
    for (int32_t j = 0; j < out->getSpeakerCount(); ++j)
        if (isOutputWanted(0, out->speakerTypeAt(j)))
            return true;
    return false;
}

bool ZykOpSplitter::isOutputLive(int32_t pin, int32_t speaker)
{
    (void)speaker;
    const uint8_t* live = inputLiveFlags(pin);
    return live && inputChannelCount(pin) > 0 && live[0] != 0;
}

bool ZykOpSplitter::process()
{
    const int32_t outputs = m_mainOutputChannels;
    if (m_mainInputChannels < 1 || outputs < 1)
        return true;
    bool anyWanted = false;
    for (int32_t j = 0; j < outputs && !anyWanted; ++j)
        anyWanted = outputWanted(0, j);
    if (!anyWanted)
        return true;
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    float* in = inputBuffer(0, 0);
    if (inputLive(0, 0)) {
        float** table = outputTable(0);
        const int32_t first = table[0] == in ? 1 : 0;
        dsp.splitCopy(m_blockSize, in, table + first, outputs - first, 1.0f);
    } else {
        for (int32_t j = 0; j < outputs; ++j)
            if (outputWanted(0, j))
                dsp.fill(m_blockSize, outputBuffer(0, j), 0.0f);
    }
    return true;
}
