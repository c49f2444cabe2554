#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Carries a device's period over to blocks of one fixed size: input frames wait in a ring per
// channel until a whole block is there, the block's output waits in another until the device takes
// it. Just enough silence is put ahead of the output that every period finds its frames: the
// output lags the input by blockSize - gcd(blockSize, period) frames, none when they are equal.
//
// Threads: reset on the user-interface thread with no stream running; carry on the stream's
// thread, where it neither allocates nor locks.
namespace platform::audio {

class BlockRings {
public:
    using RunBlock = void (*)(void* context);

    // The port buffers (blockSize frames each) that a block reads and writes. False, leaving
    // nothing usable, for a block or period below 1.
    bool reset(std::vector<float*> inputPorts, std::vector<float*> outputPorts, int32_t blockSize, int32_t period);
    int32_t addedLatency() const { return m_addedLatency; }

    // One device period of non-interleaved frames (input may be null without inputs, output null
    // without outputs): runs the block for every whole block collected. A period longer than the
    // one it was made for goes out silent and leaves the rings as they were: false.
    bool carry(const float* input, float* output, int32_t frames, RunBlock run, void* context);

private:
    std::vector<float*> m_inputPorts;
    std::vector<float*> m_outputPorts;
    std::vector<std::unique_ptr<float[]>> m_in;
    std::vector<std::unique_ptr<float[]>> m_out;
    int32_t m_block = 0;
    int32_t m_period = 0;
    int32_t m_capacity = 0;
    int32_t m_inCount = 0;
    int32_t m_outCount = 0;
    int32_t m_addedLatency = 0;
};

// The frames an xrun lost, from the time between two periods on the monotonic clock; at least
// one period when the clock shows no gap (the system said that frames were lost).
int64_t framesLostInXrun(int64_t gapNanoseconds, int32_t period, double sampleRate);

} // namespace platform::audio
