#include "studio/devices/pchannel.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(PChannel, 0)

PChannel::PChannel() : PDeviceNode("NoID", "Noname", nullptr) {}

PChannel::PChannel(const char* name, const char* displayName, FNode* parent)
    : PDeviceNode(name, displayName, parent)
{
}

PChannel::~PChannel() = default;

void PChannel::restoreArrangement(CmObject* source, FAttributes& attributes)
{
    (void)source;
    (void)attributes;
}

void PChannel::readArrangement(CmObject* source, FObjectArchiveBase& archive)
{
    (void)source;
    (void)archive;
}

ASpeakerArrangement* PChannel::getArrangement()
{
    return nullptr;
}
