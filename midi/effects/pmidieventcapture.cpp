#include "midi/effects/pmidieventcapture.h"

#include <cstddef>

#include "midi/events/pmidievent.h"

namespace {
PMidiEventCapture* s_global = nullptr;
}

PMidiEventCapture::~PMidiEventCapture()
{
    if (s_global == this)
        s_global = nullptr;
}

PMidiEventCapture* PMidiEventCapture::getGlobal()
{
    return s_global;
}

PMidiEventCapture* PMidiEventCapture::setGlobal(PMidiEventCapture* capture)
{
    PMidiEventCapture* before = s_global;
    s_global = capture;
    return before;
}

bool PMidiEventCapture::capture(const PMidiEvent& event)
{
    return s_global && s_global->take(event);
}

bool PMidiEventCapture::take(const PMidiEvent& event)
{
    if (!m_active)
        return false;
    m_events.push_back(event.cloneEvent());
    return true;
}

const PMidiEvent* PMidiEventCapture::getCaptured(int32_t index) const
{
    if (index < 0 || index >= countCaptured())
        return nullptr;
    return m_events[static_cast<size_t>(index)].get();
}

void PMidiEventCapture::clear()
{
    m_events.clear();
}
