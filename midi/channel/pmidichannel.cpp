#include "midi/channel/pmidichannel.h"

#include "foundation/object/cmclassinfo.h"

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
