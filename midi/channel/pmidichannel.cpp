#include "midi/channel/pmidichannel.h"

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/message/fmessage.h"
#include "midi/events/pmidievent.h"
#include "midi/pmididevice.h"
#include "midi/ports/pmidioutput.h"
#include "studio/devices/pparamdesc.h"

CM_REGISTER_CLASS(PMidiChannel, 1)
CM_REGISTER_PERSISTENT(PMidiChannel)

namespace pmidichannel_detail {
void makeImmediate(UIntValue& value)
{
    // The track mirrors them for the clock thread as soon as they change.
    value.setFlagBit12(true);
}
} // namespace pmidichannel_detail

PMidiChannel::PMidiChannel()
{
    pmidichannel_detail::makeImmediate(m_monitor);
    pmidichannel_detail::makeImmediate(m_recordEnable);
}

PMidiChannel::PMidiChannel(const char* name, const char* displayName, FNode* parent)
    : PChannel(name, displayName, parent)
{
    pmidichannel_detail::makeImmediate(m_monitor);
    pmidichannel_detail::makeImmediate(m_recordEnable);
}

PMidiChannel::PMidiChannel(const PMidiChannel& other)
    : PChannel(other), m_outputPort(other.m_outputPort), m_inputPort(other.m_inputPort), m_muted(other.m_muted),
      m_freezeLocked(other.m_freezeLocked), m_outputFilter(other.m_outputFilter)
{
    pmidichannel_detail::makeImmediate(m_monitor);
    pmidichannel_detail::makeImmediate(m_recordEnable);
    m_monitor.setValue(other.m_monitor.getValue());
    m_recordEnable.setValue(other.m_recordEnable.getValue());
}

PParamAnswer PMidiChannel::parameterQuery(int32_t query, int32_t tagOrIndex, const char* key)
{
    static const PParamDesc s_table[2] = {
        PParamDesc{kTagMonitor, [](PDeviceNode& n) -> UValue* { return &static_cast<PMidiChannel&>(n).m_monitor; },
                   "monitor"},
        PParamDesc{kTagRecordEnable,
                   [](PDeviceNode& n) -> UValue* { return &static_cast<PMidiChannel&>(n).m_recordEnable; },
                   "recordEnable"}};
    if (query == kQueryCount) {
        PParamAnswer answer;
        answer.number = 2;
        return answer;
    }
    return queryParameterTable(*this, query, tagOrIndex, key, s_table, 2);
}

bool PMidiChannel::applyMute(bool on)
{
    m_muted = on;
    return true;
}

bool PMidiChannel::sendEvent(PMidiEvent* event)
{
    if (!event || !m_outputPort || m_muted || (m_outputFilter && !m_outputFilter(*event)))
        return false;
    event->setSender(this);
    m_outputPort->sendEvent(event);
    return true;
}

int32_t PMidiChannel::sendEvents(const std::vector<Orvantide::IPtr<PMidiEvent>>& events)
{
    int32_t sent = 0;
    for (const auto& event : events)
        sent += sendEvent(event.get()) ? 1 : 0;
    return sent;
}

void PMidiChannel::stop()
{
    if (auto* output = castTo<PMidiOutput>(m_outputPort))
        (void)output->dropEventsFrom(this);
}

int32_t PMidiChannel::notify(FMessage& message)
{
    if (message.hasName("Reset MIDI") && m_outputPort)
        return handleResetMidi(message, *m_outputPort) ? 1 : 0;
    return PChannel::notify(message);
}
