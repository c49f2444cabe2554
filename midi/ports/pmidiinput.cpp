#include "midi/ports/pmidiinput.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/devices/pdevicenode.h"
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

int32_t PMidiInput::notify(FMessage& message)
{
    if (!message.hasName("UpdateAudioChannelAssociation"))
        return PInput::notify(message);
    int32_t told = 0;
    for (int32_t i = 0; i < getConnectionCount(); ++i)
        if (PPort* source = getConnection(i); source && source->getOwner())
            told += source->getOwner()->notify(message) != 0 ? 1 : 0;
    return told;
}
