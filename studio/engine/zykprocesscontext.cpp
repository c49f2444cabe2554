#include "studio/engine/zykprocesscontext.h"

void ZykProcessContext::advance(double seconds)
{
    if (!(state & kPlaying) || seconds == 0.0)
        return;
    musicalPosition += seconds * tempo / 60.0;
    if (musicalPosition < barStart)
        barStart -= numerator;
    else if (musicalPosition > barStart + numerator)
        barStart += numerator;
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
