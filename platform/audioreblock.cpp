#include "platform/audioreblock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace platform::audio {

bool BlockRings::reset(std::vector<float*> inputPorts, std::vector<float*> outputPorts, int32_t blockSize,
                       int32_t period)
{
    m_in.clear();
    m_out.clear();
    m_block = m_period = m_capacity = m_inCount = m_outCount = m_addedLatency = 0;
    if (blockSize < 1 || period < 1)
        return false;
    m_inputPorts = std::move(inputPorts);
    m_outputPorts = std::move(outputPorts);
    m_block = blockSize;
    m_period = period;
    m_capacity = 2 * blockSize + period;
    for (size_t i = 0; i < m_inputPorts.size(); ++i)
        m_in.push_back(std::make_unique<float[]>(static_cast<size_t>(m_capacity)));
    for (size_t i = 0; i < m_outputPorts.size(); ++i)
        m_out.push_back(std::make_unique<float[]>(static_cast<size_t>(m_capacity)));
    // The input stops short of a block by at most blockSize - gcd frames; that much output must
    // already wait.
    m_addedLatency = blockSize - std::gcd(blockSize, period);
    m_outCount = m_addedLatency;
    return true;
}

bool BlockRings::carry(const float* input, float* output, int32_t frames, RunBlock run, void* context)
{
    const size_t inputs = m_in.size();
    const size_t outputs = m_out.size();
    if (frames <= 0 || frames > m_period) {
        if (output && frames > 0)
            std::fill(output, output + size_t(frames) * outputs, 0.0f);
        return false;
    }
    for (size_t c = 0; c < inputs; ++c)
        std::memcpy(m_in[c].get() + m_inCount, input + size_t(frames) * c, sizeof(float) * size_t(frames));
    m_inCount += frames;
    const size_t block = static_cast<size_t>(m_block);
    while (m_inCount >= m_block) {
        for (size_t c = 0; c < inputs; ++c) {
            float* ring = m_in[c].get();
            std::memcpy(m_inputPorts[c], ring, sizeof(float) * block);
            std::memmove(ring, ring + block, sizeof(float) * size_t(m_inCount - m_block));
        }
        m_inCount -= m_block;
        run(context);
        for (size_t c = 0; c < outputs; ++c)
            std::memcpy(m_out[c].get() + m_outCount, m_outputPorts[c], sizeof(float) * block);
        m_outCount += m_block;
    }
    const int32_t take = std::min(frames, m_outCount);
    for (size_t c = 0; c < outputs; ++c) {
        float* ring = m_out[c].get();
        float* to = output + size_t(frames) * c;
        std::memcpy(to, ring, sizeof(float) * size_t(take));
        std::fill(to + take, to + frames, 0.0f);
        std::memmove(ring, ring + take, sizeof(float) * size_t(m_outCount - take));
    }
    m_outCount -= take;
    return true;
}

int64_t framesLostInXrun(int64_t gapNanoseconds, int32_t period, double sampleRate)
{
    const double expected = double(period) * 1e9 / sampleRate;
    const double lost = (double(gapNanoseconds) - expected) * sampleRate / 1e9;
    if (!std::isfinite(lost) || lost < 1.0)
        return std::max(period, 1);
    return std::llround(std::min(lost, 1e15));
}

} // namespace platform::audio
