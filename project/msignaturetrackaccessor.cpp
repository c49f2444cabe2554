#include "project/msignaturetrackaccessor.h"

#include "foundation/object/cmclassinfo.h"
#include "project/msignaturetracknode.h"

CM_REGISTER_CLASS(MSignatureTrackAccessor, 0)

MSignatureTrackAccessor::MSignatureTrackAccessor(MSignatureTrackNode* node, MLockMode mode)
    : MListAccessor(node, mode), m_signatureNode(mode == MLockMode::kRead ? nullptr : node)
{
    if (m_signatureNode)
        m_signatureNode->writerOpened();
}

MSignatureTrackAccessor::MSignatureTrackAccessor(const MSignatureTrackAccessor& other)
    : MListAccessor(other), m_signatureNode(other.m_signatureNode)
{
    if (m_signatureNode)
        m_signatureNode->writerOpened();
}

MSignatureTrackAccessor::~MSignatureTrackAccessor()
{
    // Still under the lock the base gives back after this.
    if (m_signatureNode)
        m_signatureNode->writerClosed();
}

bool MSignatureTrackAccessor::insert(MEvent* event)
{
    MListNode* node = getNode();
    if (!node || !event)
        return false;
    MEvent* before = nullptr;
    for (CmIDLink* link = node->events().getFirst(); link; link = link->getNext())
        if (static_cast<MEvent*>(link)->getStart() > event->getStart()) {
            before = static_cast<MEvent*>(link);
            break;
        }
    if (!node->insertUnlocked(event, before))
        return false;
    node->includeEvent(event, true);
    if (auto* signatures = castTo<MSignatureTrackNode>(node))
        signatures->shiftAfterInsert(event);
    return true;
}

bool MSignatureTrackAccessor::remove(MEvent* event)
{
    auto* signatures = castTo<MSignatureTrackNode>(getNode());
    const MSignatureTrackNode::PendingShift pending =
        signatures ? signatures->shiftForRemove(event) : MSignatureTrackNode::PendingShift{};
    if (!MListAccessor::remove(event))
        return false;
    MSignatureTrackNode::shiftFrom(pending.next, pending.shift);
    return true;
}

bool MSignatureTrackAccessor::removeCurrent()
{
    return remove(current());
}
