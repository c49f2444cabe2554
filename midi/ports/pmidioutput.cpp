#include "midi/ports/pmidioutput.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"

CM_REGISTER_CLASS(PMidiOutput, 1)

PMidiOutput::PMidiOutput(PDeviceNode* owner, const char* name) : POutput(owner, name) {}

const char* PMidiOutput::getMediaType() const
{
    return "midi";
}

void PMidiOutput::send(PMidiEvent& event)
{
    sendEvent(&event);
}
