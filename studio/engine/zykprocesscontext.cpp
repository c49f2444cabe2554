#include "studio/engine/zykprocesscontext.h"

#include <algorithm>
#include <cmath>

void ZykProcessContext::advance(double seconds)
{
    if (!(state & kPlaying) || seconds == 0.0)
        return;
    musicalPosition += seconds * tempo / 60.0;
    const double bar = double(numerator) * 4.0 / double(denominator > 0 ? denominator : 4);
    if (musicalPosition < barStart)
        barStart -= bar;
    else if (musicalPosition > barStart + bar)
        barStart += bar;
    projectTime += static_cast<int64_t>(seconds * sampleRate);
}

bool ZykCycleMaps::publish(const std::vector<Slice>& slices)
{
    if (m_mapping.load(std::memory_order_acquire))
        return false;
    const int32_t next = (m_current.load(std::memory_order_acquire) + 1) % kMaps;
    m_maps[next] = slices;
    m_current.store(next, std::memory_order_release);
    return true;
}

double ZykCycleMaps::mapToProject(double seconds)
{
    m_mapping.store(true, std::memory_order_release);
    double result = seconds;
    const int32_t current = m_current.load(std::memory_order_acquire);
    if (current >= 0)
        for (const Slice& slice : m_maps[current])
            if (slice.start + slice.offset <= seconds && seconds <= slice.end + slice.offset) {
                result = seconds - slice.offset;
                break;
            }
    m_mapping.store(false, std::memory_order_release);
    return result;
}

int32_t ZykProcessContext::samplesToClock(Orvantide::ITempoTrack& tempo, double ticks, double sampleRate,
                                          int64_t projectTime)
{
    if (!std::isfinite(ticks) || !std::isfinite(sampleRate))
        return 0;
    const double clock = std::floor(ticks / 20.0) * 20.0;
    const double frames = tempo.ticksToSeconds(clock) * sampleRate - double(projectTime);
    if (!std::isfinite(frames) || frames > 0.0 || frames < -2147483647.0)
        return 0;
    return static_cast<int32_t>(frames);
}

void ZykContextProvider::publish(const ZykContextInputs& inputs)
{
    const int32_t current = m_current.load();
    int32_t slot = 0;
    while (slot == current || slot == m_reading.load())
        ++slot;
    m_slots[slot] = inputs;
    m_current.store(slot);
}

bool ZykContextProvider::updateContext(int64_t projectTime, int64_t systemTime, bool engineTimeValid)
{
    int32_t slot;
    do {
        slot = m_current.load();
        m_reading.store(slot);
    } while (slot != m_current.load());
    struct Release {
        std::atomic<int32_t>& reading;
        ~Release() { reading.store(-1); }
    } release{m_reading};
    if (slot < 0 || !m_slots[slot].tempo)
        return false;
    const ZykContextInputs& in = m_slots[slot];
    ZykProcessContext& c = m_context;
    c.state = ZykProcessContext::kSystemTimeValid;
    if (in.playing || engineTimeValid)
        c.state |= ZykProcessContext::kPlaying;
    if (in.cycleActive)
        c.state |= ZykProcessContext::kCycleActive;
    if (in.recording)
        c.state |= ZykProcessContext::kRecording;
    c.sampleRate = in.sampleRate;
    c.systemTime = systemTime;
    c.projectTime = projectTime;
    const double seconds = in.sampleRate > 0.0 ? double(projectTime) / in.sampleRate : 0.0;
    const double ticks = in.tempo->secondsToTicks(seconds);
    c.musicalPosition = ticks / 480.0;
    c.tempo = in.tempo->getTempoAtTicks(ticks);
    c.cycleStart = in.tempo->secondsToTicks(in.cycleStartSeconds) / 480.0;
    c.cycleEnd = in.tempo->secondsToTicks(in.cycleEndSeconds) / 480.0;
    c.state |= 0x1600;
    Orvantide::BarPosition bar;
    if (in.signature && in.signature->getBarPosition(ticks, &bar)) {
        c.barStart = double(bar.barStart) / 480.0;
        c.numerator = bar.numerator;
        c.denominator = bar.denominator;
        c.state |= 0x2800;
    }
    c.framesPerSecond = static_cast<uint32_t>(std::max(0.0, in.framesPerSecond + 0.5));
    c.frameRateFlags = (in.dropFrame ? 2u : 0u) | (in.pullDown ? 1u : 0u);
    const double offset = in.timeCodeOffsetFrames * 80.0 + 0.0001;
    c.timeCodeOffset = std::isfinite(offset) && std::fabs(offset) < 2.1e9 ? static_cast<int32_t>(offset) : 0;
    c.state |= ZykProcessContext::kTimeCodeValid;
    c.samplesToNextClock = ZykProcessContext::samplesToClock(*in.tempo, ticks, in.sampleRate, projectTime);
    c.state |= ZykProcessContext::kClockValid;
    return true;
}
