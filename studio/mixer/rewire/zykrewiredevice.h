#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "studio/engine/zykoprewire.h"

// The mixer's ReWire device: owns the ReWire operator of one application and keeps the flat table
// of channel buffers the application renders into, which channels it is asked for and which pairs
// are stereo-linked. No ReWire library exists on Linux, so no application is ever found and opened;
// the rendering itself is the job of a subclass (renderApplication), which is what tests give.
//
// Threads: configuration on the user-interface thread while the engine is suspended; driveAudio on
// an engine thread, touching only the tables made before.
class ZYKReWireDevice : public IZykRewireDevice {
public:
    // channels: the application's channel count (0 to 256).
    ZYKReWireDevice(const char* name, int32_t channels);
    ~ZYKReWireDevice() override;
    ZYKReWireDevice(const ZYKReWireDevice&) = delete;
    ZYKReWireDevice& operator=(const ZYKReWireDevice&) = delete;

    static constexpr int32_t kMaxChannels = 256;

    void setPairLinked(int32_t pair, bool linked);
    ZykOpRewire* getOperator() const { return m_operator.get(); }

    int32_t getRewireChannelCount() override { return static_cast<int32_t>(m_buffers.size()); }
    bool isPairLinked(int32_t pair) override;
    void takeBuffers(ZykOpRewire& op) override;
    void updateChannelRequests(ZykOpRewire& op) override;
    void driveAudio(ZykOpRewire& op, bool transportRunning) override;
    void resizeBuffers(int32_t blockSize) override { m_blockSize = blockSize; }
    void setRewireSampleRate(double rate) override { m_sampleRate = rate; }

    float* channelBuffer(int32_t channel) const;
    bool isRequested(int32_t channel) const;
    double getSampleRate() const { return m_sampleRate; }
    int32_t getBlockSize() const { return m_blockSize; }

protected:
    // The application renders the requested channels of one block into the table.
    virtual void renderApplication(float* const* channels, const uint8_t* requested, int32_t channelCount,
                                   int32_t frames, int64_t position, bool transportRunning)
    {
        (void)channels; (void)requested; (void)channelCount; (void)frames; (void)position; (void)transportRunning;
    }

private:
    std::vector<float*> m_buffers;
    std::vector<uint8_t> m_requested;
    std::vector<uint8_t> m_linkedPairs;
    std::unique_ptr<ZykOpRewire> m_operator;
    double m_sampleRate = 0.0;
    int32_t m_blockSize = 0;
};
