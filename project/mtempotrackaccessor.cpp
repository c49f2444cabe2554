#include "project/mtempotrackaccessor.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mtempotracknode.h"

CM_REGISTER_CLASS(MTempoTrackAccessor, 0)

MTempoTrackAccessor::MTempoTrackAccessor(MTempoTrackNode* node, MLockMode mode)
    : MArrayAccessor(node, mode), m_tempoNode(mode == MLockMode::kRead ? nullptr : node)
{
    if (m_tempoNode)
        m_tempoNode->writerOpened();
}

MTempoTrackAccessor::MTempoTrackAccessor(const MTempoTrackAccessor& other)
    : MArrayAccessor(other), m_tempoNode(other.m_tempoNode)
{
    if (m_tempoNode)
        m_tempoNode->writerOpened();
}

MTempoTrackAccessor::~MTempoTrackAccessor()
{
    // Still under the lock the base gives back after this: the map is whole before readers of the
    // tree see the events again.
    if (m_tempoNode)
        m_tempoNode->writerClosed();
}
