#include "project/audio/audiostreamplayer.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "platform/thread.h"

CM_REGISTER_ABSTRACT_CLASS(AudioStreamPlayer, 0)

namespace {
AudioStreamPlayer::Hooks s_streamPlayerHooks;
} // namespace

void AudioStreamPlayer::setHooks(const Hooks& hooks)
{
    s_streamPlayerHooks = hooks;
}

const AudioStreamPlayer::Hooks& AudioStreamPlayer::hooks()
{
    return s_streamPlayerHooks;
}

AudioStreamPlayer::AudioStreamPlayer(int32_t channels)
    : AudioAccessStream(this), m_channels(std::max<int32_t>(channels, 1))
{
}

AudioStreamPlayer::AudioStreamPlayer(const AudioStreamPlayer& other)
    : AudioStream(other),
      AudioAccessStream(this),
      m_channels(other.m_channels),
      m_written(other.m_written.load()),
      m_played(other.m_played.load()),
      m_stopped(other.m_stopped.load())
{
}

void AudioStreamPlayer::sleepFor(int32_t milliseconds)
{
    if (s_streamPlayerHooks.sleep)
        s_streamPlayerHooks.sleep(milliseconds);
    else
        platform::sleepMilliseconds(milliseconds);
}

int64_t AudioStreamPlayer::nowMilliseconds()
{
    const platform::Clock& clock = s_streamPlayerHooks.clock ? *s_streamPlayerHooks.clock : platform::systemClock();
    return clock.nanoseconds() / 1000000;
}

void AudioStreamPlayer::waitUntilPlayed(bool sleepOnly)
{
    const int64_t begin = nowMilliseconds();
    m_draining.store(true, std::memory_order_release);
    while (getWritten() + getLatency() > getPosition() && nowMilliseconds() - begin < kPlayedTimeoutMilliseconds) {
        if (!sleepOnly && s_streamPlayerHooks.serviceStep)
            s_streamPlayerHooks.serviceStep();
        else
            sleepFor(kWaitMilliseconds);
    }
    m_draining.store(false, std::memory_order_release);
}

int64_t AudioStreamPlayer::getPlayedPosition()
{
    return std::max<int64_t>(getPosition() - getLatency(), 0);
}
