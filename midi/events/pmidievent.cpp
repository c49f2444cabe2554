#include "midi/events/pmidievent.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PMidiEvent, 1)

namespace {
uint8_t clampTo(int32_t value, int32_t high)
{
    return static_cast<uint8_t>(std::clamp(value, 0, high));
}
} // namespace

PMidiEvent::PMidiEvent(int32_t status, int32_t channel, int32_t data1, int32_t data2)
{
    setStatus(status);
    setChannel(channel);
    setNote(data1);
    setData2(data2);
}

void PMidiEvent::setStatus(int32_t status)
{
    m_status = static_cast<uint8_t>(status & 0xF0);
}

void PMidiEvent::setChannel(int32_t channel)
{
    m_channel = clampTo(channel, 15);
}

void PMidiEvent::setNote(int32_t note)
{
    m_data1 = clampTo(note, 127);
}

void PMidiEvent::setData2(int32_t value)
{
    m_data2 = clampTo(value, 127);
}

bool PMidiEvent::isEqual(const CmObject* other) const
{
    const auto* event = castTo<PMidiEvent>(const_cast<CmObject*>(other));
    return event && event->m_status == m_status && event->m_channel == m_channel &&
           event->m_data1 == m_data1 && event->m_data2 == m_data2;
}
