#include "studio/pluginhost/zykaudiocomponent.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZykAudioComponent, 1)

bool ZykAudioComponent::setActive(bool active)
{
    m_latencyCached = false;
    const bool accepted = onSetActive(active);
    if (accepted)
        m_active = active;
    return accepted;
}

int32_t ZykAudioComponent::getLatencySamples()
{
    if (!m_latencyCached) {
        m_cachedLatency = sane(reportLatency());
        m_latencyCached = true;
    }
    return m_cachedLatency;
}

int32_t ZykAudioComponent::getTailSamples()
{
    return sane(reportTail());
}

int32_t ZykAudioComponent::sane(int32_t samples)
{
    // A negative figure would make delay compensation run time backwards; a huge one would ask
    // for delay lines no machine holds.
    return std::clamp(samples, 0, kMaxReportedSamples);
}
