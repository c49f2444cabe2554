#include "project/mroot.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/message/fmessage.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mcommand.h"
#include "project/mchangecollector.h"
#include "project/mtrackevent.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tsingletempotrack.h"

CM_REGISTER_ABSTRACT_CLASS(MRoot, 0)

MRoot::MRoot(const char* name)
    : MGroupEvent(name),
      m_collector(new MChangeCollector),
      m_processor(new GActionProcessor),
      m_tempoTrack(new TSingleTempoTrack),
      m_signatureTrack(new TFixedSignatureTrack)
{
    if (MDataNode* tracks = getNode())
        tracks->setRoot(this);
}

MRoot::~MRoot()
{
    // The content leaves the project before the collector and the tracks go.
    if (MDataNode* content = getNode())
        content->setRoot(nullptr);
    attach(nullptr);
    m_processor->releaseReference();
    m_collector->releaseReference();
    m_tempoTrack->releaseReference();
    m_signatureTrack->releaseReference();
}

bool MRoot::deferNodeChange(MDataNode* node, int32_t code)
{
    if (!node || !m_collectorEnabled || !m_collector || hasFlag(kOtherLocked))
        return false;
    m_collector->collect(node, code);
    return true;
}

void MRoot::forgetNode(MDataNode* node)
{
    if (node && m_collector)
        m_collector->forget(node);
}

MMacroCommand* MRoot::getPendingMacro() const
{
    FScopedLock lock(&m_pendingLock);
    return m_pendingMacro;
}

void MRoot::setPendingMacro(MMacroCommand* macro)
{
    FScopedLock lock(&m_pendingLock);
    m_pendingMacro = macro;
}

bool MRoot::removeTracks(const std::vector<MTrackEvent*>& tracks)
{
    bool all = true;
    for (MTrackEvent* track : tracks) {
        MDataNode* parent = track ? track->getParentNode() : nullptr;
        if (!parent || !parent->remove(track)) {
            all = false;
            continue;
        }
        track->deactivate();
        track->releaseReference();
    }
    return all;
}

Orvantide::ITempoTrack* MRoot::getTempoTrack() const
{
    return static_cast<TSingleTempoTrack*>(m_tempoTrack);
}

Orvantide::ISignatureTrack* MRoot::getSignatureTrack() const
{
    return static_cast<TFixedSignatureTrack*>(m_signatureTrack);
}

TTimeDomain MRoot::makeMusicalDomain() const
{
    return TTimeDomain(getTempoTrack(), getSignatureTrack());
}

void MRoot::update(CmObject* sender, int32_t message)
{
    MGroupEvent::update(sender, message);
}

int32_t MRoot::notify(FMessage& message)
{
    auto* action = castTo<GAction>(message.getObjectArg("Action"));
    auto* command = action ? castTo<MCommand>(action->getObjectAttribute("Command")) : nullptr;
    if (!command)
        return MGroupEvent::notify(message);
    return command->notify(message);
}
