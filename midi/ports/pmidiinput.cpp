#include "midi/ports/pmidiinput.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"

CM_REGISTER_CLASS(PMidiInput, 1)

PMidiInput::PMidiInput(PDeviceNode* owner, const char* name, IMidiEventReceiver* receiver, int32_t sourceKind)
    : PInput(owner, name), m_receiver(receiver), m_sourceKind(sourceKind)
{
}

const char* PMidiInput::getMediaType() const
{
    return "midi";
}

bool PMidiInput::sendDirect(PEvent* event)
{
    auto* midi = castTo<PMidiEvent>(event);
    if (!midi || !m_receiver)
        return false;
    m_receiver->receive(m_sourceKind, *midi);
    return true;
}

int32_t PMidiInput::dropEventsFrom(const CmObject* sender)
{
    (void)sender;
    return 0;
}
