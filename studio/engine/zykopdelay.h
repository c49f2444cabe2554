#pragma once

#include <vector>

#include "studio/engine/zykoperator.h"

// Delays every channel by a whole number of samples through one 16-byte-aligned ring per channel
// of blockSize + delay samples. Any change of delay, block size or channels restarts the lines from
// silence, and so does stop. A channel whose line could not be allocated is skipped.
// Configuration while suspended; process on an engine thread.
class ZykOpDelay : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpDelay, ZykOperator)
public:
    ZykOpDelay() = default;
    ZykOpDelay(const char* name, const ASpeakerArrangement& arrangement, int32_t delay, int32_t blockSize);
    ~ZykOpDelay() override;

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    void setBlockSize(int32_t blockSize, int32_t sliceSize) override;
    void stop() override;
    int32_t getLatency() override { return m_delay; }
    bool isInputWanted(int32_t pin, int32_t speaker) override { return isOutputWanted(pin, speaker); }
    bool isOutputLive(int32_t pin, int32_t speaker) override { return isInputLive(pin, speaker); }
    bool process() override;

    bool setDelay(int32_t samples);
    int32_t getDelay() const { return m_delay; }
    // One more speaker on both main pins, connections kept; answers the new output speaker.
    int32_t addChannel();
    // For an owner that wires the delay itself; a speaker outside the main pins is ignored.
    void setInputChannel(int32_t speaker, float* buffer, bool live);
    void setOutputChannel(int32_t speaker, float* buffer, bool wanted);

private:
    void freeLines();
    void reallocateLines();

    int32_t m_writePosition = 0;
    int32_t m_readPosition = 0;
    int32_t m_delay = 0;
    int32_t m_lineLength = 0;
    std::vector<float*> m_lines;
};
