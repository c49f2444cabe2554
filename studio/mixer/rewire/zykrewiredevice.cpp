#include "studio/mixer/rewire/zykrewiredevice.h"

#include <algorithm>

#include "studio/engine/zykprocessroot.h"

ZYKReWireDevice::ZYKReWireDevice(const char* name, int32_t channels)
    : m_buffers(static_cast<size_t>(std::clamp(channels, 0, kMaxChannels)), nullptr),
      m_requested(m_buffers.size(), 0),
      m_linkedPairs((m_buffers.size() + 1) / 2, 0),
      m_operator(std::make_unique<ZykOpRewire>(name, this))
{
}

ZYKReWireDevice::~ZYKReWireDevice() = default;

void ZYKReWireDevice::setPairLinked(int32_t pair, bool linked)
{
    if (pair >= 0 && pair < static_cast<int32_t>(m_linkedPairs.size()))
        m_linkedPairs[static_cast<size_t>(pair)] = linked ? 1 : 0;
}

bool ZYKReWireDevice::isPairLinked(int32_t pair)
{
    return pair >= 0 && pair < static_cast<int32_t>(m_linkedPairs.size()) && m_linkedPairs[static_cast<size_t>(pair)] != 0;
}

void ZYKReWireDevice::takeBuffers(ZykOpRewire& op)
{
    size_t flat = 0;
    for (int32_t pin = 0; pin < op.getOutputPinCount(); ++pin)
        for (int32_t s = 0; s < op.outputChannelCount(pin) && flat < m_buffers.size(); ++s)
            m_buffers[flat++] = op.outputTable(pin) ? op.outputBuffer(pin, s) : nullptr;
}

void ZYKReWireDevice::updateChannelRequests(ZykOpRewire& op)
{
    for (size_t j = 0; j < m_requested.size(); ++j) {
        int32_t pin = 0, speaker = 0;
        m_requested[j] = op.channelPosition(static_cast<int32_t>(j), pin, speaker) && op.outputWanted(pin, speaker) ? 1 : 0;
    }
}

void ZYKReWireDevice::driveAudio(ZykOpRewire& op, bool transportRunning)
{
    const ZykProcessRoot* root = op.getRoot();
    const int64_t position = root ? root->getBlockPosition(&op) : 0;
    renderApplication(m_buffers.data(), m_requested.data(), getRewireChannelCount(), op.getBlockSize(), position,
                      transportRunning);
}

float* ZYKReWireDevice::channelBuffer(int32_t channel) const
{
    return channel >= 0 && channel < static_cast<int32_t>(m_buffers.size()) ? m_buffers[static_cast<size_t>(channel)] : nullptr;
}

bool ZYKReWireDevice::isRequested(int32_t channel) const
{
    return channel >= 0 && channel < static_cast<int32_t>(m_requested.size()) && m_requested[static_cast<size_t>(channel)] != 0;
}
