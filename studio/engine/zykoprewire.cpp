#include "studio/engine/zykoprewire.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykprocesstimer.h"

CM_REGISTER_CLASS(ZykOpRewire, 1)

ZykOpRewire::ZykOpRewire(const char* name, IZykRewireDevice* device) : ZykOperator(name), m_device(device) {}

ZykOpRewire::ZykOpRewire(const ZykOpRewire& other)
    : ZykOperator(other, CopyConfiguration{}), m_device(other.m_device)
{
}

void ZykOpRewire::setBlockSize(int32_t blockSize, int32_t sliceSize)
{
    if (blockSize == m_blockSize && sliceSize == m_sliceSize)
        return;
    ZykOperator::setBlockSize(blockSize, sliceSize);
    if (m_device)
        m_device->resizeBuffers(blockSize);
}

void ZykOpRewire::setSampleRate(double rate)
{
    if (rate == m_sampleRate)
        return;
    ZykOperator::setSampleRate(rate);
    if (m_device)
        m_device->setRewireSampleRate(rate);
}

void ZykOpRewire::selectBufferSet(int32_t index)
{
    ZykOperator::selectBufferSet(index);
    if (m_device)
        m_device->takeBuffers(*this);
}

void ZykOpRewire::assignBufferPointers()
{
    ZykOperator::assignBufferPointers();
    if (m_device)
        m_device->takeBuffers(*this);
}

bool ZykOpRewire::prepare(ABufferPool* pool)
{
    const bool wired = ZykOperator::prepare(pool);
    if (wired && m_device) {
        m_device->takeBuffers(*this);
        m_device->updateChannelRequests(*this);
    }
    return wired;
}

bool ZykOpRewire::process()
{
    if (m_device)
        m_device->driveAudio(*this, ZykProcessTimer::getInstance().isRunning());
    return true;
}

void ZykOpRewire::configurePins()
{
    const int32_t channels = m_device ? m_device->getRewireChannelCount() : 0;
    int32_t pins = 0;
    for (int32_t c = 0; c < channels; ++pins)
        c += m_device->isPairLinked(c / 2) && c + 1 < channels ? 2 : 1;
    setOutputPinCount(pins);
    int32_t pin = 0;
    for (int32_t c = 0; c < channels; ++pin) {
        const bool pair = m_device->isPairLinked(c / 2) && c + 1 < channels;
        setOutputArrangement(pin, ASpeakerArrangement(pair ? ASpeakerArrangement::kStereo : ASpeakerArrangement::kMono));
        c += pair ? 2 : 1;
    }
}

bool ZykOpRewire::channelPosition(int32_t channel, int32_t& pin, int32_t& speaker) const
{
    int32_t first = 0;
    for (int32_t p = 0; p < getOutputPinCount(); ++p) {
        const int32_t n = outputChannelCount(p);
        if (channel < first + n) {
            pin = p;
            speaker = channel - first;
            return channel >= first;
        }
        first += n;
    }
    return false;
}
