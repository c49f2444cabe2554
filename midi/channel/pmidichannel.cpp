#include "midi/channel/pmidichannel.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/message/fmessage.h"
#include "midi/events/pmidievent.h"
#include "midi/pmididevice.h"
#include "midi/ports/pmidioutput.h"

CM_REGISTER_CLASS(PMidiChannel, 1)

PMidiChannel::PMidiChannel(const char* name, const char* displayName, FNode* parent)
    : PChannel(name, displayName, parent)
{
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
