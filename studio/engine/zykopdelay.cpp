#include "studio/engine/zykopdelay.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/fallocator.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpDelay, 1)

ZykOpDelay::ZykOpDelay(const char* name, const ASpeakerArrangement& arrangement, int32_t delay,
                       int32_t blockSize)
    : ZykOperator(name)
{
    m_delay = delay < 0 ? 0 : delay;
    m_blockSize = blockSize;
    configureArrangements(arrangement, arrangement);
}

ZykOpDelay::~ZykOpDelay()
{
    freeLines();
}

bool ZykOpDelay::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    if (ZykSpeakerLists::sameOrder(both, *getInputArrangement(0)) && !m_lines.empty())
        return true;
    freeLines();
    setInputArrangement(0, both);
    setOutputArrangement(0, both);
    reallocateLines();
    return true;
}

void ZykOpDelay::setBlockSize(int32_t blockSize, int32_t sliceSize)
{
    const bool changed = blockSize != m_blockSize;
    ZykOperator::setBlockSize(blockSize, sliceSize);
    if (changed)
        reallocateLines();
}

void ZykOpDelay::stop()
{
    ZykOperator::stop();
    for (float* line : m_lines)
        if (line)
            std::memset(line, 0, static_cast<size_t>(m_lineLength) * sizeof(float));
}

bool ZykOpDelay::setDelay(int32_t samples)
{
    if (samples < 0)
        samples = 0;
    if (samples == m_delay)
        return true;
    m_delay = samples;
    reallocateLines();
    return true;
}

int32_t ZykOpDelay::addChannel()
{
    freeLines();
    addInputSpeaker(0);
    const int32_t added = addOutputSpeaker(0);
    reallocateLines();
    return added;
}

void ZykOpDelay::setInputChannel(int32_t speaker, float* buffer, bool live)
{
    const int32_t index = getInputPin(0)->indexOf(speaker);
    if (index >= 0)
        setInputEntry(0, index, buffer, live);
}

void ZykOpDelay::setOutputChannel(int32_t speaker, float* buffer, bool wanted)
{
    const int32_t index = getOutputPin(0)->indexOf(speaker);
    if (index >= 0)
        setOutputEntry(0, index, buffer, wanted);
}

void ZykOpDelay::freeLines()
{
    for (float* line : m_lines)
        FAllocator::instance()->free(line);
    m_lines.clear();
}

void ZykOpDelay::reallocateLines()
{
    freeLines();
    const int64_t length = int64_t(m_blockSize > 0 ? m_blockSize : 0) + m_delay;
    if (length > INT32_MAX / 2) {
        // A length no ring can hold leaves the lines out: process then skips the channels.
        m_lines.assign(static_cast<size_t>(m_mainInputChannels), nullptr);
        m_lineLength = 0;
        return;
    }
    m_lineLength = static_cast<int32_t>(length);
    m_lines.assign(static_cast<size_t>(m_mainInputChannels), nullptr);
    for (float*& line : m_lines) {
        line = static_cast<float*>(FAllocator::instance()->allocate(std::max<int64_t>(length, 1) * 4));
        if (line)
            std::memset(line, 0, static_cast<size_t>(std::max<int64_t>(length, 1)) * sizeof(float));
    }
    m_writePosition = 0;
    m_readPosition = m_lineLength - m_delay;
}

bool ZykOpDelay::process()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(m_mainInputChannels, m_mainOutputChannels);
    if (m_delay > 0) {
        if (m_lineLength <= 0)
            return true;
        for (int32_t i = 0; i < channels; ++i) {
            if (!outputWanted(0, i) || i >= static_cast<int32_t>(m_lines.size()) || !m_lines[static_cast<size_t>(i)])
                continue;
            float* in = inputBuffer(0, i);
            float* out = outputBuffer(0, i);
            if (inputLive(0, i))
                dsp.ringCopy(m_blockSize, in, out, m_lines[static_cast<size_t>(i)], m_lineLength,
                             m_writePosition, m_readPosition);
            else if (in != out)
                dsp.fill(m_blockSize, out, 0.0f);
        }
        m_writePosition += m_blockSize;
        if (m_writePosition >= m_lineLength)
            m_writePosition -= m_lineLength;
        m_readPosition += m_blockSize;
        if (m_readPosition >= m_lineLength)
            m_readPosition -= m_lineLength;
        return true;
    }
    for (int32_t i = 0; i < channels; ++i) {
        float* in = inputBuffer(0, i);
        float* out = outputBuffer(0, i);
        if (in == out || !outputWanted(0, i))
            continue;
        if (inputLive(0, i))
            dsp.copyWithGain(m_blockSize, in, out, 1.0f);
        else
            dsp.fill(m_blockSize, out, 0.0f);
    }
    return true;
}
