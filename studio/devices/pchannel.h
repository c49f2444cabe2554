#pragma once

#include "studio/devices/pdevicenode.h"
#include "studio/devices/psolohandler.h"

class ASpeakerArrangement;
class FAttributes;
class FObjectArchiveBase;

// The device node of one channel of any mixer (audio, group, instrument, MIDI channels and the track
// mixer's): a node of the device tree that also takes part in soloing. Concrete channels decide how
// they mute (`PSoloHandler::applyMute`) and make their own copies; audio channels add their speaker
// arrangement through the three arrangement operations.
//
// Reference counted like every device node; its parent holds it. User-interface thread only.
class PChannel : public PDeviceNode, public PSoloHandler {
    CM_DECLARE_CLASS(PChannel, PDeviceNode)
public:
    // Name "NoID", display name "Noname", no parent.
    PChannel();
    PChannel(const char* name, const char* displayName, FNode* parent);
    // The node part and the solo state; the copy stands outside every solo relation.
    PChannel(const PChannel& other) = default;
    PChannel& operator=(const PChannel&) = delete;
    ~PChannel() override;

    // Audio channels take their speaker arrangement from a stored source; nothing here.
    virtual void restoreArrangement(CmObject* source, FAttributes& attributes);
    virtual void readArrangement(CmObject* source, FObjectArchiveBase& archive);
    // Not owned by the caller; null for channels without one.
    virtual ASpeakerArrangement* getArrangement();
};
